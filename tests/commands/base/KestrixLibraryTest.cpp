/*
 * Checks the Kestrix command library from outside, as a program meets it, and its start and end
 * from inside. The fixture has the COM runtime load the library by a class name and then takes a
 * handle to that same loaded copy, through which the tests reach its class table and exported
 * functions. The registration test instead runs the separate registration tool and reads the
 * registry store it shares with it. The last test works on the module code linked into the test
 * program, whose globals are separate from those of the loaded library.
 */
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <set>
#include <string>

#include "commands/base/library/KestrixClasses.h"
#include "commands/base/library/KestrixInterfaces.h"
#include "commands/base/library/KestrixModule.h"
#include "core/Ux.h"
#include "platform/com/Runtime.h"
#include "platform/win/DataFolder.h"
#include "platform/win/Profile.h"
#include "platform/win/Registry.h"
#include "shell/localisation/EmbeddedResources.h"
#include "tests/support/LoadedLibrary.h"

namespace {

using win::RegistryRoot;

// The library as the runtime loads it: by name from the program's folder.
class KestrixLibrary : public test_support::LoadedLibrary {
protected:
    // A failed ASSERT here keeps the test body from running, so the tests can rely on a valid
    // handle.
    void SetUp() override {
        CLSID clsid{};
        ASSERT_EQ(CLSIDFromProgID(u"Kestrix.NewCreateLineCmd", &clsid), S_OK);  // loads libKestrix.so
        // RTLD_NOLOAD loads nothing: it gives a handle only if the library is already in the
        // process. The lookup above must therefore come first, and a null result means that the
        // runtime did not load this file.
        handle_ = dlopen((win::ProgramFolder() / "libKestrix.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
        ASSERT_NE(handle_, nullptr);
    }
};

TEST_F(KestrixLibrary, ItsTableHoldsTheSixtyEightClassesInOrder) {
    const auto& server = Server();
    // Stops the test on a different count, because the loop and the fixed index 14 below rely on
    // it.
    ASSERT_EQ(server.classes.size(), 68u);
    EXPECT_STREQ(server.classes.front().className, "ImportFileData");
    EXPECT_STREQ(server.classes[14].className, "NewCreateLineCmd");
    EXPECT_STREQ(server.classes.back().className, "ClipBoardPasteCmd");
    // A class id or name used twice would collapse into one element, so the set sizes checked
    // after the loop prove that all are distinct.
    std::set<std::string> clsids, progIds;
    int refusingDispatch = 0;
    for (size_t i = 0; i < server.classes.size(); ++i) {
        const auto& entry = server.classes[i];
        // Compares the ids by value, since the loaded library and this test program each hold
        // their own copy of the table. It also fixes the order, entry by entry.
        EXPECT_EQ(*entry.clsid, *kestrix::kKestrixClasses[i].clsid);
        clsids.insert(com::GuidToString(*entry.clsid));
        progIds.insert(com::VersionedProgId(server, entry));
        refusingDispatch += kestrix::kKestrixClasses[i].answersDispatch ? 0 : 1;
    }
    EXPECT_EQ(clsids.size(), 68u);
    EXPECT_EQ(progIds.size(), 68u);
    EXPECT_EQ(refusingDispatch, 11);
    // Project files name these two entity classes.
    EXPECT_TRUE(progIds.count("Kestrix.UxDbGCode.1"));
    EXPECT_TRUE(progIds.count("Kestrix.UxDbMachineEngrave.1"));
    EXPECT_EQ(com::GuidToString(*server.libraryId), com::GuidToString(LIBID_KESTRIXLib));
}

TEST_F(KestrixLibrary, AClassOfAnotherLibraryIsNotAvailable) {
    for (const CLSID* clsid : {&CLSID_UxGeContext}) {
        // Starts as a non-null value so that the null found afterwards proves the call cleared it.
        // A caller that ignores the result then has no stray pointer to use.
        void* factory = reinterpret_cast<void*>(1);
        EXPECT_EQ(GetClassObject(*clsid, &factory), static_cast<HRESULT>(0x80040111));
        EXPECT_EQ(factory, nullptr);
    }
    // A missing output pointer is refused even for a class the library does have.
    EXPECT_EQ(GetClassObject(CLSID_NewCreateLineCmd, nullptr), E_POINTER);
}

TEST_F(KestrixLibrary, CanUnloadOnlyWhileNoCommandLives) {
    auto canUnload = Export<HRESULT (*)()>("DllCanUnloadNow");
    // The library must start with no live objects, otherwise the S_FALSE below would not show that
    // the new command is what holds it.
    ASSERT_EQ(canUnload(), S_OK);
    {
        // The only reference to the command. It is released at the end of this block, after which
        // the library must agree to unload again.
        auto line = com::CreateInstance<ICommand>(CLSID_NewCreateLineCmd);
        ASSERT_TRUE(line);
        EXPECT_EQ(canUnload(), S_FALSE);
    }
    EXPECT_EQ(canUnload(), S_OK);
}

TEST_F(KestrixLibrary, TheLineToolAnswersItsOwnInterfaceButRefusesIDispatch) {
    auto line = com::CreateInstance<ICommand>(CLSID_NewCreateLineCmd);
    ASSERT_TRUE(line);
    EXPECT_TRUE(line.As<INewCreateLineCmd>());
    EXPECT_TRUE(line.As<ITool>());
    EXPECT_FALSE(line.As<IDispatch>());
    com::Bstr name, category;
    EXPECT_EQ(line->get_Name(name.Out()), S_OK);
    EXPECT_EQ(line->get_Category(category.Out()), S_OK);
    EXPECT_EQ(name.Utf8(), "polyline");
    EXPECT_EQ(category.Utf8(), "graphics operate");
}

// Used for both states: after registration every one of these keys must exist, after removal none
// may.
void ExpectRegistered(bool registered) {
    const auto root = RegistryRoot::ClassesRoot;
    const std::string clsid = "CLSID\\" + com::GuidToString(CLSID_NewCreateLineCmd);
    EXPECT_EQ(win::RegKeyExists(root, "Kestrix.NewCreateLineCmd.1"), registered);
    EXPECT_EQ(win::RegKeyExists(root, "Kestrix.NewCreateLineCmd"), registered);
    EXPECT_EQ(win::RegKeyExists(root, clsid), registered);
    // The attribute editor, which the main program creates by this name.
    EXPECT_EQ(win::RegKeyExists(root, "Kestrix.EditMap.1"), registered);
    EXPECT_EQ(win::RegKeyExists(root, "CLSID\\{F6023C17-7AA0-49E7-A827-F12E235BF4F9}"), registered);
    // The values below can only be read while the keys exist.
    if (!registered) return;
    EXPECT_EQ(win::RegGetString(root, "Kestrix.NewCreateLineCmd.1", ""), "NewCreateLineCmd Class");
    // The name without a version leads to the current one through CurVer, so callers need not know
    // the version number.
    EXPECT_EQ(win::RegGetString(root, "Kestrix.NewCreateLineCmd\\CurVer", ""), "Kestrix.NewCreateLineCmd.1");
    EXPECT_EQ(win::RegGetString(root, "Kestrix.NewCreateLineCmd\\CLSID", ""),
              com::GuidToString(CLSID_NewCreateLineCmd));
    EXPECT_EQ(win::RegGetString(root, clsid + "\\InprocServer32", "ThreadingModel"), "Apartment");
    EXPECT_EQ(win::RegGetString(root, clsid + "\\TypeLib", ""), com::GuidToString(LIBID_KESTRIXLib));
}

TEST(KestrixRegistration, TheRegistrationToolRegistersAndUnregistersTheLibrary) {
    const auto folder = win::ProgramFolder();
    const std::string tool = (folder / "uxregsvr").string();
    const std::string library = (folder / "libKestrix.so").string();
    // The tool inherits this process's data folder, so it writes this test's registry store.
    ASSERT_EQ(std::system((tool + " /s " + library).c_str()), 0);
    ExpectRegistered(true);
    // The same tool undoes its own work: /u removes the registration and /s keeps it from showing
    // messages.
    ASSERT_EQ(std::system((tool + " /u /s " + library).c_str()), 0);
    ExpectRegistered(false);
    // Removal may take out only the library's own entries; the CLSID key is shared with all other
    // classes and must stay.
    EXPECT_TRUE(win::RegKeyExists(RegistryRoot::ClassesRoot, "CLSID"));
}

TEST(KestrixResources, TheLibraryFileCarriesItsBuiltInTexts) {
    const auto catalogues = shell::ReadModuleResources(win::ProgramFolder() / "libKestrix.so");
    // Checked before the result is dereferenced on the next line.
    ASSERT_TRUE(catalogues);
    EXPECT_EQ(catalogues->size(), 1u);
}

// The library's start and end, run here on the copy of the module this test links.
TEST(KestrixModule, TheLocalisationManagerLivesFromTheLibrarysStartToItsEnd) {
    kestrix::StartLibrary();
    // Stops the test if the start created no manager, since the following lines call through this
    // pointer.
    ASSERT_NE(kestrix::g_ResourceManager, nullptr);
    EXPECT_EQ(kestrix::g_ResourceManager->ModuleWord(), "KestrixDLL");
    EXPECT_EQ(kestrix::g_ResourceManager->LanguageFilePath(), win::DataFolder() / "language.ini");
    // Its start reads (and so writes back) the create-default setting of the library's own file.
    EXPECT_EQ(win::GetPrivateProfileString("ResourceManager", "CreateDefaultLanguageFile", "?",
                                           win::DataFolder() / "syscfg.INI"),
              "0");
    // Ends what StartLibrary began; the global must be null again so that nothing keeps using the
    // destroyed manager.
    kestrix::EndLibrary();
    EXPECT_EQ(kestrix::g_ResourceManager, nullptr);
}

}  // namespace
