// The system-parameter loader: its main window over the data folder, until it closes.
#include <QApplication>

#include "platform/win/DataFolder.h"
#include "tools/Pellow/CSysParamDlg.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    pellow::CSysParamDlg window(win::DataFolder());
    window.show();
    window.StartUp();
    const int result = application.exec();
    window.SaveOnExit();
    return result;
}
