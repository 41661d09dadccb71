#pragma once
// Errors of the compound file layer: a code that the COM-style layer maps one to one onto its
// STG_E_* results, and a message that says what exactly went wrong (which file, which element,
// which structure was damaged), since "docfile corrupt" alone helps nobody find the fault.
#include <string>
#include <system_error>
#include <type_traits>

#include "platform/base/Result.h"

namespace storage {

enum class Errc {
    FileNotFound = 1,   // the file, or an element in a storage, does not exist
    PathNotFound,       // the folder of the file does not exist
    AccessDenied,       // no permission, or a write through a read-only opening
    ShareViolation,     // the file is open elsewhere (this process or another)
    FileAlreadyExists,  // create without replace on an existing file or element
    InvalidName,        // an element name the format cannot hold
    InvalidHeader,      // the file is not a compound file
    Corrupt,            // a compound file whose structures are damaged
    ReadFault,          // the system failed to read the file
    WriteFault,         // the system failed to write the file
    MediumFull,         // no space left, or a size beyond what the format holds
    Reverted,           // the element was destroyed or reverted while still in use
    InvalidParameter,   // an argument out of range (a negative seek, an unknown mode)
    InvalidFunction,    // an operation the element's kind does not have
    OutOfMemory,
};

const std::error_category& StorageCategory();
std::error_code make_error_code(Errc code);

struct Error {
    Errc code = Errc::InvalidFunction;
    std::string message;

    std::error_code ErrorCode() const { return make_error_code(code); }
};

Error MakeError(Errc code, std::string message);

template <typename T>
using Result = platform::Result<T, Error>;
using Status = Result<void>;

}  // namespace storage

template <>
struct std::is_error_code_enum<storage::Errc> : std::true_type {};
