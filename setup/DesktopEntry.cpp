/*
 * Composes the text of a desktop launcher and finds the folders launchers belong in; it writes no
 * files itself. DesktopEntryText refuses control characters before anything else, which is why the
 * escaping helpers need not handle line breaks or tabs. DesktopFolder reads the user's
 * user-dirs.dirs, and the text passes through line trimming, unquoting and resolving against the
 * home folder before the result is checked on disk.
 */
#include "setup/DesktopEntry.h"

#include <cstdlib>
#include <system_error>

#include "platform/win/AtomicFile.h"
#include "setup/SetupSettings.h"

namespace setup {
namespace {

constexpr std::string_view kDesktopKey = "XDG_DESKTOP_DIR";
constexpr std::string_view kHomeVariable = "$HOME";

bool HoldsControlCharacter(std::string_view text) {
    // The bytes are taken as unsigned; where char is signed, the bytes of UTF-8 letters would be
    // negative and count as control characters.
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7f) return true;
    return false;
}

// The escapes of a string value: only the backslash can occur once control characters are out.
std::string EscapedValue(std::string_view text) {
    std::string escaped;
    for (char c : text) {
        if (c == '\\') escaped += '\\';
        escaped += c;
    }
    return escaped;
}

// One quoted argument of Exec: the quoting rule escapes '"', '`', '$' and '\' inside the quotes,
// '%' is doubled for the field codes, and the string rule then doubles every backslash.
std::string QuotedExecArgument(std::string_view argument) {
    std::string quoted = "\"";
    for (char c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        if (c == '%') quoted += '%';
        quoted += c;
    }
    // The string rule must come last, since it also doubles the backslashes added above: "$" ends
    // up behind two backslashes, and one backslash becomes four.
    return EscapedValue(quoted + "\"");
}

std::string_view TrimmedLine(std::string_view line) {
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r')) line.remove_suffix(1);
    return line;
}

// The value between the quotes, with the shell escapes the file may carry taken off.
std::optional<std::string> QuotedValue(std::string_view value) {
    if (value.size() < 2 || value.front() != '"' || value.back() != '"') return std::nullopt;
    value = value.substr(1, value.size() - 2);
    std::string unquoted;
    for (size_t i = 0; i < value.size(); ++i) {
        // A backslash gives way to the character after it, while one at the very end has nothing
        // to escape and is kept.
        if (value[i] == '\\' && i + 1 < value.size()) ++i;
        unquoted += value[i];
    }
    return unquoted;
}

std::optional<std::filesystem::path> ResolvedDesktopValue(const std::string& value, const std::filesystem::path& home) {
    if (value.compare(0, kHomeVariable.size(), kHomeVariable) == 0) {
        const std::string rest = value.substr(kHomeVariable.size());
        if (rest.empty()) return home;
        // The variable name must end here: "$HOMER/x" leaves "R/x" and is refused.
        if (rest.front() != '/') return std::nullopt;
        // The separator is dropped because joining an absolute path would discard home:
        // "$HOME/Desktop" joins "Desktop".
        return home / rest.substr(1);
    }
    if (value.empty() || value.front() != '/') return std::nullopt;
    return std::filesystem::path(value);
}

std::filesystem::path UserConfigHome() {
    // An empty or relative value is ignored; a relative one would change meaning with the working
    // directory.
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config == '/') return config;
    return UserHomeFolder() / ".config";
}

bool IsFolder(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::is_directory(path, error);
}

}  // namespace

bool IsPlainFileName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    return name.find_first_of("/\\") == std::string_view::npos && !HoldsControlCharacter(name);
}

std::string DesktopEntryText(const DesktopEntry& entry) {
    for (std::string_view value : {std::string_view(entry.name), std::string_view(entry.target),
                                   std::string_view(entry.folder), std::string_view(entry.icon)})
        if (HoldsControlCharacter(value)) return {};
    std::string text = "[Desktop Entry]\nType=Application\n";
    text += "Name=" + EscapedValue(entry.name) + "\n";
    text += "Exec=" + QuotedExecArgument(entry.target) + "\n";
    text += "Path=" + EscapedValue(entry.folder) + "\n";
    if (!entry.icon.empty()) text += "Icon=" + EscapedValue(entry.icon) + "\n";
    text += "Terminal=false\n";
    return text;
}

std::filesystem::path ApplicationsFolder() { return UserDataHome() / "applications"; }

std::optional<std::filesystem::path> DesktopFolderFromUserDirs(std::string_view text,
                                                               const std::filesystem::path& home) {
    while (!text.empty()) {
        const size_t end = text.find('\n');
        const std::string_view line = TrimmedLine(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.compare(0, kDesktopKey.size(), kDesktopKey) != 0) continue;
        std::string_view rest = TrimmedLine(line.substr(kDesktopKey.size()));
        // A longer key that merely begins with this one, or a line without "=", is skipped here
        // and the search goes on.
        if (rest.empty() || rest.front() != '=') continue;
        const std::optional<std::string> value = QuotedValue(TrimmedLine(rest.substr(1)));
        // The first line that assigns the key decides; when its value is not quoted, later lines
        // are not tried.
        if (!value) return std::nullopt;
        return ResolvedDesktopValue(*value, home);
    }
    return std::nullopt;
}

std::optional<std::filesystem::path> DesktopFolder() {
    const std::filesystem::path home = UserHomeFolder();
    const win::detail::FileRead dirs = win::detail::ReadWholeFile(UserConfigHome() / "user-dirs.dirs");
    if (dirs.status == win::detail::FileRead::Status::Read) {
        // A named folder that does not exist is not returned, and the search falls through to
        // "Desktop" below home.
        if (auto named = DesktopFolderFromUserDirs(dirs.bytes, home); named && IsFolder(*named)) return named;
    }
    if (IsFolder(home / "Desktop")) return home / "Desktop";
    return std::nullopt;
}

}  // namespace setup
