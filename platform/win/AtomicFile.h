#pragma once
// Whole-file reads and crash-safe whole-file replacement, shared by the profile files and the
// registry store.
#include <filesystem>
#include <string>
#include <string_view>

namespace win::detail {

struct FileRead {
    enum class Status { Read, Missing, Unreadable };
    Status status = Status::Missing;
    std::string bytes;
};

// Missing means there is no such file; Unreadable means there is one that cannot be read, which
// writers must not mistake for an empty file.
FileRead ReadWholeFile(const std::filesystem::path& file);

// Writes the bytes to a temporary file beside the target and renames it over the target, so that
// a crash leaves either the old or the new file, never a part of one. An existing file keeps its
// permissions and owner; a symbolic link keeps pointing at the file it names, which is the one
// replaced. Returns false (and leaves the target untouched) when any step fails, including when
// the existing file is not writable by this process.
bool ReplaceFileAtomically(const std::filesystem::path& file, std::string_view bytes);

}  // namespace win::detail
