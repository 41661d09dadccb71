/*
 * Moves the language file's texts between their in-memory form and the one line an INI value has.
 * Write passes a text through StoredForm before the profile call, and Read passes the profile's
 * answer through ShownForm. The two must stay inverse in how they treat line breaks.
 */
#include "app/shell/localisation/LanguageFile.h"

#include "app/shell/settings/IniFile.h"
#include "platform/win/Profile.h"

namespace shell {

namespace {

constexpr std::string_view kStoredLineBreak = "\\n";

std::string StoredForm(std::string_view text) {
    std::string stored;
    for (size_t i = 0; i < text.size(); ++i) {
        // A CR before an LF is dropped and the LF stores the break, so "a\r\nb" gets one stored
        // break; a lone CR counts as a break too.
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
        // Near the end substr yields fewer characters, so a final lone backslash compares unequal
        // and is copied as it is.
        if (stored.substr(at, kStoredLineBreak.size()) == kStoredLineBreak) {
            text += '\n';
            at += kStoredLineBreak.size();
        } else {
            text += stored[at++];
        }
    }
    return text;
}

}  // namespace

std::string LanguageFile::Read(std::string_view section, std::string_view key) const {
    if (path_.empty()) return {};
    return ShownForm(win::GetPrivateProfileString(section, key, "", path_));
}

void LanguageFile::Write(std::string_view section, std::string_view key, std::string_view text) const {
    if (path_.empty()) return;
    win::WritePrivateProfileString(section, key, StoredForm(text), path_);
}

}  // namespace shell
