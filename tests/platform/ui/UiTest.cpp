/*
 * Checks the Windows-style message boxes, modal dialogs and key state that the program gets on top
 * of Qt. While the modal script runs, boxes and dialogs take answers from its queue and are
 * recorded instead of waiting for an operator; a PromptDeferral in scope takes the boxes first.
 * The key tests feed one shared tracker, by direct calls or through Qt events, and read it back
 * with GetKeyState and GetAsyncKeyState. Since script and tracker are single instances, tests
 * start or reset them before relying on their state.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QTest>
#include <QTimer>

#include <cstdint>

#include "platform/ui/KeyState.h"
#include "platform/ui/ModalRunner.h"

namespace {

// QApplication keeps references to argc and argv, so these must live as long as it does. The
// object is created on the first call and shared by the later ones.
QApplication& App() {
    static int argc = 1;
    static char name[] = "test";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

class Script : public testing::Test {
protected:
    // The application must exist before a test creates a widget. Starting the script here and
    // stopping it in TearDown keeps scripted answers away from the tests outside this fixture, one
    // of which needs a real box.
    void SetUp() override {
        App();
        ui::ModalScript::Instance().Start();
    }
    void TearDown() override { ui::ModalScript::Instance().Stop(); }
    ui::ModalScript& script = ui::ModalScript::Instance();
};

TEST_F(Script, MessageBoxesTakeQueuedAnswersAndAreRecorded) {
    script.Answer(IDNO);
    EXPECT_EQ(MessageBox(nullptr, "Save changes to file ?", "Orvane", MB_YESNOCANCEL | MB_ICONASTERISK), IDNO);
    // The one queued answer is used up, so this box gets IDCANCEL although it offers only OK. Its
    // record has answered false, which tells an unexpected box from a scripted one.
    EXPECT_EQ(MessageBox(nullptr, "Unexpected", "Orvane", MB_OK), IDCANCEL);
    ASSERT_EQ(script.Asked().size(), 2u);
    EXPECT_EQ(script.Asked()[0].text, "Save changes to file ?");
    EXPECT_EQ(script.Asked()[0].type, MB_YESNOCANCEL | MB_ICONASTERISK);
    EXPECT_TRUE(script.Asked()[0].answered);
    EXPECT_FALSE(script.Asked()[1].answered);
}

TEST(MessageBoxShown, MarkupInTheTextIsShownAsItStands) {
    App();
    // Starts as the wrong format, so the PlainText check below can pass only if the poll has seen
    // the box.
    Qt::TextFormat format = Qt::RichText;
    QString shown;
    QTimer poll;
    // MessageBox does not return until the box closes, so the timer has to work from inside the
    // box's own event loop. It reads the box first and then clicks OK, which lets the call return
    // IDOK.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(widget);
            if (!box || !box->isVisible()) continue;
            format = box->textFormat();
            shown = box->text();
            box->button(QMessageBox::Ok)->click();
        }
    });
    poll.start(10);
    EXPECT_EQ(MessageBox(nullptr, "(<b>x</b>)font not found", "Orvane", MB_OK | MB_ICONINFORMATION), IDOK);
    EXPECT_EQ(format, Qt::PlainText);
    EXPECT_EQ(shown, "(<b>x</b>)font not found");
}

TEST_F(Script, DeferredPromptsAreKeptAndAnswerTheirFirstButton) {
    {
        ui::PromptDeferral outer;
        EXPECT_EQ(MessageBox(nullptr, "Too big, read on?", "Orvane", MB_YESNO | MB_ICONQUESTION), IDYES);
        {
            // Deferrals nest. Only the innermost collects, and its prompts are not handed to the
            // outer one when it ends: outer finishes with two prompts, the first and the last,
            // without "Retry?".
            ui::PromptDeferral inner;
            EXPECT_EQ(MessageBox(nullptr, "Retry?", "Orvane", MB_RETRYCANCEL), IDRETRY);
            EXPECT_EQ(inner.prompts.size(), 1u);
        }
        EXPECT_EQ(MessageBox(nullptr, "Note", "Orvane", MB_OK), IDOK);
        ASSERT_EQ(outer.prompts.size(), 2u);
        EXPECT_EQ(outer.prompts[0].text, "Too big, read on?");
        EXPECT_EQ(outer.prompts[0].type, MB_YESNO | MB_ICONQUESTION);
        EXPECT_EQ(ui::PromptDeferral::Active(), &outer);
    }
    EXPECT_EQ(ui::PromptDeferral::Active(), nullptr);
    // Deferred boxes bypass the script altogether, so nothing is recorded as asked.
    EXPECT_TRUE(script.Asked().empty());
}

// The count of messages put to the operator: a scripted box counts, a deferred one only once it is
// shown, a dialog never.
TEST_F(Script, OnlyMessagesPutToTheOperatorAreCounted) {
    // The count carries over from earlier tests, so only the difference from this value means
    // anything.
    const std::uint64_t before = ui::MessagesShown();
    {
        ui::PromptDeferral deferral;
        MessageBox(nullptr, "Held back", "Orvane", MB_OK);
    }
    EXPECT_EQ(ui::MessagesShown(), before);
    QDialog dialog;
    ui::RunModal(dialog);
    EXPECT_EQ(ui::MessagesShown(), before);
    MessageBox(nullptr, "Shown", "Orvane", MB_OK);
    EXPECT_EQ(ui::MessagesShown(), before + 1);
}

TEST_F(Script, DialogsAreFilledByTheAnswerBeforeTheyClose) {
    QDialog dialog;
    dialog.setWindowTitle("Move");
    auto* edit = new QLineEdit(&dialog);
    edit->setObjectName("distance");
    // The callback gets the dialog while it is still open and finds the field by its object name.
    // The dialog's window title is what the script records as the text.
    script.Answer(IDOK, [](QDialog& d) { d.findChild<QLineEdit*>("distance")->setText("12.5"); });
    EXPECT_EQ(ui::RunModal(dialog), IDOK);
    EXPECT_EQ(edit->text(), "12.5");
    EXPECT_EQ(script.Asked().back().text, "Move");
    EXPECT_EQ(script.Pending(), 0u);
}

TEST(KeyState, TracksDownAndToggleStateFromEventsAndTests) {
    App();
    auto& tracker = ui::KeyStateTracker::Instance();
    tracker.Reset();
    // After the reset the toggle bit is clear, so one press sets both bit 0x8000 (down) and bit 1
    // (toggled). The release clears only the down bit.
    tracker.Press(VK_SHIFT);
    EXPECT_TRUE(GetKeyState(VK_SHIFT) & 0x8000);
    EXPECT_EQ(GetKeyState(VK_SHIFT) & 1, 1);
    tracker.Release(VK_SHIFT);
    EXPECT_FALSE(GetKeyState(VK_SHIFT) & 0x8000);
    EXPECT_EQ(GetAsyncKeyState(VK_SHIFT), 0);

    // From here the tracker learns of keys from events sent through the application, whichever
    // widget they are meant for.
    tracker.Install(&App());
    QWidget target;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
    QCoreApplication::sendEvent(&target, &press);
    EXPECT_TRUE(GetAsyncKeyState(VK_CONTROL) & 0x8000);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier);
    QCoreApplication::sendEvent(&target, &release);
    EXPECT_FALSE(GetAsyncKeyState(VK_CONTROL) & 0x8000);
    // 999 lies beyond the 256 virtual key codes and reads as neither down nor toggled.
    EXPECT_EQ(GetKeyState(999), 0);
}

// Ctrl+J opens a modal dialog; the operator lets go of Ctrl while it blocks the main window,
// whose key events the toolkit then drops. Once the dialog is gone, by a key of its own or
// without any input, Ctrl reads up: a tool that squares a drag while Ctrl is held drew squares.
TEST(KeyState, ACtrlReleasedWhileAShortcutsDialogBlocksReadsUpAfterIt) {
    App();
    auto& tracker = ui::KeyStateTracker::Instance();
    tracker.Install(&App());
    enum class Close { ByEscape, WithoutInput };
    for (Close close : {Close::ByEscape, Close::WithoutInput}) {
        tracker.Reset();
        QWidget main;
        main.resize(200, 100);
        main.show();
        QApplication::setActiveWindow(&main);
        // A window shortcut fires only in the active window, so the key press has to wait for
        // activation.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
        bool shown = false;
        QShortcut shortcut(QKeySequence(Qt::CTRL | Qt::Key_J), &main);
        QObject::connect(&shortcut, &QShortcut::activated, &main, [&] {
            QDialog dialog(&main);
            // exec() below blocks, so this is queued beforehand and runs once the dialog's event
            // loop turns. With the dialog as context, it is dropped if the dialog goes first.
            QTimer::singleShot(0, &dialog, [&] {
                shown = true;
                EXPECT_TRUE(GetAsyncKeyState(VK_CONTROL) & 0x8000);
                QTest::keyRelease(main.windowHandle(), Qt::Key_Control, Qt::NoModifier);
                if (close == Close::ByEscape)
                    QTest::keyClick(&dialog, Qt::Key_Escape);
                else
                    dialog.reject();
            });
            dialog.exec();
        });
        // Ctrl goes down, then J, which opens the dialog.
        QTest::keyPress(main.windowHandle(), Qt::Key_J, Qt::ControlModifier);
        // The key press returns only after the handler and its dialog have finished. This check
        // proves that the shortcut fired; without it the reads below could pass with no dialog
        // opened.
        ASSERT_TRUE(shown);
        EXPECT_EQ(GetAsyncKeyState(VK_CONTROL), 0) << (close == Close::ByEscape ? "closed by Esc" : "closed by code");
        EXPECT_FALSE(GetKeyState(VK_CONTROL) & 0x8000);
    }
}

TEST(KeyState, QtKeysAndVirtualKeysMapBothWays) {
    const std::pair<int, int> pairs[] = {{Qt::Key_A, 'A'},
                                         {Qt::Key_7, '7'},
                                         {Qt::Key_F11, VK_F11},
                                         {Qt::Key_Escape, VK_ESCAPE},
                                         {Qt::Key_Delete, VK_DELETE},
                                         {Qt::Key_Up, VK_UP},
                                         {Qt::Key_Comma, VK_OEM_COMMA},
                                         {Qt::Key_Period, VK_OEM_PERIOD}};
    // Each pair is checked in both directions, so a key that two codes share on one side would
    // fail here if the way back chose the other.
    for (auto [qt, vk] : pairs) {
        EXPECT_EQ(ui::VirtualKeyFromQtKey(qt), vk);
        EXPECT_EQ(ui::QtKeyFromVirtualKey(vk), qt);
    }
    EXPECT_EQ(ui::VirtualKeyFromQtKey(Qt::Key_unknown), 0);
    EXPECT_EQ(ui::VirtualKeyFromQtButton(Qt::RightButton), VK_RBUTTON);
}

}  // namespace
