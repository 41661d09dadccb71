#include "platform/win/Profile.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>
#include <utility>

#include "platform/win/AsciiText.h"
#include "platform/win/ProfileDocument.h"
#include "platform/win/ProfileStore.h"

namespace win {
namespace {

using detail::ProfileChange;
using detail::ProfileDocument;
using detail::ProfileStore;

std::shared_ptr<const ProfileDocument> ReadProfile(const std::filesystem::path& file) {
    return ProfileStore::Instance().Read(file);
}

// The change is made to the file as this process sees it, as one step for the threads of this
// process; false when the file cannot take it. An unchanged file is not rewritten (nor created).
// Within a batch the file on disk takes the change a little later (ProfileWriteBack.h).
bool ChangeProfile(const std::filesystem::path& file, const ProfileChange& change) {
    return ProfileStore::Instance().Change(file, change);
}

bool HasLineBreakOrNul(std::string_view text) {
    return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// A section name that can be written so that it reads back as the same section.
bool IsWritableSection(std::string_view trimmedName) { return !trimmedName.empty() && !HasLineBreakOrNul(trimmedName); }

// A key that cannot turn its line into a comment, a section header or another key.
bool IsWritableKey(std::string_view trimmedKey) {
    return !trimmedKey.empty() && !HasLineBreakOrNul(trimmedKey) && trimmedKey.find('=') == std::string_view::npos &&
           trimmedKey.front() != ';' && trimmedKey.front() != '[';
}

// One pair of matching surrounding quotes, double or single, is not part of the value.
std::string_view WithoutSurroundingQuotes(std::string_view value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

// A leading decimal integer with an optional sign; 0 when there is none. Values beyond the range
// of int are clamped rather than wrapped into a number of the other sign.
int ParseLeadingInteger(std::string_view text) {
    text = detail::TrimBlanks(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    int64_t magnitude = 0;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        magnitude = std::min<int64_t>(magnitude * 10 + (c - '0'), int64_t{INT_MAX} + 1);
    }
    const int64_t value = negative ? -magnitude : std::min<int64_t>(magnitude, INT_MAX);
    return static_cast<int>(value);
}

std::string ProfileValueOf(const ProfileDocument& document, std::string_view section, std::string_view key,
                           std::string_view defaultValue) {
    if (const std::string* value = document.FindValue(detail::TrimBlanks(section), detail::TrimBlanks(key)))
        return std::string(WithoutSurroundingQuotes(*value));
    // As on Windows, trailing blanks of the default are not returned.
    return std::string(detail::TrimTrailingBlanks(defaultValue));
}

}  // namespace

std::string GetPrivateProfileString(std::string_view section, std::string_view key, std::string_view defaultValue,
                                    const std::filesystem::path& file) {
    return ProfileValueOf(*ReadProfile(file), section, key, defaultValue);
}

std::vector<std::string> GetPrivateProfileStrings(std::span<const ProfileKey> keys, const std::filesystem::path& file) {
    const auto document = ReadProfile(file);
    std::vector<std::string> values;
    values.reserve(keys.size());
    for (const ProfileKey& k : keys) values.push_back(ProfileValueOf(*document, k.section, k.key, ""));
    return values;
}

int GetPrivateProfileInt(std::string_view section, std::string_view key, int defaultValue,
                         const std::filesystem::path& file) {
    const std::string text = GetPrivateProfileString(section, key, "", file);
    return text.empty() ? defaultValue : ParseLeadingInteger(text);
}

bool WritePrivateProfileString(std::string_view section, std::string_view key, std::optional<std::string_view> value,
                               const std::filesystem::path& file) {
    section = detail::TrimBlanks(section);
    key = detail::TrimBlanks(key);
    if (!IsWritableSection(section) || !IsWritableKey(key)) return false;
    using Kind = ProfileChange::Kind;
    if (!value) return ChangeProfile(file, {Kind::DeleteKey, std::string(section), std::string(key), {}, {}});
    if (HasLineBreakOrNul(*value)) return false;
    return ChangeProfile(file, {Kind::SetValue, std::string(section), std::string(key), std::string(*value), {}});
}

bool DeletePrivateProfileSection(std::string_view section, const std::filesystem::path& file) {
    section = detail::TrimBlanks(section);
    if (!IsWritableSection(section)) return false;
    return ChangeProfile(file, {ProfileChange::Kind::DeleteSection, std::string(section), {}, {}, {}});
}

ProfileKeyValues GetPrivateProfileSection(std::string_view section, const std::filesystem::path& file) {
    return ReadProfile(file)->SectionEntries(detail::TrimBlanks(section));
}

bool WritePrivateProfileSection(std::string_view section, const ProfileKeyValues& keyValues,
                                const std::filesystem::path& file) {
    section = detail::TrimBlanks(section);
    if (!IsWritableSection(section)) return false;
    ProfileKeyValues cleaned;
    for (const auto& [key, value] : keyValues) {
        const std::string_view trimmedKey = detail::TrimBlanks(key);
        if (!IsWritableKey(trimmedKey) || HasLineBreakOrNul(value)) return false;
        cleaned.emplace_back(trimmedKey, value);
    }
    return ChangeProfile(file, {ProfileChange::Kind::ReplaceSection, std::string(section), {}, {}, std::move(cleaned)});
}

std::vector<std::string> GetPrivateProfileSectionNames(const std::filesystem::path& file) {
    return ReadProfile(file)->SectionNames();
}

}  // namespace win
