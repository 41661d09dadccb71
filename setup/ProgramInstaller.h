#pragma once
// The stand-alone program edition: its host step puts a launcher of the main program into the
// user's applications menu and onto the desktop.
#include <optional>
#include <string>
#include <vector>

#include "setup/SetupInstaller.h"

namespace setup {

class ProgramInstaller : public SetupInstaller {
public:
    // The launcher; on failure message 129 (empty caption) and 0.
    int InstallHostPart() override;
    // 1 when the launchers were written, else 0. The program ("ExecuteFileName") and the
    // launcher's name ("ShortCutTip") must be plain file names: a name with path parts could aim
    // the launcher, or its file, outside their folders. When "title.ico" lies beside the program,
    // the launchers show a copy of it under a new name ending in ".ico" (one more on each run);
    // once they are written, the desktop's menu database is renewed where its tools are offered.
    int CreateDesktopShortcut();
    // Puts back the launchers this run replaced (or removes the ones it added) and removes the
    // icon's copy, when a later step fails.
    void UndoHostPart() override;

private:
    struct WrittenFile {
        std::string path;
        std::optional<std::string> before;  // the launcher it replaced
    };
    void NoteWrite(const std::string& path);

    std::vector<WrittenFile> written_;
};

}  // namespace setup
