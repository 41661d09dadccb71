// The controller version and test tool: its window, until it closes.
#include <QApplication>

#include "tools/Kmx40Ver/CVersionTestDlg.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    kmx40ver::CVersionTestDlg window;
    window.show();
    window.StartUp();
    return application.exec();
}
