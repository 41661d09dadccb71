#pragma once
// Text drawing needs Qt's font database, which needs a QGuiApplication. Tests call this before
// drawing text; it makes one application for the whole test process (on the offscreen platform
// the test runner sets) unless one exists already.
#include <QGuiApplication>

namespace gdi_test {

inline void EnsureGuiApplication() {
    if (QGuiApplication::instance() != nullptr) return;
    static int argc = 1;
    static char name[] = "orvane-test";
    static char* argv[] = {name, nullptr};
    static QGuiApplication application(argc, argv);
}

}  // namespace gdi_test
