#pragma once
// Errors of the image kit. A decoder never aborts: it answers a Result that holds either the
// picture or an Error saying what was wrong with the file, so that the caller can report it
// and go on (or try the next format).
#include <string>
#include <utility>

#include "platform/base/Result.h"

namespace image {

enum class ErrorKind {
    UnknownFormat,  // the bytes are no picture of any format the kit reads
    Corrupt,        // the format is known but the file is damaged or truncated
    Unsupported,    // a valid file using a feature the kit does not handle
    TooLarge,       // the picture's size is beyond the kit's limits
    InvalidArgument,
    FileError,  // the file could not be read or written
};

struct Error {
    ErrorKind kind = ErrorKind::Corrupt;
    std::string message;
};

inline Error MakeError(ErrorKind kind, std::string message) { return Error{kind, std::move(message)}; }

template <typename T>
using Result = platform::Result<T, Error>;
using Status = Result<void>;

}  // namespace image
