#pragma once
// The STG_E_* result for each storage error, with the error's message recorded as the thread's
// error description (SetErrorInfo), so that a caller can tell the user which file failed and why.
#include <string>

#include "platform/com/Types.h"
#include "platform/storage/StorageError.h"

namespace storage {

HRESULT ResultOf(Errc code);
// Records the message and returns the code's result.
HRESULT ReportError(const Error& error);
// Records the description and returns hr.
HRESULT ReportFailure(HRESULT hr, const std::string& description);
// S_OK for a success; otherwise ReportError.
HRESULT ReportStatus(const Status& status);

}  // namespace storage
