/*
 * Keeps a pointer to the current session and turns text numbers into message boxes. The box
 * functions go through LoadText, which reaches the localiser by way of that session, so a session
 * must exist before a text is asked for.
 */
#include "setup/SetupSession.h"

#include "platform/ui/ModalRunner.h"
#include "setup/SetupSettings.h"

namespace setup {
namespace {

SetupSession* currentSession = nullptr;

}  // namespace

SetupSession::SetupSession(const std::filesystem::path& mediaFolder) {
    // Set before the manager is built, because the settings handed to it take their folder from
    // here.
    SetMediaFolder(mediaFolder);
    localiser_ = std::make_unique<SetupResourceManager>(SetupSettings(), SetupResources());
    localiser_->Init("Setup");
    currentSession = this;
}

SetupSession::~SetupSession() {
    localiser_->Release();
    localiser_.reset();
    // A session made later has taken the pointer over already, and must keep it.
    if (currentSession == this) currentSession = nullptr;
    SetMediaFolder({});
}

SetupSession& SetupSession::Current() { return *currentSession; }

QString LoadText(int number) {
    return QString::fromStdString(SetupSession::Current().Localiser().LoadResourceString(number));
}

int ShowMessage(int text, int caption, unsigned type, const std::string& detail) {
    QString message = LoadText(text);
    if (!detail.empty()) message += QStringLiteral("\n") + QString::fromStdString(detail);
    return MessageBox(nullptr, message, LoadText(caption), type);
}

int ShowWarning(int text, int caption, const std::string& detail) {
    return ShowMessage(text, caption, MB_OK | MB_ICONWARNING, detail);
}

bool AskYesNo(int text) { return ShowMessage(text, kInformationCaption, MB_YESNO | MB_ICONINFORMATION) == IDYES; }

}  // namespace setup
