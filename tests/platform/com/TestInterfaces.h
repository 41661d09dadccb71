/*
 * Supplies a minimal coclass for tests: a circle whose area follows from a stored radius, reached
 * through a derived dispatch interface and a second, unrelated one. Object state is just the
 * radius, and the module object is shared by the whole process.
 */
#pragma once
// Small interfaces and a class for exercising the component plumbing.
#include "platform/com/Object.h"

struct ITestShape : IDispatch {
    COM_INTERFACE(ITestShape, IDispatch, 0x6A1F0001, 0x1111, 0x4222, 0x83, 0x33, 0x44, 0x44, 0x55, 0x55, 0x66, 0x01);
    virtual HRESULT Area(double* value) = 0;
};

struct ITestCircle : ITestShape {
    COM_INTERFACE(ITestCircle, ITestShape, 0x6A1F0002, 0x1111, 0x4222, 0x83, 0x33, 0x44, 0x44, 0x55, 0x55, 0x66, 0x02);
    virtual HRESULT SetRadius(double radius) = 0;
};

struct ITestNamed : IUnknown {
    COM_INTERFACE(ITestNamed, IUnknown, 0x6A1F0003, 0x1111, 0x4222, 0x83, 0x33, 0x44, 0x44, 0x55, 0x55, 0x66, 0x03);
    virtual HRESULT Name(BSTR* name) = 0;
};

struct TestModule {
    // Built on the first call and the same instance afterwards.
    static com::Module& Get() {
        static com::Module module;
        return module;
    }
};

class TestCircle : public com::Object<TestModule, ITestCircle, ITestNamed> {
public:
    HRESULT Area(double* value) override {
        // The factor is 3.0, not pi, so radius 2 gives exactly 12.
        if (!value) return E_POINTER;
        *value = 3.0 * radius_ * radius_;
        return S_OK;
    }
    HRESULT SetRadius(double radius) override {
        return com::GuardCall([&] {
            // Throws before the assignment, so a rejected radius leaves the previous one in force;
            // 0 is accepted.
            if (radius < 0) throw com::ComError(E_INVALIDARG, ITestCircle::iid, "negative radius");
            radius_ = radius;
            return S_OK;
        });
    }
    // The caller owns the returned BSTR and must free it.
    HRESULT Name(BSTR* name) override {
        if (!name) return E_POINTER;
        *name = SysAllocString(u"circle");
        return S_OK;
    }

private:
    double radius_ = 1;
};

inline constexpr CLSID CLSID_TestCircle{0x6A1F00FF, 0x1111, 0x4222, {0x83, 0x33, 0x44, 0x44, 0x55, 0x55, 0x66, 0xFF}};
