#include "shell/settings/MessagePump.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>

#include "tests/app/shell/support/ShellTestSupport.h"

namespace shell {
namespace {

const auto* const kApplication = testing::AddGlobalTestEnvironment(new shell_test::QtApplicationEnvironment);

// Counts the events of one type that reach the application object, and keeps them from it.
class EventCounter : public QObject {
public:
    explicit EventCounter(QEvent::Type type) : type_(type) { QCoreApplication::instance()->installEventFilter(this); }
    ~EventCounter() override { QCoreApplication::instance()->removeEventFilter(this); }
    int count() const { return count_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != QCoreApplication::instance() || event->type() != type_) return false;
        ++count_;
        return true;
    }

private:
    QEvent::Type type_;
    int count_ = 0;
};

TEST(MessagePumpTest, DispatchesWaitingEvents) {
    const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    EventCounter counter(type);
    QCoreApplication::postEvent(QCoreApplication::instance(), new QEvent(type));
    QCoreApplication::postEvent(QCoreApplication::instance(), new QEvent(type));
    EXPECT_EQ(PumpWaitingMessages(), 1);
    EXPECT_EQ(counter.count(), 2);
    EXPECT_EQ(PumpWaitingMessages(), 1);
    EXPECT_EQ(counter.count(), 2);
}

TEST(MessagePumpTest, QuitRequestIsReportedAndLeftForTheMainLoop) {
    QCoreApplication::postEvent(QCoreApplication::instance(), new QEvent(QEvent::Quit));
    EXPECT_EQ(PumpWaitingMessages(), 0);

    // The request waits in the queue: the main loop (here, delivering the queue) still meets it.
    EventCounter quits(QEvent::Quit);
    QCoreApplication::sendPostedEvents(QCoreApplication::instance(), QEvent::Quit);
    EXPECT_EQ(quits.count(), 1);
}

}  // namespace
}  // namespace shell
