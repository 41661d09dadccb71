// A class of a component library swapped for one that cannot make its objects while the swap
// lives, as in a program where the class's library is missing or out of memory; the library's
// class comes back afterwards.
#pragma once

#include <QString>

#include <string>

#include "platform/com/Runtime.h"

namespace kestrix_test {

template <const CLSID& Clsid>
class FailingClass {
public:
    FailingClass() {
        ::CoGetClassObject(Clsid, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory, Library().PutVoid());
        LPOLESTR progId = nullptr;
        if (SUCCEEDED(::ProgIDFromCLSID(Clsid, &progId))) {
            progId_ = QString::fromUtf16(progId).toStdString();
            ::CoTaskMemFree(progId);
        }
        com::RevokeClass(Clsid);
        com::RegisterProcessClass(Clsid, "Test.FailingClass.1", &Fail);
    }
    ~FailingClass() {
        com::RevokeClass(Clsid);
        if (Library()) com::RegisterProcessClass(Clsid, progId_, &FromLibrary);
    }
    FailingClass(const FailingClass&) = delete;
    FailingClass& operator=(const FailingClass&) = delete;

private:
    static com::ComPtr<IClassFactory>& Library() {
        static com::ComPtr<IClassFactory> factory;
        return factory;
    }
    static HRESULT Fail(REFIID, void**) { return E_OUTOFMEMORY; }
    static HRESULT FromLibrary(REFIID riid, void** ppv) { return Library()->CreateInstance(nullptr, riid, ppv); }

    std::string progId_;
};

}  // namespace kestrix_test
