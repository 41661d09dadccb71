#pragma once
// Loading an outside library only from where nobody else can put one: by an absolute path, and
// only when neither the file nor its folder can be written by other users (a library that
// anybody could replace would run anybody's code inside the program). The path loaded is logged.
#include <filesystem>
#include <string>

namespace shell {}

namespace orvane {

using namespace ::shell;

// The library's handle (dlopen), or null with the reason in `why` when it is refused or fails.
void* LoadTrustedLibrary(const std::filesystem::path& file, std::string* why = nullptr);

}  // namespace orvane
