/*
 * Cuts path text at its last separator or last dot without touching the disk, and separately gives
 * the owner of a file write access. The splitting functions return copies, so a result may outlive
 * the text it came from.
 */
#include "shell/settings/PathNames.h"

#include <sys/stat.h>
#include <unistd.h>

namespace shell {

namespace {

constexpr std::string_view kSeparators = "/\\";

}  // namespace

std::string GetFolderOfPath(std::string_view path) {
    const size_t separator = path.find_last_of(kSeparators);
    return separator == std::string_view::npos ? std::string() : std::string(path.substr(0, separator));
}

std::string GetFileNameOfPath(std::string_view path) {
    const size_t separator = path.find_last_of(kSeparators);
    return separator == std::string_view::npos ? std::string() : std::string(path.substr(separator + 1));
}

std::string GetExtensionOfPath(std::string_view path) {
    const size_t dot = path.rfind('.');
    return dot == std::string_view::npos ? std::string() : std::string(path.substr(dot + 1));
}

// Builds on GetFileNameOfPath, so a bare "b.txt" gives an empty title. "/a/b.tar.gz" gives
// "b.tar", and "/a/.profile" gives an empty title too.
std::string GetFileTitleOfPath(std::string_view path) {
    std::string name = GetFileNameOfPath(path);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.erase(dot);
    return name;
}

int MakeFileWritable(const std::filesystem::path& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return 1;
    const bool ownedRegularFile = S_ISREG(status.st_mode) && status.st_uid == ::geteuid();
    if (ownedRegularFile && (status.st_mode & S_IWUSR) == 0) {
        // The mask 07777 keeps the set-id and sticky bits along with the permissions, as chmod
        // replaces them all: 0444 becomes 0644.
        const mode_t permissions = (status.st_mode & 07777) | S_IWUSR;
        if (::chmod(path.c_str(), permissions) != 0) return 0;
    }
    // The system is asked rather than the mode bits, because a read-only file system, for one,
    // refuses writing whatever the bits say.
    return ::access(path.c_str(), W_OK) == 0 ? 1 : 0;
}

}  // namespace shell
