/*
 * Test fixture that holds a dlopen handle, looks up exports by name and closes the library after
 * each test. A derived fixture sets handle_ before it calls the lookups.
 */
#pragma once
// A component library the test has loaded, reached through its exports.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include "platform/com/Server.h"

namespace test_support {

class LoadedLibrary : public testing::Test {
protected:
    void TearDown() override {
        if (handle_) dlclose(handle_);
    }
    template <class F>
    F Export(const char* name) {
        // A missing name is reported as a test failure carrying that name, and the null pointer is
        // still returned.
        auto function = reinterpret_cast<F>(dlsym(handle_, name));
        EXPECT_NE(function, nullptr) << name;
        return function;
    }
    const com::ServerDescription& Server() {
        return *Export<const com::ServerDescription* (*)()>("ComServerDescription")();
    }
    HRESULT GetClassObject(REFCLSID clsid, void** factory) {
        return Export<HRESULT (*)(REFCLSID, REFIID, void**)>("DllGetClassObject")(clsid, IID_IClassFactory, factory);
    }

    void* handle_ = nullptr;
};

}  // namespace test_support
