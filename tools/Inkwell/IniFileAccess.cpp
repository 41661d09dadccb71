/*
 * Keeps one settings file as a model in memory: naming a file reads it whole, later reads and
 * writes touch only the model, and a changed model goes back to disk when another file is named or
 * the object is destroyed. Each access first passes a gate on state_: reads need a named file,
 * stores need one that was read or does not exist yet. The gate also selects the section, so no
 * call depends on the section left current by the one before.
 */
#include "tools/Inkwell/IniFileAccess.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/win/AtomicFile.h"
#include "platform/win/DataFolder.h"
#include "shell/settings/NumberText.h"

namespace inkwell {
namespace {

// Also the answer for null arguments and for a buffer that is too small. InkwellExports.cpp holds
// the same two values for calls that throw, so the pairs must stay equal.
constexpr int kMissing = -1;
constexpr int kNotWritable = -2;
// "%lf" writes six decimals.
constexpr int kFloatDecimals = 6;

// A file of the data folder itself: no folder part, in either separator, and a real name.
bool IsPlainFileName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string_view::npos;
}

std::string IntegerText(int32_t value) {
    // The longest text, "-2147483648", takes 11 characters, so the conversion cannot run out of
    // room. to_chars writes no terminator; result.ptr marks the end.
    char digits[16];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    return std::string(digits, result.ptr);
}

}  // namespace

CIniFileAccess::~CIniFileAccess() { SaveChanges(); }

int CIniFileAccess::SetFileName(const char* fileName) {
    // Writes to the file named before would otherwise be lost.
    SaveChanges();
    // Everything is reset before the name is checked, so a refused name leaves state None and
    // later calls fail instead of reaching the old file.
    model_.Clear();
    changed_ = false;
    state_ = FileState::None;
    path_.clear();
    if (!fileName || !IsPlainFileName(fileName)) return 0;
    path_ = win::DataFolder() / fileName;
    const win::detail::FileRead read = win::detail::ReadWholeFile(path_);
    switch (read.status) {
    case win::detail::FileRead::Status::Read:
        model_.Load(read.bytes);
        // Set only after Load returns: if it throws, the state stays None and a half-filled model
        // can never be saved over the file.
        state_ = FileState::Readable;
        break;
    case win::detail::FileRead::Status::Missing:
        state_ = FileState::Readable;
        break;
    case win::detail::FileRead::Status::Unreadable:
        state_ = FileState::Unreadable;
        break;
    }
    return 0;
}

// An unreadable file passes too; its model is empty, so the lookup that follows finds nothing. The
// null checks must come before the names are turned into string views.
bool CIniFileAccess::SelectReadable(const char* section, const char* key) {
    if (state_ == FileState::None || !section || !key) return false;
    model_.SelectSection(section);
    return true;
}

int CIniFileAccess::ReadItemStr(const char* section, const char* key, char* buffer, int length) {
    std::string value;
    if (!SelectReadable(section, key) || !model_.GetString(key, value)) return kMissing;
    // A value that does not fit whole with its terminator is not cut: the caller would take the
    // part for the value.
    if (!buffer || length < 0 || value.size() >= static_cast<std::size_t>(length)) return kMissing;
    // The extra byte is the terminator: "abc" needs a length of at least 4 and answers 3.
    std::memcpy(buffer, value.c_str(), value.size() + 1);
    return static_cast<int>(value.size());
}

int CIniFileAccess::ReadItemInt(const char* section, const char* key, int32_t* value) {
    int32_t number = 0;
    if (!value || !SelectReadable(section, key) || !model_.GetInt(key, number)) return kMissing;
    *value = number;
    return 0;
}

int CIniFileAccess::ReadItemFloat(const char* section, const char* key, float* value) {
    double number = 0;
    if (!value || !SelectReadable(section, key) || !model_.GetDouble(key, number)) return kMissing;
    *value = static_cast<float>(number);
    return 0;
}

bool CIniFileAccess::Store(const char* section, const char* key, std::string_view value) {
    if (state_ != FileState::Readable || !section || !key) return false;
    model_.SelectSection(section);
    // The flag is only raised here, so storing an equal value neither causes a save nor cancels
    // one already due.
    if (model_.SetString(key, value)) changed_ = true;
    return true;
}

int CIniFileAccess::WriteItemStr(const char* section, const char* key, const char* value) {
    if (!value || !Store(section, key, value)) return kNotWritable;
    return static_cast<int>(std::strlen(value));
}

int CIniFileAccess::WriteItemInt(const char* section, const char* key, int32_t value) {
    return Store(section, key, IntegerText(value)) ? 0 : kNotWritable;
}

int CIniFileAccess::WriteItemFloat(const char* section, const char* key, float value) {
    return Store(section, key, shell::FormatFixed(value, kFloatDecimals)) ? 0 : kNotWritable;
}

void CIniFileAccess::SaveChanges() {
    if (!changed_ || state_ != FileState::Readable) return;
    changed_ = false;
    const win::ReplaceResult result = win::ReplaceFileAtomically(path_, model_.Save());
    if (!result) std::fprintf(stderr, "Inkwell: the settings were not saved: %s\n", result.message.c_str());
}

}  // namespace inkwell
