// The main window as a person meets it, on the offscreen platform: pictures, names and prompts on
// the buttons, commands this build lacks greyed, and where the window first opens.
#include <QAction>
#include <QGuiApplication>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>

#include "app/shell/frame/FrameToolbars.h"
#include "shell/localisation/ControlNumbers.h"
#include "tests/app/shell/view/ViewTestSupport.h"

namespace {

using namespace view_test;

constexpr const char* kUnavailable = "not available in this build";

std::vector<QAction*> Buttons(const orvane::CMainFrame& frame) {
    std::vector<QAction*> buttons;
    for (const orvane::ToolbarDefinition& definition : orvane::FrameToolbars())
        for (QAction* action : frame.Toolbar(definition.barNumber)->actions())
            if (!action->isSeparator()) buttons.push_back(action);
    return buttons;
}

QAction* Button(const orvane::CMainFrame& frame, int number) {
    for (QAction* button : Buttons(frame))
        if (shell::ControlNumber(button) == number) return button;
    return nullptr;
}

TEST_F(ViewTest, EveryButtonHasAPictureANameAndAPrompt) {
    MakeView();
    const std::vector<QAction*> buttons = Buttons(*frame_);
    ASSERT_EQ(buttons.size(), 62u);
    for (QAction* button : buttons) {
        const int number = shell::ControlNumber(button).value_or(0);
        EXPECT_FALSE(button->icon().isNull()) << number;
        EXPECT_FALSE(button->toolTip().isEmpty()) << number;
        EXPECT_NE(button->toolTip(), QString::number(number));
        EXPECT_FALSE(button->statusTip().isEmpty()) << number;
    }
    struct Case {
        int number;
        const char* toolTip;
    };
    for (const Case& c : {Case{7099, "Line"}, Case{7098, "Polyline"}, Case{7013, "Zoom out (F3)"},
                          Case{6030, "New (Ctrl+N)"}, Case{7603, "Layer 30"}})
        // Commands this build lacks add that to their tool-tips.
        EXPECT_TRUE(Button(*frame_, c.number)->toolTip().startsWith(c.toolTip)) << c.number;
    // The pointer on a button puts its prompt in the status bar.
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(frame_->Toolbar(orvane::kEditBar)->widgetForAction(Button(*frame_, 7099)), &enter);
    EXPECT_EQ(frame_->statusBar()->currentMessage().toStdString(), "Draw straight lines");
}

TEST_F(ViewTest, ACommandThatIsNotInThisBuildIsGreyedAndSaysSo) {
    MakeView();
    frame_->UpdateCommandUI();
    // Every command of the menus is built now; one that is not registered is made below.
    for (QAction* action : frame_->findChildren<QAction*>()) {
        const int number = shell::ControlNumber(action).value_or(0);
        if (number < orvane::kFirstRoutedCommand || number > orvane::kLastRoutedCommand || CommandObject(number))
            continue;
        EXPECT_FALSE(action->isEnabled()) << number;
        EXPECT_TRUE(action->toolTip().contains(kUnavailable)) << number;
    }

    QAction* line = Button(*frame_, 7099);
    EXPECT_TRUE(line->isEnabled());
    EXPECT_EQ(line->toolTip(), "Line");
    // Without its command the same button is dead, and says so.
    com::ComPtr<ICommand> command;
    ASSERT_EQ(Commands()->FindCommand(7099, command.Put()), S_OK);
    ASSERT_EQ(Commands()->RemoveCommand(command.Get()), S_OK);
    frame_->UpdateCommandUI();
    EXPECT_FALSE(line->isEnabled());
    EXPECT_EQ(line->toolTip().toStdString(), std::string("Line (") + kUnavailable + ")");
}

TEST_F(ViewTest, TheWindowOpensOnTheScreensAvailableAreaFirstAndWhereItWasClosedAfter) {
    MakeView();
    frame_->hide();
    frame_->ShowAtStoredGeometry();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame_.get()));
    const QRect screen = frame_->screen()->availableGeometry();
    // Maximised from the area's corner; the test's screen is smaller than the frame's least size
    // (the frame test tries screens of common sizes).
    EXPECT_TRUE(frame_->isMaximized());
    EXPECT_EQ(frame_->frameGeometry().topLeft(), screen.topLeft());
    frame_->showNormal();
    frame_->setGeometry(40, 50, 700, 500);
    ASSERT_TRUE(frame_->close());
    MakeView();
    frame_->hide();
    frame_->ShowAtStoredGeometry();
    EXPECT_EQ(frame_->geometry(), QRect(40, 50, 700, 500));
}

}  // namespace
