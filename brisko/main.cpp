// The raster engraving utility: its one window, until it closes.
#include <QApplication>

#include "brisko/BriskoWindow.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    brisko::BriskoWindow window;
    window.show();
    return application.exec();
}
