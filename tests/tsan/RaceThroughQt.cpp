// A race of ours that Qt's event loop calls into: one side of it runs in a slot that Qt delivers,
// the other in a thread of our own. ThreadSanitizer must report it under the tree's suppressions,
// which leave out only races inside Qt; a suppression that matched any Qt frame on a stack would
// hide it.
#include <QCoreApplication>
#include <QTimer>
#include <thread>

namespace {
int g_counter = 0;
}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::thread other([] {
        for (int i = 0; i < 1000; ++i) g_counter = g_counter + 1;
    });
    QTimer::singleShot(0, &app, [&app] {
        for (int i = 0; i < 1000; ++i) g_counter = g_counter + 2;
        app.quit();
    });
    app.exec();
    other.join();
    return 0;
}
