#pragma once
// Splitting paths into folder, name, title and extension, and clearing a file's read-only state.
//
// Both "/" and "\" separate folders, so that Windows paths stored in older files split the same
// way as the paths of this system.
#include <filesystem>
#include <string>
#include <string_view>

namespace shell {

// The part before the last separator, without it; empty when there is none.
std::string GetFolderOfPath(std::string_view path);
// The part after the last separator; empty when there is none (a bare name gives "").
std::string GetFileNameOfPath(std::string_view path);
// The part after the last dot of the whole text, without the dot; empty when there is no dot.
std::string GetExtensionOfPath(std::string_view path);
// GetFileNameOfPath without its last dot and what follows; the whole name when it has no dot.
std::string GetFileTitleOfPath(std::string_view path);

// Makes an existing file writable for its owner. Only the owner's write bit is ever added,
// and only on a file the user owns; nothing else of its mode changes. Returns 1 when the file
// does not exist or is writable afterwards, 0 when it stays read-only.
int MakeFileWritable(const std::filesystem::path& path);

}  // namespace shell
