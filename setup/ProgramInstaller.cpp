#include "setup/ProgramInstaller.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/win/AtomicFile.h"
#include "setup/ChildProcess.h"
#include "setup/DesktopEntry.h"
#include "setup/SetupSession.h"
#include "setup/SetupSettings.h"

namespace setup {
namespace {

namespace fs = std::filesystem;

constexpr const char* kDefaultProgram = "Orvane";
constexpr const char* kDefaultLauncherName = "Telmaro50";
constexpr const char* kIconFile = "title.ico";
// The icon's copies: "title", six characters that make the name unique, ".ico".
constexpr std::string_view kIconCopyPattern = "titleXXXXXX.ico";
constexpr int kIconCopySuffixLength = 4;
// A menu refresh reads the launcher folders only; it never takes long unless something hangs.
constexpr std::chrono::seconds kMenuRefreshBound{60};
// Desktops start only launchers on the desktop that are marked executable.
constexpr mode_t kDesktopLauncherMode = 0755;

bool WriteLauncher(const fs::path& folder, const std::string& fileName, const std::string& text,
                   std::optional<mode_t> mode) {
    std::error_code error;
    fs::create_directories(folder, error);
    const fs::path file = folder / fileName;
    if (!win::ReplaceFileAtomically(file, text)) return false;
    return !mode || ::chmod(file.c_str(), *mode) == 0;
}

// A copy of the folder's "title.ico" under a name of its own that no file had, made anew on each
// run, so that a desktop that keeps icons by file name shows the icon of this install; nothing
// when the folder has no icon or the copy cannot be made.
std::optional<std::string> CopyOfIcon(const std::string& folder) {
    const std::string icon = folder + "/" + kIconFile;
    std::error_code error;
    if (!fs::is_regular_file(icon, error)) return std::nullopt;
    std::string copy = folder + "/" + std::string(kIconCopyPattern);
    // The name is taken by creating the file, so no other run can take it meanwhile.
    const int made = ::mkstemps(copy.data(), kIconCopySuffixLength);
    if (made < 0) return std::nullopt;
    ::close(made);
    if (fs::copy_file(icon, copy, fs::copy_options::overwrite_existing, error)) return copy;
    fs::remove(copy, error);
    return std::nullopt;
}

// The program of that name on the search path; nothing when none is there.
std::optional<std::string> FindOnSearchPath(std::string_view program) {
    const char* path = std::getenv("PATH");
    std::string_view folders = path ? path : "";
    while (!folders.empty()) {
        const size_t colon = folders.find(':');
        const std::string_view folder = folders.substr(0, colon);
        folders = colon == std::string_view::npos ? std::string_view() : folders.substr(colon + 1);
        if (folder.empty()) continue;
        const std::string candidate = std::string(folder) + "/" + std::string(program);
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return std::nullopt;
}

// Desktops read their menus from a database of the launcher folders; the tools that renew it
// run where the desktop offers them, and nothing is said where it does not.
void RefreshMenuDatabase(const fs::path& applications) {
    const std::vector<std::vector<std::string>> refreshes{{"update-desktop-database", applications.string()},
                                                          {"xdg-desktop-menu", "forceupdate"}};
    for (std::vector<std::string> refresh : refreshes) {
        const std::optional<std::string> program = FindOnSearchPath(refresh.front());
        if (!program) continue;
        refresh.front() = *program;
        RunProgramAndWait(refresh, kMenuRefreshBound);
    }
}

}  // namespace

int ProgramInstaller::InstallHostPart() {
    if (CreateDesktopShortcut()) return 1;
    // A launcher half written would start an install that failed.
    UndoHostPart();
    ShowWarning(kShortcutFailedMessage, kEmptyCaption);
    return 0;
}

void ProgramInstaller::UndoHostPart() {
    for (auto file = written_.rbegin(); file != written_.rend(); ++file) {
        std::error_code ignored;
        if (file->before)
            win::ReplaceFileAtomically(file->path, *file->before);
        else
            fs::remove(file->path, ignored);
    }
    written_.clear();
}

void ProgramInstaller::NoteWrite(const std::string& path) {
    const win::detail::FileRead before = win::detail::ReadWholeFile(path);
    if (before.status == win::detail::FileRead::Status::Read)
        written_.push_back({path, before.bytes});
    else
        written_.push_back({path, std::nullopt});
}

int ProgramInstaller::CreateDesktopShortcut() {
    const std::string program = TrimBlanks(ReadSetupString("SetUp", "ExecuteFileName", kDefaultProgram));
    const std::string name = TrimBlanks(ReadSetupString("SetUp", "ShortCutTip", kDefaultLauncherName));
    if (!IsPlainFileName(program) || !IsPlainFileName(name)) return 0;
    std::string folder = m_installPath;
    if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    DesktopEntry entry{name, folder + "/" + program, folder, {}};
    const std::string fileName = name + ".desktop";
    if (DesktopEntryText(entry).empty()) return 0;
    if (const std::optional<std::string> icon = CopyOfIcon(folder)) {
        entry.icon = *icon;
        written_.push_back({*icon, std::nullopt});
    }
    const std::string text = DesktopEntryText(entry);
    if (text.empty()) return 0;
    const fs::path applications = ApplicationsFolder();
    NoteWrite((applications / fileName).string());
    if (!WriteLauncher(applications, fileName, text, std::nullopt)) return 0;
    if (const std::optional<fs::path> desktop = DesktopFolder()) {
        NoteWrite((*desktop / fileName).string());
        if (!WriteLauncher(*desktop, fileName, text, kDesktopLauncherMode)) return 0;
    }
    RefreshMenuDatabase(applications);
    return 1;
}

}  // namespace setup
