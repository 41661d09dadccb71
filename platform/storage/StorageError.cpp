#include "platform/storage/StorageError.h"

namespace storage {
namespace {

class StorageErrorCategory final : public std::error_category {
public:
    const char* name() const noexcept override { return "storage"; }

    std::string message(int value) const override {
        switch (static_cast<Errc>(value)) {
        case Errc::FileNotFound:
            return "file or element not found";
        case Errc::PathNotFound:
            return "path not found";
        case Errc::AccessDenied:
            return "access denied";
        case Errc::ShareViolation:
            return "the file is open elsewhere";
        case Errc::FileAlreadyExists:
            return "file or element already exists";
        case Errc::InvalidName:
            return "invalid element name";
        case Errc::InvalidHeader:
            return "not a compound file";
        case Errc::Corrupt:
            return "the compound file is damaged";
        case Errc::ReadFault:
            return "read fault";
        case Errc::WriteFault:
            return "write fault";
        case Errc::MediumFull:
            return "no space left for the data";
        case Errc::Reverted:
            return "the element was reverted or destroyed";
        case Errc::InvalidParameter:
            return "invalid parameter";
        case Errc::InvalidFunction:
            return "invalid function";
        case Errc::OutOfMemory:
            return "out of memory";
        }
        return "unknown storage error";
    }
};

}  // namespace

const std::error_category& StorageCategory() {
    static const StorageErrorCategory category;
    return category;
}

std::error_code make_error_code(Errc code) { return {static_cast<int>(code), StorageCategory()}; }

Error MakeError(Errc code, std::string message) { return Error{code, std::move(message)}; }

}  // namespace storage
