/*
 * Exercises the base behaviour that COM objects get from `com::Object`: interface lookup,
 * identity, the default dispatch interface and the module's count of live objects. It also checks
 * identifier comparison and both directions of error translation, from exceptions to results with
 * a stored description and from failed results to `com::ComError`. The error description is shared
 * state between calls, so the order of the calls that set and take it matters.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <new>
#include <stdexcept>

#include "platform/com/ErrorInfo.h"
#include "tests/platform/com/TestInterfaces.h"

namespace {

TEST(Object, AnswersForEveryInterfaceOfItsChainsWithOneIdentity) {
    auto circle = com::MakeObject<TestCircle>();
    ASSERT_TRUE(circle);
    const IID answered[] = {IID_IUnknown, IID_IDispatch, ITestShape::iid, ITestCircle::iid, ITestNamed::iid};
    for (const IID& iid : answered) {
        com::ComPtr<IUnknown> p;
        EXPECT_EQ(circle->QueryInterface(iid, p.PutVoid()), S_OK) << com::GuidToString(iid);
        // COM identity is decided by the `IUnknown` pointer, so interfaces at different addresses
        // must still lead to the same object.
        EXPECT_TRUE(com::SameObject(p.Get(), circle->Identity()));
    }
    // A non-null start value shows that a failed lookup writes null instead of leaving the pointer
    // as it was.
    void* none = reinterpret_cast<void*>(1);
    EXPECT_EQ(circle->QueryInterface(IID{0x0000000C, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}}, &none), E_NOINTERFACE);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(circle->QueryInterface(IID_IUnknown, nullptr), E_POINTER);
}

// Identifiers compare as whole words at run time: any one byte that differs tells two apart, in
// constant expressions and at run time alike.
TEST(Guid, IdentifiersDifferingInAnyOneByteAreDifferent) {
    constexpr GUID base{0x01234567, 0x89AB, 0xCDEF, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}};
    static_assert(base == GUID{0x01234567, 0x89AB, 0xCDEF, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}});
    static_assert(!(base == GUID_NULL));
    for (size_t byte = 0; byte < sizeof(GUID); ++byte) {
        std::array<uint8_t, sizeof(GUID)> bytes{};
        std::memcpy(bytes.data(), &base, sizeof(GUID));
        // Flipping one bit guarantees that exactly this byte differs: at byte 8, 0x01 becomes 0x11
        // and the other fifteen stay equal.
        bytes[byte] ^= 0x10;
        GUID other{};
        std::memcpy(&other, bytes.data(), sizeof(GUID));
        EXPECT_FALSE(base == other) << "byte " << byte;
        EXPECT_FALSE(other == base) << "byte " << byte;
        const GUID same = other;
        EXPECT_TRUE(IsEqualGUID(other, same)) << "byte " << byte;
    }
}

TEST(Object, DispatchIsTheDefaultInterface) {
    auto circle = com::MakeObject<TestCircle>();
    com::ComPtr<IDispatch> dispatch = circle.As<IDispatch>();
    ASSERT_TRUE(dispatch);
    // Compares raw addresses: the pointer given out for `IDispatch` has to be the one of the
    // `ITestCircle` part, not of another interface chain of the object.
    EXPECT_EQ(static_cast<void*>(dispatch.Get()), static_cast<void*>(static_cast<ITestCircle*>(circle.Get())));
    UINT count = 7;
    EXPECT_EQ(dispatch->GetTypeInfoCount(&count), S_OK);
    EXPECT_EQ(count, 0u);
    // No late binding: no name is known, no member can be invoked.
    LPOLESTR name = nullptr;
    DISPID id = 0;
    EXPECT_EQ(dispatch->GetIDsOfNames(IID_IUnknown, &name, 1, 0, &id), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(dispatch->Invoke(1, IID_IUnknown, 0, 0, nullptr, nullptr, nullptr, nullptr), DISP_E_MEMBERNOTFOUND);
}

TEST(Object, LiveObjectsAreCountedInTheirModuleUntilTheLastRelease) {
    const long before = TestModule::Get().LockCount();
    {
        auto circle = com::MakeObject<TestCircle>();
        auto named = circle.As<ITestNamed>();
        // The count goes up by one for the object, not for each reference, although two pointers
        // hold it here.
        EXPECT_EQ(TestModule::Get().LockCount(), before + 1);
        circle = nullptr;
        EXPECT_EQ(TestModule::Get().LockCount(), before + 1);  // `named` still holds it
    }
    EXPECT_EQ(TestModule::Get().LockCount(), before);
}

TEST(GuardCall, TurnsWhatIsThrownIntoResultsWithADescription) {
    auto circle = com::MakeObject<TestCircle>();
    EXPECT_EQ(circle->SetRadius(-1), E_INVALIDARG);
    EXPECT_EQ(com::TakeErrorDescription(), "negative radius");
    EXPECT_EQ(com::TakeErrorDescription(), "");  // taking clears it

    EXPECT_EQ(com::GuardCall([]() -> HRESULT { throw std::bad_alloc(); }), E_OUTOFMEMORY);
    // Thrown last, so its text is the description that the code below finds.
    EXPECT_EQ(com::GuardCall([]() -> HRESULT { throw std::runtime_error("disk gone"); }), E_FAIL);
    com::ComPtr<IErrorInfo> info;
    ASSERT_EQ(GetErrorInfo(0, info.Put()), S_OK);
    com::Bstr text;
    info->GetDescription(text.Out());
    EXPECT_EQ(text.Utf8(), "disk gone");
    // Fetching the error info also removes it, so a second fetch has nothing to return and answers
    // `S_FALSE`.
    EXPECT_EQ(GetErrorInfo(0, info.Put()), S_FALSE);
}

TEST(ThrowIfFailed, CarriesTheResultAndInterface) {
    try {
        com::ThrowIfFailed(E_POINTER, ITestShape::iid);
        FAIL();
    } catch (const com::ComError& e) {
        EXPECT_EQ(e.Result(), E_POINTER);
        EXPECT_EQ(e.InterfaceId(), ITestShape::iid);
    }
    // `S_FALSE` is a success code, so a check for anything other than `S_OK` would throw wrongly
    // here.
    EXPECT_NO_THROW(com::ThrowIfFailed(S_FALSE));
}

}  // namespace
