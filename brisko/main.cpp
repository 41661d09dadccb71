// The raster engraving utility: its one window, until it closes.
#include <QApplication>

#include <clocale>

#include "brisko/BriskoWindow.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    // Qt has just set every category from the user's locale; numbers in files and rows keep the dot.
    std::setlocale(LC_NUMERIC, "C");
    brisko::BriskoWindow window;
    window.show();
    return application.exec();
}
