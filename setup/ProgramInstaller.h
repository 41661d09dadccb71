#pragma once
// The stand-alone program edition: its host step puts a launcher of the main program into the
// user's applications menu and onto the desktop.
#include "setup/SetupInstaller.h"

namespace setup {

class ProgramInstaller : public SetupInstaller {
public:
    // The launcher; on failure message 129 (empty caption) and 0.
    int InstallHostPart() override;
    // 1 when the launchers were written, else 0. The program ("ExecuteFileName") and the
    // launcher's name ("ShortCutTip") must be plain file names: a name with path parts could aim
    // the launcher, or its file, outside their folders.
    int CreateDesktopShortcut();
};

}  // namespace setup
