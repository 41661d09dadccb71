/*
 * Opens the help document and tells the operator when that fails. ShowHelp relies on OpenHelp,
 * which checks the file and passes it to the opener kept in Opener() or, when that is empty, to
 * the desktop. Both take the path from HelpFilePath, so the message names the place that was
 * tried.
 */
#include "app/shell/program/ProgramHelp.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

#include <system_error>

#include "app/shell/program/ProgramResources.h"
#include "platform/ui/ModalRunner.h"
#include "platform/win/DataFolder.h"

namespace shell {}

namespace orvane {

using namespace ::shell;

namespace {

constexpr int kMessageCaption = 174;
constexpr int kHelpNotShownText = 61740;

DocumentOpener& Opener() {
    static DocumentOpener opener;
    return opener;
}

}  // namespace

std::filesystem::path HelpFilePath() { return win::DataFolder() / "Help.chm"; }

bool OpenHelp() {
    const std::filesystem::path path = HelpFilePath();
    // The desktop would take a missing file without a word: there is nothing to hand it.
    std::error_code error;
    // This overload reports through the error code instead of throwing, so a path that cannot be
    // queried counts as missing.
    if (!std::filesystem::is_regular_file(path, error)) return false;
    if (const DocumentOpener& opener = Opener()) return opener(path);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path.string())));
}

void ShowHelp(QWidget* owner) {
    if (OpenHelp()) return;
    const QString text =
        QString::fromStdString(ProgramText(kHelpNotShownText)).arg(QString::fromStdString(HelpFilePath().string()));
    MessageBox(owner, text, QString::fromStdString(ProgramText(kMessageCaption)), MB_OK | MB_ICONINFORMATION);
}

void SetDocumentOpener(DocumentOpener opener) { Opener() = std::move(opener); }

}  // namespace orvane
