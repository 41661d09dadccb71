#include "shell/localisation/LanguageFile.h"

#include <algorithm>
#include <cctype>

#include "platform/win/Profile.h"
#include "shell/settings/IniFile.h"

namespace shell {

namespace {

constexpr std::string_view kStoredLineBreak = "\\n";

std::string StoredForm(std::string_view text) {
    std::string stored;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        if (text[i] == '\r' || text[i] == '\n') {
            stored += kStoredLineBreak;
        } else {
            stored += text[i];
        }
    }
    return QuotedIniValue(stored);
}

std::string ShownForm(std::string_view stored) {
    std::string text;
    for (size_t at = 0; at < stored.size();) {
        if (stored.substr(at, kStoredLineBreak.size()) == kStoredLineBreak) {
            text += '\n';
            at += kStoredLineBreak.size();
        } else {
            text += stored[at++];
        }
    }
    return text;
}

// Keys compare without case, as the profile functions compare them.
bool SameKey(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

}  // namespace

std::string LanguageFile::Read(std::string_view section, std::string_view key) const {
    if (path_.empty()) return {};
    return ShownForm(win::GetPrivateProfileString(section, key, "", path_));
}

void LanguageFile::Write(std::string_view section, std::string_view key, std::string_view text) const {
    if (path_.empty() || !writable_) return;
    win::WritePrivateProfileString(section, key, StoredForm(text), path_);
}

void LanguageFile::WriteSection(std::string_view section, const Texts& texts) const {
    if (path_.empty() || !writable_ || texts.empty()) return;
    // The section's values as they stand in the file, quotes and all, so that the keys this
    // write leaves alone are written back unchanged.
    win::ProfileKeyValues entries = win::GetPrivateProfileSection(section, path_);
    for (const auto& keyText : texts) {
        // Named, not a structured binding: the lambda below captures it (clang 14 refuses
        // capturing a binding).
        const auto& key = keyText.first;
        const auto& text = keyText.second;
        const auto same =
            std::find_if(entries.begin(), entries.end(), [&](const auto& entry) { return SameKey(entry.first, key); });
        if (same != entries.end()) {
            same->second = StoredForm(text);
        } else {
            entries.emplace_back(key, StoredForm(text));
        }
    }
    win::WritePrivateProfileSection(section, entries, path_);
}

}  // namespace shell
