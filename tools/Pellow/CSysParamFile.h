#pragma once
// The parameter file "sysparam.ini": "[Key]=value" lines under a section line, CR LF. A key is
// found on the first line whose text before its first "=" is exactly "[Key]", wherever it
// stands; its value is the rest of the line. Writing collects the lines and replaces the file
// whole when it is closed.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/Pellow/SysParams.h"

namespace pellow {

constexpr const char* kSysParamFileName = "sysparam.ini";
constexpr const char* kSysParamSection = "SysParamSetting";

class CSysParamFile {
public:
    // False when the file cannot be read.
    bool OpenForReading(const std::filesystem::path& path);
    // Starts a new content for the file; it replaces the file at Close.
    void OpenForWriting(const std::filesystem::path& path);
    // False when the file was open for writing and could not be replaced.
    bool Close();

    // The text after "=" of the key's line; none when the key has no line or nothing is open.
    std::optional<std::string> Find(std::string_view key) const;
    // A found, non-empty value converted as C does (strtol, strtod in the C locale); an empty or
    // missing one leaves `value` as it was. False when nothing was found.
    bool ReadInt(std::string_view key, int32_t& value) const;
    bool ReadDouble(std::string_view key, double& value) const;

    void WriteSection(std::string_view name);
    void WriteInt(std::string_view key, int32_t value);
    void WriteDouble(std::string_view key, double value);

    // The text the open lines make; for tests and for the fuzzer.
    void ReadText(std::string_view text);

private:
    enum class Mode { Closed, Reading, Writing } mode_ = Mode::Closed;
    std::filesystem::path path_;
    std::vector<std::string> lines_;
    std::string written_;
};

// Every parameter the file holds, read into `params`.
void ReadSysParams(const CSysParamFile& file, SysParams& params);
// The section line and all 65 parameters, in the table's order.
void WriteSysParams(CSysParamFile& file, const SysParams& params);

}  // namespace pellow
