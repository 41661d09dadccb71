/*
 * Tests how classes are found and created, first through the process-wide runtime and then through
 * the helpers a library uses to serve its own class table. The first half registers `TestCircle`
 * under a class identifier and looks it up by identifier and by name. The second half describes a
 * small server with three classes, asks it for factories, and checks the registry keys it writes
 * and removes. Lifetime checks compare against the count in `TestModule`, which the test objects
 * and factories share.
 */
#include <gtest/gtest.h>

#include "platform/com/Runtime.h"
#include "platform/com/Server.h"
#include "platform/com/Stream.h"
#include "platform/win/Registry.h"
#include "tests/platform/com/TestInterfaces.h"

namespace {

// Registers the class before each test and revokes it afterwards, because the registration belongs
// to the process and would otherwise still be there for later tests.
class ProcessClass : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(com::RegisterProcessClass(CLSID_TestCircle, "Test.TestCircle.1", &com::CreateObject<TestCircle>));
    }
    void TearDown() override { com::RevokeClass(CLSID_TestCircle); }
};

TEST_F(ProcessClass, IsCreatedByClassIdentifierAndBothProgIds) {
    com::ComPtr<ITestShape> shape;
    ASSERT_EQ(CoCreateInstance(CLSID_TestCircle, nullptr, CLSCTX_INPROC_SERVER, ITestShape::iid, shape.PutVoid()),
              S_OK);
    double area = 0;
    shape->Area(&area);
    EXPECT_EQ(area, 3.0);

    // Only the versioned name was registered. The name without ".1" must lead to the same class,
    // and letter case must not matter.
    for (const char16_t* progId : {u"Test.TestCircle.1", u"Test.TestCircle", u"test.testcircle"}) {
        CLSID clsid{};
        EXPECT_EQ(CLSIDFromProgID(progId, &clsid), S_OK);
        EXPECT_EQ(clsid, CLSID_TestCircle);
    }
    LPOLESTR progId = nullptr;
    ASSERT_EQ(ProgIDFromCLSID(CLSID_TestCircle, &progId), S_OK);
    EXPECT_EQ(std::u16string_view(progId), u"Test.TestCircle.1");
    // The name was allocated for the caller, who frees it with the COM task allocator.
    CoTaskMemFree(progId);
}

TEST_F(ProcessClass, RefusesAggregationAndOutOfProcessContexts) {
    // Any live COM object will do as the outer one; the stream only supplies a non-null pointer.
    auto outer = com::CreateMemoryStream();
    void* p = nullptr;
    EXPECT_EQ(CoCreateInstance(CLSID_TestCircle, outer.Get(), CLSCTX_INPROC_SERVER, IID_IUnknown, &p),
              CLASS_E_NOAGGREGATION);
    // The class is registered for use in this process, so asking for a local server alone finds
    // nothing, even though the identifier is known.
    EXPECT_EQ(CoCreateInstance(CLSID_TestCircle, nullptr, CLSCTX_LOCAL_SERVER, IID_IUnknown, &p), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(p, nullptr);
}

TEST(Runtime, UnknownNamesFail) {
    CLSID clsid{};
    EXPECT_EQ(CLSIDFromProgID(u"Nowhere.Nothing.1", &clsid), CO_E_CLASSSTRING);
    EXPECT_EQ(CLSIDFromProgID(u"", &clsid), CO_E_CLASSSTRING);
    const CLSID unknown{0x12345678, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
    void* p = nullptr;
    EXPECT_EQ(CoCreateInstance(unknown, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &p), REGDB_E_CLASSNOTREG);
    EXPECT_FALSE(com::IsInProcessClass(unknown));
}

TEST(Runtime, InitialisationNests) {
    EXPECT_EQ(CoInitialize(nullptr), S_OK);
    // `S_FALSE` says that COM was already initialised on this thread. It still counts as a
    // success, so each of the two calls needs its own `CoUninitialize`.
    EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
    CoUninitialize();
    CoUninitialize();
}

// A library's class table served through the server helpers, in process.
constexpr CLSID kAvailable{0x6A1F0100, 0x1111, 0x4222, {0x83, 0x33, 0x44, 0x44, 0x55, 0x55, 0x66, 0x10}};
constexpr CLSID kControl{0x6A1F0101, 0x1111, 0x4222, {0x83, 0x33, 0x44, 0x44, 0x55, 0x55, 0x66, 0x11}};
constexpr CLSID kNotYet{0x6A1F0102, 0x1111, 0x4222, {0x83, 0x33, 0x44, 0x44, 0x55, 0x55, 0x66, 0x12}};
constexpr GUID kLibrary{0x6A1F01FF, 0x1111, 0x4222, {0x83, 0x33, 0x44, 0x44, 0x55, 0x55, 0x66, 0x1F}};

// Three kinds of entry: a plain class, a control marked by the final `true`, and a class without a
// creator function. The last gets no factory and no class key in the registry.
const com::ClassEntry kClasses[] = {
    {&kAvailable, "TestCircle", "TestCircle", &com::CreateObject<TestCircle>},
    {&kControl, "Board", "Board", &com::CreateObject<TestCircle>, true},
    {&kNotYet, "Later", "Later", nullptr},
};

// Built on the first call and kept for the whole run. It uses the same `TestModule` that counts
// the test objects, so the unload check sees objects and locks together.
const com::ServerDescription& TestServer() {
    static const com::ServerDescription server{"Tst",    &kLibrary,          "Tst 1.0 Type Library",
                                               kClasses, &TestModule::Get(), &com::MakeClassFactory<TestModule>,
                                               170};
    return server;
}

TEST(Server, HandsOutFactoriesOnlyForAvailableClassesAndCountsThem) {
    const auto& server = TestServer();
    // Counts are compared with this starting value, not with zero, so the test also holds when
    // something else in the module is alive.
    const long before = TestModule::Get().LockCount();
    com::ComPtr<IClassFactory> factory;
    ASSERT_EQ(com::ServerGetClassObject(server, kAvailable, IID_IClassFactory, factory.PutVoid()), S_OK);
    EXPECT_EQ(com::ServerGetClassObject(server, kNotYet, IID_IClassFactory, factory.PutVoid()),
              CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(com::ServerGetClassObject(server, CLSID_TestCircle, IID_IClassFactory, factory.PutVoid()),
              CLASS_E_CLASSNOTAVAILABLE);

    // The refused calls above used `factory` as their output, so it is fetched again before use.
    ASSERT_EQ(com::ServerGetClassObject(server, kAvailable, IID_IClassFactory, factory.PutVoid()), S_OK);
    com::ComPtr<ITestNamed> object;
    ASSERT_EQ(factory->CreateInstance(nullptr, ITestNamed::iid, object.PutVoid()), S_OK);
    // The lock must outlast the factory and the object. Once both are released it is the only
    // thing left, which gives `before + 1` and keeps the library loaded.
    factory->LockServer(TRUE);
    factory = nullptr;
    object = nullptr;
    EXPECT_EQ(TestModule::Get().LockCount(), before + 1);
    EXPECT_EQ(com::ServerCanUnloadNow(server), S_FALSE);
    // The factory is already gone, so the lock is taken back on the module itself. Without this
    // the count would stay one too high for the rest of the run.
    TestModule::Get().Unlock();
    // With a start of 0 the count is back to 0 and unloading is allowed; with a start of 2 it is
    // back to 2 and unloading is still refused.
    EXPECT_EQ(com::ServerCanUnloadNow(server), before == 0 ? S_OK : S_FALSE);
}

TEST(Server, RegistrationWritesAndRemovesTheClassKeys) {
    using win::RegistryRoot;
    const auto& server = TestServer();
    ASSERT_EQ(com::ServerRegister(server, "/opt/x/libTst.so"), S_OK);
    const std::string clsid = com::GuidToString(kAvailable);
    const std::string key = "CLSID\\" + clsid;
    const auto root = RegistryRoot::ClassesRoot;
    // The names are joined from the server's prefix, the class name and the version: "Tst",
    // "TestCircle" and 1 give "Tst.TestCircle.1". The name without the version points to the
    // current one through `CurVer`.
    EXPECT_EQ(win::RegGetString(root, "Tst.TestCircle.1", ""), "TestCircle Class");
    EXPECT_EQ(win::RegGetString(root, "Tst.TestCircle.1\\CLSID", ""), clsid);
    EXPECT_EQ(win::RegGetString(root, "Tst.TestCircle\\CurVer", ""), "Tst.TestCircle.1");
    EXPECT_EQ(win::RegGetString(root, "Tst.TestCircle\\CLSID", ""), clsid);
    EXPECT_EQ(win::RegGetString(root, key + "\\ProgID", ""), "Tst.TestCircle.1");
    EXPECT_EQ(win::RegGetString(root, key + "\\VersionIndependentProgID", ""), "Tst.TestCircle");
    EXPECT_TRUE(win::RegKeyExists(root, key + "\\Programmable"));
    EXPECT_EQ(win::RegGetString(root, key + "\\InprocServer32", ""), "/opt/x/libTst.so");
    EXPECT_EQ(win::RegGetString(root, key + "\\InprocServer32", "ThreadingModel"), "Apartment");
    EXPECT_EQ(win::RegGetString(root, key + "\\TypeLib", ""), com::GuidToString(kLibrary));
    EXPECT_EQ(win::RegGetString(root, key + "\\Version", ""), "1.0");
    // The control key belongs to entries marked as controls, and a class that cannot be created
    // yet gets no class key.
    EXPECT_FALSE(win::RegKeyExists(root, key + "\\Control"));
    EXPECT_FALSE(win::RegKeyExists(root, "CLSID\\" + com::GuidToString(kNotYet)));
    EXPECT_EQ(win::RegGetString(root, "TypeLib\\" + com::GuidToString(kLibrary) + "\\1.0", ""), "Tst 1.0 Type Library");

    const std::string control = "CLSID\\" + com::GuidToString(kControl);
    EXPECT_TRUE(win::RegKeyExists(root, control + "\\Control"));
    EXPECT_TRUE(win::RegKeyExists(root, control + "\\Insertable"));
    EXPECT_TRUE(win::RegKeyExists(root, "Tst.Board.1\\Insertable"));
    // Joins the library path given to `ServerRegister` with the 170 from the server description.
    EXPECT_EQ(win::RegGetString(root, control + "\\ToolboxBitmap32", ""), "/opt/x/libTst.so, 170");
    EXPECT_EQ(win::RegGetString(root, control + "\\MiscStatus", ""), "0");
    EXPECT_EQ(win::RegGetString(root, control + "\\MiscStatus\\1", ""), "131473");

    ASSERT_EQ(com::ServerUnregister(server), S_OK);
    // Removal has to take the versioned and unversioned names, the class key and the type library
    // key, since a leftover would still point at the library.
    EXPECT_FALSE(win::RegKeyExists(root, key));
    EXPECT_FALSE(win::RegKeyExists(root, "Tst.TestCircle.1"));
    EXPECT_FALSE(win::RegKeyExists(root, "Tst.TestCircle"));
    EXPECT_FALSE(win::RegKeyExists(root, "TypeLib\\" + com::GuidToString(kLibrary)));
}

}  // namespace
