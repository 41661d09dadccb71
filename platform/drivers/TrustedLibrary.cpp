#include "platform/drivers/TrustedLibrary.h"

#include <dlfcn.h>
#include <sys/stat.h>

namespace drv {

namespace {

// Empty when the path is a file or folder that only its owner and group can change.
std::string WritableByOthers(const std::filesystem::path& path) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) return path.string() + " cannot be read";
    if ((status.st_mode & S_IWOTH) != 0) return path.string() + " can be written by other users";
    return {};
}

std::string RefusalOf(const std::filesystem::path& file) {
    if (!file.is_absolute()) return file.string() + " is not an absolute path";
    // The file as it is named and as it resolves (a link's target folder counts as much).
    std::error_code error;
    const std::filesystem::path resolved = std::filesystem::canonical(file, error);
    if (error) return file.string() + " cannot be found";
    for (const auto& path : {file.parent_path(), resolved, resolved.parent_path()})
        if (auto why = WritableByOthers(path); !why.empty()) return why;
    return {};
}

}  // namespace

void* LoadTrustedLibrary(const std::filesystem::path& file, std::string* why) {
    std::string reason = RefusalOf(file);
    void* library = nullptr;
    if (reason.empty()) {
        library = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!library) reason = dlerror();
    }
    if (why) *why = reason;
    return library;
}

}  // namespace drv
