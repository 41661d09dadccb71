#pragma once
// The controller's system file "Syset.txt": the parameters as numbered setting lines of the
// controller's command-file format, lengths, speeds and accelerations in motor pulses. CR LF
// line ends; the last line "SYS001" has none.
#include <filesystem>
#include <fstream>
#include <string>

#include "tools/Pellow/SysParams.h"

namespace pellow {

constexpr const char* kSysetFileName = "Syset.txt";

// The lines after the six the file starts with.
std::string SysetBody(const SysParams& params);

class CSysetWriter {
public:
    // Creates (or replaces) the file and writes its first six lines; false when it cannot.
    bool Create(const std::filesystem::path& path);
    // Writes the rest from the parameters and closes the file; false when writing failed.
    bool Finish(const SysParams& params);
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
    std::ofstream file_;
};

}  // namespace pellow
