#pragma once
// The installer program: one pass through the main dialog.
#include <QStringList>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace setup {

struct SetupOptions {
    // Empty: the folder of the installer's program file.
    std::filesystem::path mediaFolder;
    // An unattended run: each prompt in turn takes the next answer (see CSetupApp::Run).
    std::optional<std::vector<int>> answers;
};

// --media DIR and --answers N,N,...; nothing when the arguments are not understood.
std::optional<SetupOptions> ParseSetupOptions(const QStringList& arguments);

class CSetupApp {
public:
    explicit CSetupApp(SetupOptions options) : options_(std::move(options)) {}

    // Runs the main dialog once; the program's exit code (0). In an unattended run a message box
    // takes its answer (1 OK, 6 Yes, 7 No) and a dialog has the button of that control number
    // pressed (1 "Setup" of the main dialog); every prompt is then written to standard output,
    // one line each: caption, text and answer, separated by tabs, line breaks as "\n".
    int Run();

private:
    SetupOptions options_;
};

}  // namespace setup
