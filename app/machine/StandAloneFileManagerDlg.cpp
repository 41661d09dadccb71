#include "app/machine/StandAloneFileManagerDlg.h"

#include <QApplication>

#include "app/shell/program/ProgramResources.h"
#include "platform/ui/ModalRunner.h"

namespace machine {

CStandAloneFileManagerDlg::CStandAloneFileManagerDlg(QWidget* parent)
    : TemplateDialog(shell::OrvaneResources(), IDD, parent) {
    setWindowTitle(QStringLiteral("Stand-alone file manager"));
}

int ShowStandAloneFileManager(int flag) {
    if (flag != 1) return 0;
    CStandAloneFileManagerDlg dialog(QApplication::activeWindow());
    // Until the program's resources carry the template, the dialog shows without controls.
    dialog.Create();
    return ui::RunModal(dialog);
}

}  // namespace machine
