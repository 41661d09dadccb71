// The system-parameter loader: its main window over the data folder, until it closes.
#include <QApplication>

#include <clocale>

#include "platform/win/DataFolder.h"
#include "tools/Pellow/CSysParamDlg.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    // Qt has just set every category from the user's locale; numbers in files and rows keep the dot.
    std::setlocale(LC_NUMERIC, "C");
    pellow::CSysParamDlg window(win::DataFolder());
    window.show();
    window.StartUp();
    const int result = application.exec();
    window.SaveOnExit();
    return result;
}
