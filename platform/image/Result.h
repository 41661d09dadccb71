#pragma once
// Errors of the image kit. A decoder never aborts: it answers a Result that holds either the
// picture or an Error saying what was wrong with the file, so that the caller can report it
// and go on (or try the next format).
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace image {

enum class ErrorKind {
    UnknownFormat,  // the bytes are no picture of any format the kit reads
    Corrupt,        // the format is known but the file is damaged or truncated
    Unsupported,    // a valid file using a feature the kit does not handle
    TooLarge,       // the picture's size is beyond the kit's limits
    InvalidArgument,
    FileError,      // the file could not be read or written
};

struct Error {
    ErrorKind kind = ErrorKind::Corrupt;
    std::string message;
};

inline Error MakeError(ErrorKind kind, std::string message) { return Error{kind, std::move(message)}; }

// Either a value or an Error.
template <typename T>
class [[nodiscard]] Result {
public:
    Result(T value) : state_(std::move(value)) {}
    Result(Error error) : state_(std::move(error)) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & { return std::get<0>(state_); }
    const T& value() const& { return std::get<0>(state_); }
    T&& value() && { return std::get<0>(std::move(state_)); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    const Error& error() const { return std::get<1>(state_); }

private:
    std::variant<T, Error> state_;
};

template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Error error) : error_(std::move(error)) {}

    bool ok() const { return !error_.has_value(); }
    explicit operator bool() const { return ok(); }
    const Error& error() const { return *error_; }

private:
    std::optional<Error> error_;
};

using Status = Result<void>;

}  // namespace image
