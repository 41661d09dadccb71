#include "setup/ProgramInstaller.h"

#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <system_error>

#include "platform/win/AtomicFile.h"
#include "setup/DesktopEntry.h"
#include "setup/SetupSession.h"
#include "setup/SetupSettings.h"

namespace setup {
namespace {

namespace fs = std::filesystem;

constexpr const char* kDefaultProgram = "Orvane";
constexpr const char* kDefaultLauncherName = "Telmaro50";
constexpr const char* kIconFile = "title.ico";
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

}  // namespace

int ProgramInstaller::InstallHostPart() {
    if (CreateDesktopShortcut()) return 1;
    ShowWarning(kShortcutFailedMessage, kEmptyCaption);
    return 0;
}

int ProgramInstaller::CreateDesktopShortcut() {
    const std::string program = TrimBlanks(ReadSetupString("SetUp", "ExecuteFileName", kDefaultProgram));
    const std::string name = TrimBlanks(ReadSetupString("SetUp", "ShortCutTip", kDefaultLauncherName));
    if (!IsPlainFileName(program) || !IsPlainFileName(name)) return 0;
    std::string folder = m_installPath;
    if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    DesktopEntry entry{name, folder + "/" + program, folder, {}};
    std::error_code error;
    if (fs::is_regular_file(folder + "/" + kIconFile, error)) entry.icon = folder + "/" + kIconFile;
    const std::string text = DesktopEntryText(entry);
    if (text.empty()) return 0;
    const std::string fileName = name + ".desktop";
    if (!WriteLauncher(ApplicationsFolder(), fileName, text, std::nullopt)) return 0;
    if (const std::optional<fs::path> desktop = DesktopFolder())
        if (!WriteLauncher(*desktop, fileName, text, kDesktopLauncherMode)) return 0;
    return 1;
}

}  // namespace setup
