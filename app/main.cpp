// The main program: the application object's start, the message loop, and its end.
#include <QApplication>

#include "app/TarvelApp.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    shell::CTarvelApp theApp;
    if (!theApp.InitInstance()) return theApp.ExitInstance();
    application.exec();
    return theApp.ExitInstance();
}
