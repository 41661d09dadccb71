#pragma once
// One run of the installer: its media folder and its localisation manager (module word "Setup",
// language.ini and the create-default flag from the media folder), and the message boxes that
// every step shows through it. Exactly one session lives while installer code runs; the program
// makes it at start and tests make one per case.
#include <QString>

#include <filesystem>
#include <memory>
#include <string>

#include "shell/localisation/ResourceManager.h"

namespace setup {

// The installer's string and template numbers.
enum SetupText : int {
    kAboutMenuText = 101,
    kReplaceSettingsQuestion = 103,
    kInformationCaption = 104,
    kChoosePathMessage = 105,
    kInstallAcadMessage = 106,
    kNoSetupFilesMessage = 107,
    kAcadVersionMessage = 108,
    // No text has this number: the boxes that take it as their caption show an empty one.
    kEmptyCaption = 109,
    kInstallCorelMessage = 110,
    kCorelVersionMessage = 112,
    kCopyFailedMessage = 113,
    kDriverCopyFailedMessage = 114,
    kRegisterFailedMessage = 118,
    kSucceededMessage = 123,
    kFailedMessage = 124,
    kShortcutFailedMessage = 129,
    kAcadInfoFailedMessage = 130,
    kCorelInfoFailedMessage = 131,
    kRegisteringProgress = 132,
    kCopyingProgress = 133,
    kChineseQuestion = 134,
    kVisionProgress = 138,
    kVisionQuestion = 140,
    kCancelledMessage = 141,
};

// The installer's own localisation manager, with the release step it takes at exit.
class SetupResourceManager : public shell::ResourceManager {
public:
    using shell::ResourceManager::ResourceManager;
    // Nothing is held beyond the object itself; kept for the order of the exit.
    int Release() { return 1; }
};

class SetupSession {
public:
    // mediaFolder: empty for the folder of the installer's program file.
    explicit SetupSession(const std::filesystem::path& mediaFolder = {});
    ~SetupSession();
    SetupSession(const SetupSession&) = delete;
    SetupSession& operator=(const SetupSession&) = delete;

    static SetupSession& Current();
    SetupResourceManager& Localiser() { return *localiser_; }

private:
    std::unique_ptr<SetupResourceManager> localiser_;
};

// The installer's built-in texts and templates.
const shell::ResourceCatalogue& SetupResources();

// A text of the string table through the localisation manager.
QString LoadText(int number);
// A message box without owner; detail (a file name) goes on a second line when not empty.
int ShowMessage(int text, int caption, unsigned type, const std::string& detail = {});
// A warning with an OK button, caption 104 unless given.
int ShowWarning(int text, int caption = kInformationCaption, const std::string& detail = {});
// A Yes/No question with the information icon and caption 104; true for Yes.
bool AskYesNo(int text);

}  // namespace setup
