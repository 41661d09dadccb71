#pragma once
// The debug switch of "software.ini": a line "DEBUGWIN=<n>" (any case) switches the library's
// debug window on when n is not 0. The last such line wins; no file or no line gives 0.
#include <filesystem>
#include <string_view>

namespace kmx {

constexpr const char* kDebugSwitchFile = "software.ini";

int ReadDebugSwitch(std::string_view fileText);
// A file that cannot be read gives 0.
int ReadDebugSwitchFile(const std::filesystem::path& path);

}  // namespace kmx
