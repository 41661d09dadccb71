#pragma once
// What the widget tests share: the application object, a data folder per test, the message door
// scripted, and the window messages a control sent, as they arrive.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>
#include <utility>
#include <vector>

#include "platform/ui/ModalRunner.h"
#include "platform/ui/WindowMessages.h"
#include "tests/app/shell/support/ShellTestSupport.h"

namespace widget_test {

// One application object for the whole test program, however many sources include this.
inline testing::Environment* const kApplication =
    testing::AddGlobalTestEnvironment(new shell_test::QtApplicationEnvironment);

// Every prompt is answered from the script (none queued: each records as unanswered).
class WidgetTest : public shell_test::DataFolderTest {
protected:
    void SetUp() override { ui::ModalScript::Instance().Start(); }
    void TearDown() override { ui::ModalScript::Instance().Stop(); }
    const std::vector<ui::AskedPrompt>& Asked() const { return ui::ModalScript::Instance().Asked(); }
};

// Records the messages of a control's `message` signal.
class MessageLog {
public:
    template <class Control>
    explicit MessageLog(Control& control) {
        QObject::connect(&control, &Control::message, [this](quint32 message, quint32 wParam, qint32 lParam) {
            messages_.push_back({message, wParam, lParam});
        });
    }
    const std::vector<ui::WindowMessage>& Messages() const { return messages_; }
    std::vector<ui::WindowMessage> Take() { return std::exchange(messages_, {}); }

private:
    std::vector<ui::WindowMessage> messages_;
};

// Runs what is waiting, windows deleted later included.
inline void ProcessEvents() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

}  // namespace widget_test
