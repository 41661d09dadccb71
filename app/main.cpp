// The main program: the application object's start, the message loop, and its end.
#include <clocale>

#include "app/TarvelApp.h"
#include "app/shell/program/GuardedApplication.h"
#include "app/shell/program/ProgramSettings.h"
#include "platform/win/DataFolder.h"

int main(int argc, char* argv[]) {
    orvane::GuardedApplication application(argc, argv);
    // Qt has just set every category from the user's locale; numbers in files and rows keep the dot.
    std::setlocale(LC_NUMERIC, "C");
    // A fresh data folder gets the settings of an installation, not only the code's defaults.
    orvane::SeedSettingsFromDefaults(win::ProgramFolder());
    orvane::CTarvelApp theApp;
    if (!theApp.InitInstance()) return theApp.ExitInstance();
    application.exec();
    return theApp.ExitInstance();
}
