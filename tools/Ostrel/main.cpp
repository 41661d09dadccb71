// The version check and auto-match tool: its dialog, until it closes.
#include <QApplication>

#include <clocale>

#include "platform/ui/ModalRunner.h"
#include "tools/Ostrel/COstrelDlg.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    // Qt has just set every category from the user's locale; numbers in files and rows keep the dot.
    std::setlocale(LC_NUMERIC, "C");
    ostrel::COstrelDlg dialog;
    return ui::RunModal(dialog) == QDialog::Accepted ? 0 : 1;
}
