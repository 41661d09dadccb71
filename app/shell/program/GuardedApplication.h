#pragma once
// The program's application object: the last guard of the event loop. Every handler of a menu,
// key, button or timer should report its own failures (GuardSlot); one that a handler lets
// escape reaches the operator here, in the same message box, and the program goes on instead of
// ending on an uncaught exception.
#include <QApplication>

namespace orvane {

class GuardedApplication : public QApplication {
public:
    GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

    bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace orvane
