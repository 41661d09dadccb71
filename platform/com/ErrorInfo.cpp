/*
 * Carries the description of a failure past calls that can return only an HRESULT. Inside a
 * component the failure is thrown; ResultFromCurrentException turns it into a result and leaves an
 * error object in a slot kept per thread. The caller takes it from there with GetErrorInfo or
 * TakeErrorDescription. Taking empties the slot and a later failure overwrites it, so it must be
 * read on the same thread, soon after the failed call.
 */
#include "platform/com/ErrorInfo.h"

#include <cstdio>
#include <new>

#include "platform/com/Object.h"

namespace {

class ErrorObject final : public com::Object<com::NoModule, IErrorInfo> {
public:
    ErrorObject(std::string_view description, std::string_view source, REFGUID iid)
        : description_(com::Bstr::FromUtf8(description)), source_(com::Bstr::FromUtf8(source)), iid_(iid) {}

    HRESULT GetGUID(GUID* pGUID) override {
        if (!pGUID) return E_POINTER;
        *pGUID = iid_;
        return S_OK;
    }
    HRESULT GetSource(BSTR* out) override { return CopyOut(source_, out); }
    HRESULT GetDescription(BSTR* out) override { return CopyOut(description_, out); }
    // A default Bstr is null and Copy keeps it null, so the caller gets S_OK with a null string.
    HRESULT GetHelpFile(BSTR* out) override { return CopyOut(com::Bstr(), out); }
    HRESULT GetHelpContext(DWORD* context) override {
        if (!context) return E_POINTER;
        *context = 0;
        return S_OK;
    }

private:
    static HRESULT CopyOut(const com::Bstr& text, BSTR* out) {
        if (!out) return E_POINTER;
        *out = text.Copy();
        return S_OK;
    }

    com::Bstr description_;
    com::Bstr source_;
    GUID iid_;
};

thread_local com::ComPtr<IErrorInfo> currentError;

}  // namespace

HRESULT SetErrorInfo(DWORD, IErrorInfo* errorInfo) {
    // Takes a reference of its own and releases the object recorded before; passing null just
    // clears the slot.
    currentError = com::ComPtr<IErrorInfo>(errorInfo);
    return S_OK;
}

// The slot's reference moves to the caller without an AddRef, so the caller must release it and a
// second call returns S_FALSE.
HRESULT GetErrorInfo(DWORD, IErrorInfo** errorInfo) {
    if (!errorInfo) return E_POINTER;
    *errorInfo = currentError.Detach();
    return *errorInfo ? S_OK : S_FALSE;
}

namespace com {

ComPtr<IErrorInfo> MakeErrorInfo(std::string_view description, std::string_view source, REFGUID iid) {
    return MakeObject<ErrorObject>(description, source, iid);
}

void SetErrorDescription(std::string_view description, std::string_view source, REFGUID iid) {
    // The temporary lives until this statement ends, by which time SetErrorInfo holds its own
    // reference.
    SetErrorInfo(0, MakeErrorInfo(description, source, iid).Get());
}

std::string TakeErrorDescription() {
    ComPtr<IErrorInfo> info;
    // S_FALSE is a success code too, so the test must be against S_OK rather than SUCCEEDED.
    if (GetErrorInfo(0, info.Put()) != S_OK || !info) return {};
    Bstr description;
    info->GetDescription(description.Out());
    return description.Utf8();
}

ComError::ComError(HRESULT hr, REFIID iid, std::string description)
    : hr_(hr), iid_(iid), description_(std::move(description)) {
    // Built once here so that what() can return a stable pointer without allocating. E_FAIL with
    // "disk" reads "0x80004005 (Unspecified error): disk".
    message_ = DescribeResult(hr_);
    if (!description_.empty()) message_ += ": " + description_;
}

HRESULT ResultFromCurrentException() {
    try {
        // Rethrows the exception being handled to sort it by type, so this must run inside a catch
        // block; with no exception active, a bare throw ends the program. ComError and
        // std::bad_alloc derive from std::exception, so their handlers must come before the
        // general one.
        throw;
    } catch (const ComError& e) {
        // Falls back to the text for the code, so the caller never finds a blank description.
        SetErrorDescription(e.Description().empty() ? DescribeResult(e.Result()) : e.Description(), {},
                            e.InterfaceId());
        return e.Result();
    } catch (const std::bad_alloc&) {
        SetErrorDescription("Out of memory");
        return E_OUTOFMEMORY;
    } catch (const std::exception& e) {
        SetErrorDescription(e.what());
        return E_FAIL;
    } catch (...) {
        SetErrorDescription("Unexpected failure");
        return E_FAIL;
    }
}

std::string DescribeResult(HRESULT hr) {
    const char* text = nullptr;
    switch (hr) {
    case S_OK:
        text = "Success";
        break;
    case S_FALSE:
        text = "False";
        break;
    case E_NOTIMPL:
        text = "Not implemented";
        break;
    case E_NOINTERFACE:
        text = "No such interface supported";
        break;
    case E_POINTER:
        text = "Invalid pointer";
        break;
    case E_ABORT:
        text = "Operation aborted";
        break;
    case E_FAIL:
        text = "Unspecified error";
        break;
    case E_UNEXPECTED:
        text = "Catastrophic failure";
        break;
    case E_ACCESSDENIED:
        text = "Access denied";
        break;
    case E_OUTOFMEMORY:
        text = "Out of memory";
        break;
    case E_INVALIDARG:
        text = "The parameter is incorrect";
        break;
    case CLASS_E_CLASSNOTAVAILABLE:
        text = "Class not available";
        break;
    case REGDB_E_CLASSNOTREG:
        text = "Class not registered";
        break;
    case CO_E_CLASSSTRING:
        text = "Invalid class string";
        break;
    case DISP_E_TYPEMISMATCH:
        text = "Type mismatch";
        break;
    case DISP_E_OVERFLOW:
        text = "Out of present range";
        break;
    case STG_E_FILENOTFOUND:
        text = "File not found";
        break;
    case STG_E_SHAREVIOLATION:
        text = "File is in use";
        break;
    case STG_E_READFAULT:
        text = "Read fault: the data ends early or is damaged";
        break;
    case STG_E_WRITEFAULT:
        text = "Write fault";
        break;
    default:
        break;
    }
    char code[16];
    // The cast prints a negative result as its bit pattern. The text needs 11 characters with its
    // terminator, so 16 are enough.
    std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(hr));
    // Codes absent from the switch come out as the bare number.
    return text ? std::string(code) + " (" + text + ")" : std::string(code);
}

}  // namespace com
