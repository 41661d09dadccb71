/*
 * Exercises libUx.so from outside: through its ProgIDs, its exported entry points and the registry
 * keys it writes. The fixture gets the library loaded by a ProgID lookup, then takes a handle of
 * its own, through which Export finds entry points and Server reaches the class table. Creation
 * goes through the component runtime, while the factory, unload and registration tests call the
 * exports directly. ExpectRegistered and ExpectEveryClassRegistered check either state, so the
 * registration tests use them once after registering and again after unregistering.
 */
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <set>

#include "core/Ux.h"
#include "platform/com/Runtime.h"
#include "platform/com/Server.h"
#include "platform/win/DataFolder.h"
#include "platform/win/Registry.h"

namespace {

using win::RegistryRoot;

// The library as the runtime loads it: by name from the program's folder.
class UxLibrary : public testing::Test {
protected:
    void SetUp() override {
        CLSID clsid{};
        ASSERT_EQ(CLSIDFromProgID(u"Ux.UxGeContext", &clsid), S_OK);  // loads libUx.so
        // RTLD_NOLOAD yields a handle only if the library is already in the process, so this fails
        // instead of loading it when the lookup above did not. The call adds a reference, which
        // TearDown gives back.
        handle_ = dlopen((win::ProgramFolder() / "libUx.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
        ASSERT_NE(handle_, nullptr);
    }
    void TearDown() override {
        // TearDown also runs after a failed assertion in SetUp, when the handle may still be null.
        if (handle_) dlclose(handle_);
    }
    template <class F>
    F Export(const char* name) {
        // dlsym gives null for a name that is not exported. F must match the real signature of the
        // export, because the cast checks nothing.
        return reinterpret_cast<F>(dlsym(handle_, name));
    }
    const com::ServerDescription& Server() {
        return *Export<const com::ServerDescription* (*)()>("ComServerDescription")();
    }

    void* handle_ = nullptr;
};

TEST_F(UxLibrary, BothProgIdsNameTheSameClassAndUnknownOnesFail) {
    CLSID versioned{}, independent{};
    ASSERT_EQ(CLSIDFromProgID(u"Ux.UxGeContext.1", &versioned), S_OK);
    ASSERT_EQ(CLSIDFromProgID(u"Ux.UxGeContext", &independent), S_OK);
    // Both answers are compared with the constant and not with each other, so two equal but wrong
    // ones still fail.
    EXPECT_EQ(versioned, CLSID_UxGeContext);
    EXPECT_EQ(independent, CLSID_UxGeContext);
    CLSID other{};
    EXPECT_EQ(CLSIDFromProgID(u"Ux.NoSuchClass.1", &other), CO_E_CLASSSTRING);
    for (const char16_t* progId : {u"Ux.BarCodeManger.1", u"Ux.UxTextManage"})
        EXPECT_EQ(CLSIDFromProgID(progId, &other), S_OK);
}

TEST_F(UxLibrary, TheClassTableHoldsSixtySevenDistinctClasses) {
    const auto& server = Server();
    ASSERT_EQ(server.classes.size(), 67u);
    // Sets drop duplicates: 67 entries that leave 67 strings in each set prove that no two share
    // an identifier or a versioned ProgID.
    std::set<std::string> clsids, progIds;
    for (const auto& entry : server.classes) {
        clsids.insert(com::GuidToString(*entry.clsid));
        progIds.insert(com::VersionedProgId(server, entry));
    }
    EXPECT_EQ(clsids.size(), 67u);
    EXPECT_EQ(progIds.size(), 67u);
    EXPECT_TRUE(progIds.count("Ux.Map.1"));
    EXPECT_TRUE(progIds.count("Ux.newBezierFeedback.1"));
    EXPECT_TRUE(progIds.count("Ux.ZvApplication.1"));
}

TEST_F(UxLibrary, CreatesItsAvailableClassesWithTheirInterfaces) {
    com::ComPtr<IUxGeContext> context;
    ASSERT_EQ(com::CreateInstance(CLSID_UxGeContext, &context), S_OK);
    EXPECT_TRUE(context.As<IDispatch>());
    EXPECT_FALSE(context.As<IClone>());
    EXPECT_TRUE(com::CreateInstance<IBarCodeManger>(CLSID_BarCodeManger));
    EXPECT_TRUE(com::CreateInstance<IUxTextManage>(CLSID_UxTextManage));
}

// Every class of the table is served: the library lists no class it cannot make. (The refusal of a
// class listed before it can be made is the component runtime's, tested with its own table.)
TEST_F(UxLibrary, ServesAFactoryForEveryClassOfItsTable) {
    const auto& server = Server();
    // Asks the library's own entry point, so the runtime's class lookup has no part in the result.
    auto getClassObject = Export<HRESULT (*)(REFCLSID, REFIID, void**)>("DllGetClassObject");
    ASSERT_NE(getClassObject, nullptr);
    for (const auto& entry : server.classes) {
        EXPECT_NE(entry.create, nullptr) << entry.className;
        com::ComPtr<IClassFactory> factory;
        EXPECT_EQ(getClassObject(*entry.clsid, IID_IClassFactory, factory.PutVoid()), S_OK) << entry.className;
        EXPECT_TRUE(factory) << entry.className;
    }
}

TEST_F(UxLibrary, CanUnloadOnlyWhenNoObjectOrLockIsLeft) {
    auto canUnload = Export<HRESULT (*)()>("DllCanUnloadNow");
    ASSERT_NE(canUnload, nullptr);
    // The starting point must be S_OK, or the answers below would prove nothing. The handle the
    // fixture holds does not count as use.
    ASSERT_EQ(canUnload(), S_OK);
    {
        auto context = com::CreateInstance<IUxGeContext>(CLSID_UxGeContext);
        ASSERT_TRUE(context);
        EXPECT_EQ(canUnload(), S_FALSE);
    }
    EXPECT_EQ(canUnload(), S_OK);

    com::ComPtr<IClassFactory> factory;
    ASSERT_EQ(CoGetClassObject(CLSID_UxGeContext, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory, factory.PutVoid()),
              S_OK);
    // Dropping the factory after locking leaves the lock as the only thing that can hold the
    // library.
    factory->LockServer(TRUE);
    factory = nullptr;
    EXPECT_EQ(canUnload(), S_FALSE);
    ASSERT_EQ(CoGetClassObject(CLSID_UxGeContext, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory, factory.PutVoid()),
              S_OK);
    // A second factory undoes the lock of the first: the count belongs to the library, not to one
    // factory.
    factory->LockServer(FALSE);
    factory = nullptr;
    EXPECT_EQ(canUnload(), S_OK);
}

// Checks the keys of one class in detail. With false it expects the keys to be gone and returns
// early, since there are no values left to compare.
void ExpectRegistered(bool registered) {
    const auto root = RegistryRoot::ClassesRoot;
    const std::string clsid = com::GuidToString(CLSID_UxGeContext);
    EXPECT_EQ(win::RegKeyExists(root, "CLSID\\" + clsid), registered);
    EXPECT_EQ(win::RegKeyExists(root, "Ux.UxGeContext.1"), registered);
    EXPECT_EQ(win::RegKeyExists(root, "Ux.UxGeContext"), registered);
    if (!registered) return;
    EXPECT_EQ(win::RegGetString(root, "Ux.UxGeContext.1", ""), "UxGeContext Class");
    EXPECT_EQ(win::RegGetString(root, "Ux.UxGeContext\\CurVer", ""), "Ux.UxGeContext.1");
    const auto server = win::RegGetString(root, "CLSID\\" + clsid + "\\InprocServer32", "");
    // Returns from this helper before an absent value is dereferenced; the calling test goes on.
    ASSERT_TRUE(server);
    EXPECT_EQ(std::filesystem::path(*server).filename(), "libUx.so");
    EXPECT_EQ(win::RegGetString(root, "CLSID\\" + clsid + "\\TypeLib", ""), com::GuidToString(LIBID_UXLib));
    EXPECT_EQ(win::RegGetString(root, "TypeLib\\" + com::GuidToString(LIBID_UXLib) + "\\1.0", ""),
              "Ux 1.0 Type Library");
}

// Every class of the table, by its versioned ProgID and its class identifier.
void ExpectEveryClassRegistered(const com::ServerDescription& server, bool registered) {
    const auto root = RegistryRoot::ClassesRoot;
    for (const auto& entry : server.classes) {
        const std::string progId = com::VersionedProgId(server, entry);
        EXPECT_EQ(win::RegKeyExists(root, progId), registered) << progId;
        EXPECT_EQ(win::RegKeyExists(root, "CLSID\\" + com::GuidToString(*entry.clsid)), registered) << progId;
    }
}

TEST_F(UxLibrary, RegistersAndUnregistersItself) {
    auto registerServer = Export<HRESULT (*)()>("DllRegisterServer");
    auto unregisterServer = Export<HRESULT (*)()>("DllUnregisterServer");
    ASSERT_EQ(registerServer(), S_OK);
    ExpectRegistered(true);
    ExpectEveryClassRegistered(Server(), true);
    ASSERT_EQ(unregisterServer(), S_OK);
    ExpectRegistered(false);
    ExpectEveryClassRegistered(Server(), false);
}

// The tool runs as a child process and the keys are checked from this one, so the result travels
// through the registry store alone.
TEST(RegistrationTool, RegistersAndUnregistersALibraryByPath) {
    const auto folder = win::ProgramFolder();
    const std::string tool = (folder / "uxregsvr").string();
    const std::string library = (folder / "libUx.so").string();
    // The tool inherits this process's data folder, so it writes this test's registry store.
    ASSERT_EQ(std::system((tool + " /s " + library).c_str()), 0);
    ExpectRegistered(true);
    ASSERT_EQ(std::system((tool + " /u /s " + library).c_str()), 0);
    ExpectRegistered(false);
    // A library that does not exist must give a nonzero status; the redirect keeps the tool's
    // message out of the test output.
    EXPECT_NE(std::system((tool + " /s " + (folder / "no-such-library.so").string() + " 2>/dev/null").c_str()), 0);
}

}  // namespace
