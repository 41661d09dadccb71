#pragma once
// Error information beside failed results, and the exception that carries a failed result
// inside a component.
//
// No C++ exception crosses a component-library boundary: a method body that may throw runs through
// GuardCall, which turns what was thrown into the method's HRESULT and records a description with
// SetErrorInfo for the caller to pick up with GetErrorInfo.
#include <exception>
#include <string>

#include "platform/com/Bstr.h"
#include "platform/com/ComPtr.h"

// Per thread, as on Windows. SetErrorInfo takes a reference; GetErrorInfo hands the recorded
// object out (S_FALSE and null when none) and clears it.
HRESULT SetErrorInfo(DWORD reserved, IErrorInfo* errorInfo);
HRESULT GetErrorInfo(DWORD reserved, IErrorInfo** errorInfo);

namespace com {

// A new error object; `source` names the component or interface that failed.
ComPtr<IErrorInfo> MakeErrorInfo(std::string_view description, std::string_view source = {},
                                 REFGUID interfaceId = GUID_NULL);

// Records a description for the current thread (what SetErrorInfo(0, MakeErrorInfo(...)) does).
void SetErrorDescription(std::string_view description, std::string_view source = {}, REFGUID interfaceId = GUID_NULL);
// Takes the current thread's description, or "" when none is recorded; clears it.
std::string TakeErrorDescription();

// A failed call raised as an exception, as the interface wrappers of the Windows build did.
class ComError : public std::exception {
public:
    ComError(HRESULT hr, REFIID interfaceId = GUID_NULL, std::string description = {});
    HRESULT Result() const { return hr_; }
    const IID& InterfaceId() const { return iid_; }
    const std::string& Description() const { return description_; }
    const char* what() const noexcept override { return message_.c_str(); }

private:
    HRESULT hr_;
    IID iid_;
    std::string description_;
    std::string message_;
};

// Throws ComError when hr failed; the thread's recorded description (if any) goes with it.
inline void ThrowIfFailed(HRESULT hr, REFIID interfaceId = GUID_NULL) {
    if (FAILED(hr)) throw ComError(hr, interfaceId, TakeErrorDescription());
}

// The HRESULT for the exception being handled: ComError's own result, E_OUTOFMEMORY for
// std::bad_alloc, E_FAIL for anything else. Records a description for the caller.
HRESULT ResultFromCurrentException();

// Runs a method body and returns its HRESULT; whatever it throws becomes the result.
template <class Body>
HRESULT GuardCall(Body&& body) noexcept {
    try {
        return body();
    } catch (...) {
        return ResultFromCurrentException();
    }
}

// "0x80004005 (Unspecified error)" for messages and logs.
std::string DescribeResult(HRESULT hr);

}  // namespace com
