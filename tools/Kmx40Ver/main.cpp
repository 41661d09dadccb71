// The controller version and test tool: its window, until it closes.
#include <QApplication>

#include <clocale>

#include "tools/Kmx40Ver/CVersionTestDlg.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    // Qt has just set every category from the user's locale; numbers in files and rows keep the dot.
    std::setlocale(LC_NUMERIC, "C");
    kmx40ver::CVersionTestDlg window;
    window.show();
    window.StartUp();
    return application.exec();
}
