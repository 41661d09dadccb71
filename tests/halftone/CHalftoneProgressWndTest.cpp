// The progress window: its controls, its caption with the percentage, its place kept in
// halftone.ini, and the two ways to cancel.
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include "halftone/CHalftoneProgressWnd.h"
#include "platform/win/Profile.h"
#include "shell/localisation/ControlNumbers.h"
#include "tests/halftone/HalftoneTestSupport.h"

namespace halftone_test {
namespace {

using halftone::CHalftoneProgressWnd;

// Fixture for tests that drive a real window. Each test opens its own, and what one window leaves
// behind for the next goes through the profile file.
class CHalftoneProgressWndTest : public HalftoneTest {
protected:
    // The window must be created before it gets its range. With the default upper end of 200 and a
    // step of 1, one step is half a percent.
    std::unique_ptr<CHalftoneProgressWnd> Open(int upper = 200) {
        auto window = std::make_unique<CHalftoneProgressWnd>();
        EXPECT_TRUE(window->Create(nullptr, "Calculating data, please wait....", true));
        window->SetRange(0, upper, 1);
        return window;
    }
    static std::filesystem::path Profile() { return CHalftoneProgressWnd::ProfileFile().toStdString(); }
};

TEST_F(CHalftoneProgressWndTest, IsATopmostWindowWithNumberedControls) {
    const auto window = Open();
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(window->windowFlags() & Qt::WindowCloseButtonHint);
    // qobject_cast gives null for a control of another class, so these checks cover the number and
    // the kind of control together.
    EXPECT_NE(qobject_cast<QLabel*>(shell::FindControl(window.get(), 11)), nullptr);
    EXPECT_NE(qobject_cast<QProgressBar*>(shell::FindControl(window.get(), 12)), nullptr);
    auto* cancel = qobject_cast<QPushButton*>(shell::FindControl(window.get(), 10));
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->text(), "");
    EXPECT_GT(cancel->width(), 0);
    EXPECT_EQ(shell::FindControl(window.get(), 11)->width(), 390);
    // A second Create on a window that already exists must report failure.
    EXPECT_FALSE(window->Create(nullptr, "again", true));
}

TEST_F(CHalftoneProgressWndTest, CaptionCarriesThePercentageOnceItChanges) {
    const auto window = Open(200);
    window->StepIt();  // 0 %: the caption of the creation stays
    EXPECT_EQ(window->windowTitle(), "Calculating data, please wait....");
    // 2 of 200 is the first whole percent. The caption is then replaced, not extended: "please
    // wait...." gives way to the figure in brackets.
    window->StepIt();
    EXPECT_EQ(window->windowTitle(), "Calculating data [1%]");
    window->SetPos(200);
    EXPECT_EQ(window->windowTitle(), "Calculating data [100%]");
    auto* bar = qobject_cast<QProgressBar*>(shell::FindControl(window.get(), 12));
    EXPECT_EQ(bar->value(), 200);

    // An upper end of 0 leaves nothing to take a percentage of, so the caption must stay as
    // created even when the position moves.
    const auto empty = Open(0);
    empty->SetPos(5);
    EXPECT_EQ(empty->windowTitle(), "Calculating data, please wait....");
}

TEST_F(CHalftoneProgressWndTest, KeepsItsPlaceAndCentresWhenThatIsOffTheScreen) {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // The place has to be in the profile before Open, because the window takes it from there when
    // it is created.
    win::WritePrivateProfileString("Settings", "X", "30", Profile());
    win::WritePrivateProfileString("Settings", "Y", "40", Profile());
    {
        const auto window = Open();
        EXPECT_EQ(window->frameGeometry().topLeft(), QPoint(30, 40));
        // The move is followed by the end of the block, which destroys the window; by then the new
        // place must be in the profile. The default of -1 below would show a missing key.
        window->move(50, 60);
    }
    EXPECT_EQ(win::GetPrivateProfileInt("Settings", "X", -1, Profile()), 50);
    EXPECT_EQ(win::GetPrivateProfileInt("Settings", "Y", -1, Profile()), 60);

    // One case lies past the right edge, one has a good x but a y above the top, and one is
    // negative both ways: a single bad coordinate is enough to centre the window. Both keys are
    // written anew each turn, since the window of the turn before has stored its own place.
    for (const auto& [x, y] : {std::pair{screen.width() + 10, 10}, std::pair{10, -5}, std::pair{-1, -1}}) {
        win::WritePrivateProfileString("Settings", "X", std::to_string(x), Profile());
        win::WritePrivateProfileString("Settings", "Y", std::to_string(y), Profile());
        const auto window = Open();
        EXPECT_LE(std::abs(window->frameGeometry().center().x() - screen.center().x()), 4) << x << " " << y;
        EXPECT_LE(std::abs(window->frameGeometry().center().y() - screen.center().y()), 4) << x << " " << y;
    }
}

TEST_F(CHalftoneProgressWndTest, CancelButtonAndEscapeWhilePumpingCancel) {
    {
        const auto window = Open();
        QTest::mouseClick(qobject_cast<QPushButton*>(shell::FindControl(window.get(), 10)), Qt::LeftButton);
        EXPECT_TRUE(window->Cancelled());
        EXPECT_FALSE(window->isVisible());
    }
    {
        const auto window = Open();
        QKeyEvent early(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        // sendEvent delivers at once and leaves the event with the caller, so it may live on the
        // stack. postEvent below takes ownership and needs one from new.
        QCoreApplication::sendEvent(window.get(), &early);  // not pumping: nothing happens
        EXPECT_FALSE(window->Cancelled());
        QCoreApplication::postEvent(window.get(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        window->PumpMessages(false);
        EXPECT_FALSE(window->Cancelled());
        QCoreApplication::postEvent(window.get(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        // Only the argument differs from the pump before: with false the posted Escape has no
        // effect, with true it cancels.
        window->PumpMessages(true);
        EXPECT_TRUE(window->Cancelled());
    }
}

}  // namespace
}  // namespace halftone_test
