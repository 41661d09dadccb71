/*
 * Turns storage errors into HRESULTs for the COM layer. Failures meet in ReportFailure, which
 * records the text and passes the result on, so callers can report and return in one statement.
 */
#include "platform/storage/StorageResult.h"

#include "platform/com/ErrorInfo.h"

namespace storage {
namespace {

constexpr const char* kErrorSource = "Storage";

}  // namespace

// Without a default case, a compiler that warns about switches can point out a code that was left
// out. A value outside the enumeration ends in E_FAIL.
HRESULT ResultOf(Errc code) {
    switch (code) {
    case Errc::FileNotFound:
        return STG_E_FILENOTFOUND;
    case Errc::PathNotFound:
        return STG_E_PATHNOTFOUND;
    case Errc::AccessDenied:
        return STG_E_ACCESSDENIED;
    case Errc::ShareViolation:
        return STG_E_SHAREVIOLATION;
    case Errc::FileAlreadyExists:
        return STG_E_FILEALREADYEXISTS;
    case Errc::InvalidName:
        return STG_E_INVALIDNAME;
    case Errc::InvalidHeader:
        return STG_E_INVALIDHEADER;
    case Errc::Corrupt:
        return STG_E_DOCFILECORRUPT;
    case Errc::ReadFault:
        return STG_E_READFAULT;
    case Errc::WriteFault:
        return STG_E_WRITEFAULT;
    case Errc::MediumFull:
        return STG_E_MEDIUMFULL;
    case Errc::Reverted:
        return STG_E_REVERTED;
    case Errc::InvalidParameter:
        return STG_E_INVALIDPARAMETER;
    case Errc::InvalidFunction:
        return STG_E_INVALIDFUNCTION;
    case Errc::OutOfMemory:
        return STG_E_INSUFFICIENTMEMORY;
    }
    return E_FAIL;
}

HRESULT ReportError(const Error& error) { return ReportFailure(ResultOf(error.code), error.message); }

HRESULT ReportFailure(HRESULT hr, const std::string& description) {
    com::SetErrorDescription(description, kErrorSource);
    return hr;
}

// A success records nothing and does not touch a description set earlier.
HRESULT ReportStatus(const Status& status) { return status ? S_OK : ReportError(status.error()); }

}  // namespace storage
