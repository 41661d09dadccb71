// The version check and auto-match tool: its dialog, until it closes.
#include <QApplication>

#include "platform/ui/ModalRunner.h"
#include "tools/Ostrel/COstrelDlg.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    ostrel::COstrelDlg dialog;
    return ui::RunModal(dialog) == QDialog::Accepted ? 0 : 1;
}
