// setup: installs the suite from its media folder (the folder that holds this program).
//
//   setup [--media DIR] [--answers N,N,...]
//
// --media DIR takes another media folder; --answers runs without a person (see CSetupApp.h).
#include <QApplication>

#include <clocale>
#include <cstdio>

#include "setup/CSetupApp.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    // Qt has just set every category from the user's locale; numbers in files and rows keep the dot.
    std::setlocale(LC_NUMERIC, "C");
    const auto options = setup::ParseSetupOptions(QApplication::arguments());
    if (!options) {
        std::fprintf(stderr, "usage: setup [--media DIR] [--answers N,N,...]\n");
        return 2;
    }
    return setup::CSetupApp(*options).Run();
}
