/*
 * Checks the built libMarrowby.so from outside: its class table, its exported functions and what
 * registering it writes. The fixture loads the library from the program's folder for each of its
 * tests, and the calls go through Server, GetClassObject and Export. Tests that start from a
 * ProgID first run uxregsvr, because CLSIDFromProgID finds the class through the registration. The
 * last tests do without the fixture: they run the registration tool, read the resources from the
 * library file, and start and end the module's copy linked into this program.
 */
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <set>
#include <string>

#include "core/Ux.h"
#include "extensions/text/MarrowbyClasses.h"
#include "extensions/text/MarrowbyModule.h"
#include "platform/com/Runtime.h"
#include "platform/win/DataFolder.h"
#include "platform/win/Profile.h"
#include "platform/win/Registry.h"
#include "shell/localisation/EmbeddedResources.h"
#include "tests/support/LoadedLibrary.h"

namespace {

using win::RegistryRoot;

// The literal does not fit a signed 32-bit HRESULT as a positive number, so the conversion is
// written out.
constexpr HRESULT kClassNotAvailable = static_cast<HRESULT>(0x80040111);

// The library as the runtime loads it: from the program's folder.
class MarrowbyLibrary : public test_support::LoadedLibrary {
protected:
    // RTLD_NOW resolves the library's undefined functions at once, so a missing one fails here
    // with the text from dlerror instead of at some later call. A fatal failure in SetUp also
    // keeps the test body from running without a handle.
    void SetUp() override {
        handle_ = dlopen((win::ProgramFolder() / "libMarrowby.so").c_str(), RTLD_NOW);
        ASSERT_NE(handle_, nullptr) << dlerror();
    }
};

TEST_F(MarrowbyLibrary, ItsTableHoldsTheSevenClassesInOrder) {
    const auto& server = Server();
    // Fatal on a mismatch, because the loop below uses the table's size to index the seven names.
    ASSERT_EQ(server.classes.size(), 7u);
    const char* const names[] = {"UxDbMarkText",        "CreateMarkTextCmd",  "CreateBarCodeCmd", "UxDbBarCode",
                                 "UxAttribEditManager", "Create2DBarCodeCmd", "UxDb2DBarCode"};
    // A set drops duplicates, so a size of 7 after the loop proves that no two rows share a CLSID.
    std::set<std::string> clsids;
    for (size_t i = 0; i < server.classes.size(); ++i) {
        EXPECT_STREQ(server.classes[i].className, names[i]);
        EXPECT_EQ(com::VersionedProgId(server, server.classes[i]), std::string("Marrowby.") + names[i] + ".1");
        EXPECT_EQ(com::VersionIndependentProgId(server, server.classes[i]), std::string("Marrowby.") + names[i]);
        clsids.insert(com::GuidToString(*server.classes[i].clsid));
    }
    EXPECT_EQ(clsids.size(), 7u);
    EXPECT_EQ(com::GuidToString(CLSID_UxAttribEditManager), "{59969E2E-0F23-4557-925B-AD852E093D86}");
    EXPECT_EQ(com::GuidToString(*server.libraryId), "{879C1430-F8B8-452A-A340-DB59D6D92F95}");
    EXPECT_STREQ(server.typeLibraryHelp, "Marrowby 1.0 Type Library");
}

// Each row either is created by both ProgIDs and its CLSID, or answers that its class is not
// available and is not registered. The issues that build a class only turn its row on.
TEST_F(MarrowbyLibrary, EveryRowIsCreatableOrPlainlyNotAvailable) {
    const std::string tool = (win::ProgramFolder() / "uxregsvr").string();
    // Registers the library first, since the ProgID lookups and CoCreateInstance below depend on
    // it. A result of 0 means that the shell ran the tool and the tool exited with success.
    ASSERT_EQ(std::system((tool + " /s " + (win::ProgramFolder() / "libMarrowby.so").string()).c_str()), 0);
    for (const com::ClassEntry& entry : Server().classes) {
        const std::string name = entry.className;
        if (!entry.create) {
            // A non-null start value, so that the null expected below must have been written by
            // GetClassObject itself.
            void* factory = reinterpret_cast<void*>(1);
            EXPECT_EQ(GetClassObject(*entry.clsid, &factory), kClassNotAvailable) << name;
            EXPECT_EQ(factory, nullptr) << name;
            continue;
        }
        for (const std::string& progId : {"Marrowby." + name + ".1", "Marrowby." + name}) {
            CLSID clsid{};
            // Widening character by character works because the ProgIDs are plain ASCII.
            const std::u16string wide(progId.begin(), progId.end());
            ASSERT_EQ(CLSIDFromProgID(wide.c_str(), &clsid), S_OK) << progId;
            EXPECT_EQ(clsid, *entry.clsid) << progId;
        }
        IUnknown* object = nullptr;
        EXPECT_EQ(CoCreateInstance(*entry.clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                   reinterpret_cast<void**>(&object)),
                  S_OK)
            << name;
        // The pointer is a raw one, so the reference has to be given back by hand. Kept, it would
        // leave an object of the library alive for the rest of the process.
        if (object) object->Release();
    }
}

TEST_F(MarrowbyLibrary, AClassOfAnotherLibraryIsNotAvailable) {
    void* factory = reinterpret_cast<void*>(1);
    EXPECT_EQ(GetClassObject(CLSID_UxGeContext, &factory), kClassNotAvailable);
    EXPECT_EQ(factory, nullptr);
    // A null out pointer is refused even for a class the library has.
    EXPECT_EQ(GetClassObject(CLSID_UxDbMarkText, nullptr), E_POINTER);
    // The refused requests must leave nothing counted, or the library could no longer be unloaded.
    EXPECT_EQ(Export<HRESULT (*)()>("DllCanUnloadNow")(), S_OK);
}

// The library may go only when nothing of it lives: neither a class factory, nor an object one
// made, nor a lock taken through LockServer.
TEST_F(MarrowbyLibrary, CanUnloadOnlyWhileNoObjectAndNoLockLives) {
    const auto canUnload = Export<HRESULT (*)()>("DllCanUnloadNow");
    // Makes a factory on each call and hands over its reference. Where the result is used as a
    // temporary it is gone at the end of that statement, so what is checked next does not depend
    // on it.
    const auto factory = [&] {
        com::ComPtr<IClassFactory> made;
        EXPECT_EQ(GetClassObject(CLSID_UxDbBarCode, made.PutVoid()), S_OK);
        return made;
    };
    ASSERT_EQ(canUnload(), S_OK);
    {
        // The block bounds the factory's life: S_FALSE while it is held, S_OK again once it is
        // released at the closing brace.
        const auto held = factory();
        ASSERT_TRUE(held);
        EXPECT_EQ(canUnload(), S_FALSE);
    }
    EXPECT_EQ(canUnload(), S_OK);

    com::ComPtr<IUnknown> object;
    // The factory dies with this statement, so the S_FALSE that follows can come only from the
    // object it made.
    ASSERT_EQ(factory()->CreateInstance(nullptr, IID_IUnknown, object.PutVoid()), S_OK);
    EXPECT_EQ(canUnload(), S_FALSE);
    object = nullptr;
    EXPECT_EQ(canUnload(), S_OK);

    // The lock is taken through one factory and given back through another, with neither alive in
    // between. It therefore has to be counted for the library as a whole, not in the factory.
    ASSERT_EQ(factory()->LockServer(TRUE), S_OK);
    EXPECT_EQ(canUnload(), S_FALSE);
    ASSERT_EQ(factory()->LockServer(FALSE), S_OK);
    EXPECT_EQ(canUnload(), S_OK);
}

// A mark text made by either ProgID keeps the library loaded while it lives.
TEST_F(MarrowbyLibrary, AMarkTextKeepsTheLibraryLoaded) {
    const std::string tool = (win::ProgramFolder() / "uxregsvr").string();
    // Registered here because the lookups below start from ProgIDs; this test does not rely on
    // another one having run before it.
    ASSERT_EQ(std::system((tool + " /s " + (win::ProgramFolder() / "libMarrowby.so").string()).c_str()), 0);
    const auto canUnload = Export<HRESULT (*)()>("DllCanUnloadNow");
    for (const char16_t* progId : {u"Marrowby.UxDbMarkText.1", u"Marrowby.UxDbMarkText"}) {
        CLSID clsid{};
        ASSERT_EQ(CLSIDFromProgID(progId, &clsid), S_OK);
        EXPECT_EQ(clsid, CLSID_UxDbMarkText);
        com::ComPtr<IClassFactory> factory;
        ASSERT_EQ(GetClassObject(clsid, factory.PutVoid()), S_OK);
        com::ComPtr<IUnknown> markText;
        ASSERT_EQ(factory->CreateInstance(nullptr, IID_IUnknown, markText.PutVoid()), S_OK);
        // Released before the check, so that the mark text alone accounts for the S_FALSE.
        // Releasing the mark text must then bring S_OK back, which also gives the second ProgID a
        // clean start.
        factory = nullptr;
        EXPECT_EQ(canUnload(), S_FALSE);
        markText = nullptr;
        EXPECT_EQ(canUnload(), S_OK);
    }
}

TEST(MarrowbyRegistration, TheRegistrationToolWritesTheTypeLibraryAndOnlyTheBuiltClasses) {
    const auto folder = win::ProgramFolder();
    const std::string tool = (folder / "uxregsvr").string();
    const std::string library = (folder / "libMarrowby.so").string();
    const auto root = RegistryRoot::ClassesRoot;
    const std::string typeLib = "TypeLib\\{879C1430-F8B8-452A-A340-DB59D6D92F95}";
    // Another library's class, which unregistration must leave alone.
    const std::string otherClass = "CLSID\\" + com::GuidToString(CLSID_UxGeContext);
    ASSERT_TRUE(win::RegSetString(root, otherClass, "", "UxGeContext Class"));
    // The tool inherits this process's data folder, so it writes this test's registry store.
    ASSERT_EQ(std::system((tool + " /s " + library).c_str()), 0);
    EXPECT_TRUE(win::RegKeyExists(root, typeLib));
    // The classes built so far are registered; every other row is not.
    const std::set<std::string> built{"UxDbMarkText",     "CreateMarkTextCmd",  "UxDbBarCode",        "UxDb2DBarCode",
                                      "CreateBarCodeCmd", "Create2DBarCodeCmd", "UxAttribEditManager"};
    for (const auto& row : marrowby::kMarrowbyClasses) {
        const bool registered = built.count(row.className) != 0;
        EXPECT_EQ(win::RegKeyExists(root, std::string("Marrowby.") + row.className + ".1"), registered);
        EXPECT_EQ(win::RegKeyExists(root, "CLSID\\" + com::GuidToString(*row.clsid)), registered);
    }
    // The /u switch takes the registration back. The type library's key must go, while the key
    // planted at the start has to survive.
    ASSERT_EQ(std::system((tool + " /u /s " + library).c_str()), 0);
    EXPECT_FALSE(win::RegKeyExists(root, typeLib));
    EXPECT_TRUE(win::RegKeyExists(root, otherClass));
}

TEST(MarrowbyResources, TheLibraryFileCarriesItsBuiltInTexts) {
    // Works from the path of the file, so this test needs no loaded library. The result is tested
    // before use because it can be empty.
    const auto catalogues = shell::ReadModuleResources(win::ProgramFolder() / "libMarrowby.so");
    ASSERT_TRUE(catalogues);
    EXPECT_EQ(catalogues->size(), 1u);
}

// The library's start and end, run here on the copy of the module this test links.
TEST(MarrowbyModule, TheLocalisationManagerLivesFromTheLibrarysStartToItsEnd) {
    marrowby::StartLibrary();
    // Fatal if null, since the next lines call through the pointer.
    ASSERT_NE(marrowby::g_ResourceManager, nullptr);
    EXPECT_EQ(marrowby::g_ResourceManager->ModuleWord(), "UxMarkExtend");
    EXPECT_EQ(marrowby::g_ResourceManager->LanguageFilePath(), win::DataFolder() / "language.ini");
    // The "?" is what comes back when the key is missing, so reading "0" proves that the key is
    // present.
    EXPECT_EQ(win::GetPrivateProfileString("ResourceManager", "CreateDefaultLanguageFile", "?",
                                           win::DataFolder() / "syscfg.INI"),
              "0");
    // Pairs with StartLibrary and must leave the global pointer null, not dangling.
    marrowby::EndLibrary();
    EXPECT_EQ(marrowby::g_ResourceManager, nullptr);
}

}  // namespace
