#include "app/shell/program/ProgramHelp.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

#include "platform/win/DataFolder.h"

namespace shell {

namespace {

DocumentOpener& Opener() {
    static DocumentOpener opener;
    return opener;
}

}  // namespace

std::filesystem::path HelpFilePath() { return win::DataFolder() / "Help.chm"; }

bool OpenHelp() {
    const std::filesystem::path path = HelpFilePath();
    if (const DocumentOpener& opener = Opener()) return opener(path);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path.string())));
}

void SetDocumentOpener(DocumentOpener opener) { Opener() = std::move(opener); }

}  // namespace shell
