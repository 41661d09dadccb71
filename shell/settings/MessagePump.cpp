#include "shell/settings/MessagePump.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

namespace shell {

namespace {

// Holds back the application's quit event while the pump dispatches, so that the event is not
// consumed inside a long operation; the pump puts it back afterwards.
class QuitCatcher : public QObject {
public:
    bool quitMet() const { return quitMet_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == QCoreApplication::instance() && event->type() == QEvent::Quit) {
            quitMet_ = true;
            return true;
        }
        return false;
    }

private:
    bool quitMet_ = false;
};

}  // namespace

int PumpWaitingMessages() {
    QCoreApplication* application = QCoreApplication::instance();
    if (!application) return 1;
    QuitCatcher catcher;
    application->installEventFilter(&catcher);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    application->removeEventFilter(&catcher);
    if (!catcher.quitMet()) return 1;
    QCoreApplication::postEvent(application, new QEvent(QEvent::Quit));
    return 0;
}

}  // namespace shell
