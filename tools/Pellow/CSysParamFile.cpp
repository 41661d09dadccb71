/*
 * Turns the parameter set into lines of text and back. Reading splits the whole file into lines_
 * and searches them key by key; writing gathers text in written_, and the disk is not touched
 * until Close. mode_ guards both ways: a lookup outside Reading finds nothing, and a write outside
 * Writing is dropped. ReadSysParams and WriteSysParams walk ParamTable, whose type field picks the
 * int or the double form.
 */
#include "tools/Pellow/CSysParamFile.h"

#include "platform/win/AtomicFile.h"
#include "shell/settings/NumberText.h"

namespace pellow {
namespace {

constexpr const char* kLineEnd = "\r\n";
constexpr int kDoubleDecimals = 6;  // "%lf"

}  // namespace

void CSysParamFile::ReadText(std::string_view text) {
    lines_.clear();
    size_t start = 0;
    // Cuts at LF and drops one CR before it, so both kinds of line end read alike. The <= lets a
    // last line without a line end through; after a final LF it adds one empty line, which matches
    // no key.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines_.emplace_back(line);
        start = end + 1;
    }
    mode_ = Mode::Reading;
}

bool CSysParamFile::OpenForReading(const std::filesystem::path& path) {
    const win::detail::FileRead read = win::detail::ReadWholeFile(path);
    if (read.status != win::detail::FileRead::Status::Read) return false;
    path_ = path;
    ReadText(read.bytes);
    return true;
}

void CSysParamFile::OpenForWriting(const std::filesystem::path& path) {
    path_ = path;
    written_.clear();
    lines_.clear();
    mode_ = Mode::Writing;
}

// The mode is cleared first, so a second Close writes nothing and returns true.
bool CSysParamFile::Close() {
    const Mode mode = mode_;
    mode_ = Mode::Closed;
    lines_.clear();
    if (mode != Mode::Writing) return true;
    return static_cast<bool>(win::ReplaceFileAtomically(path_, written_));
}

// For the line "[XZero]=1=2" the value is "1=2". The section line has no "=" and is passed over.
std::optional<std::string> CSysParamFile::Find(std::string_view key) const {
    if (mode_ != Mode::Reading) return std::nullopt;
    const std::string wanted = "[" + std::string(key) + "]";
    for (const std::string& line : lines_) {
        const size_t equals = line.find('=');
        if (equals != std::string::npos && std::string_view(line).substr(0, equals) == wanted)
            return line.substr(equals + 1);
    }
    return std::nullopt;
}

bool CSysParamFile::ReadInt(std::string_view key, int32_t& value) const {
    const std::optional<std::string> text = Find(key);
    if (!text) return false;
    if (!text->empty()) value = shell::ParseInt(*text);
    return true;
}

bool CSysParamFile::ReadDouble(std::string_view key, double& value) const {
    const std::optional<std::string> text = Find(key);
    if (!text) return false;
    if (!text->empty()) value = shell::ParseDouble(*text);
    return true;
}

void CSysParamFile::WriteSection(std::string_view name) {
    if (mode_ != Mode::Writing) return;
    written_ += kLineEnd;
    written_ += "[" + std::string(name) + "]" + kLineEnd + kLineEnd;
}

void CSysParamFile::WriteInt(std::string_view key, int32_t value) {
    if (mode_ != Mode::Writing) return;
    written_ += "[" + std::string(key) + "]=" + std::to_string(value) + kLineEnd;
}

// Digits past the sixth decimal are lost, so a value may come back slightly changed at the next
// start.
void CSysParamFile::WriteDouble(std::string_view key, double value) {
    if (mode_ != Mode::Writing) return;
    written_ += "[" + std::string(key) + "]=" + shell::FormatFixed(value, kDoubleDecimals) + kLineEnd;
}

void ReadSysParams(const CSysParamFile& file, SysParams& params) {
    const auto& table = ParamTable();
    for (size_t i = 0; i < table.size(); ++i) {
        if (table[i].type == ParamType::Int) {
            // Starts from the current value, because ReadInt returns true for an empty "[Key]="
            // without setting value; SetAt then puts the same value back.
            int32_t value = static_cast<int32_t>(params.At(i));
            if (file.ReadInt(table[i].key, value)) params.SetAt(i, value);
        } else {
            double value = params.At(i);
            if (file.ReadDouble(table[i].key, value)) params.SetAt(i, value);
        }
    }
}

void WriteSysParams(CSysParamFile& file, const SysParams& params) {
    file.WriteSection(kSysParamSection);
    const auto& table = ParamTable();
    for (size_t i = 0; i < table.size(); ++i) {
        if (table[i].type == ParamType::Int)
            file.WriteInt(table[i].key, static_cast<int32_t>(params.At(i)));
        else
            file.WriteDouble(table[i].key, params.At(i));
    }
}

}  // namespace pellow
