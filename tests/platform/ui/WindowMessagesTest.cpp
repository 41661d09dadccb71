/*
 * Checks how Qt mouse, key and wheel events become lists of Windows messages, and how the Windows
 * cursor calls act on a Qt widget. The mouse and key tests are tables: each row describes one
 * event and the exact messages expected, in order, with an empty list where the event is to be
 * passed over. Wheel, packing and cursor behaviour have tests of their own. The current cursor and
 * the cursor window are shared by the whole process, so the cursor tests put them back at the end.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>

#include <string>
#include <vector>

#include "platform/ui/Cursor.h"
#include "platform/ui/KeyState.h"
#include "platform/ui/WindowMessages.h"

namespace {

using ui::PackPoint;
using ui::PackWords;
using ui::WindowMessage;
using Messages = std::vector<WindowMessage>;

// Only one application object may exist in a process, so one that is already there is kept. The
// static arguments outlive the call because QApplication refers to them.
void App() {
    static int argc = 1;
    static char name[] = "test";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QApplication(argc, argv);
}

// The cursor request Windows sends before a mouse message while the mouse is not captured.
WindowMessage CursorRequest(uint32_t mouseMessage) {
    // The low word says where the mouse is, here the client area, and the high word names the
    // mouse message that follows.
    return {WM_SETCURSOR, 0, static_cast<int32_t>(PackWords(HTCLIENT, static_cast<int>(mouseMessage)))};
}

struct MouseCase {
    const char* what;
    QEvent::Type type;
    // The button that changed; a move has none, and its held buttons stand in the next field.
    Qt::MouseButton button;
    Qt::MouseButtons buttons;  // held after the event
    Qt::KeyboardModifiers modifiers;
    QPointF position;
    Messages expected;
};

class MouseEvents : public testing::TestWithParam<MouseCase> {};

TEST_P(MouseEvents, BecomeTheWindowsMessages) {
    App();
    const auto& c = GetParam();
    // The global position is 500 and 300 away from the local one, so a conversion that used the
    // wrong one would not match the expected point.
    const QMouseEvent event(c.type, c.position, c.position + QPointF(500, 300), c.button, c.buttons, c.modifiers);
    EXPECT_EQ(ui::ToWindowMessages(event), c.expected);
}

// A cursor request comes first only where no button was down before the event. A press on its own
// or a free move has one; drags, releases and a second button's press do not. The button flags
// give the state after the event, so a release of the last button carries 0. Left of and above the
// window the coordinates are negative 16-bit words: x -1 is 0xFFFF in the low half and y -5 is
// 0xFFFB in the high half, together 0xFFFBFFFF.
const MouseCase kMouseCases[] = {
    {"LeftPressWithShift",
     QEvent::MouseButtonPress,
     Qt::LeftButton,
     Qt::LeftButton,
     Qt::ShiftModifier,
     {10, 20},
     {CursorRequest(WM_LBUTTONDOWN), {WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, PackPoint(10, 20)}}},
    {"ReleaseLeftOfAndAboveTheWindowAfterADrag",
     QEvent::MouseButtonRelease,
     Qt::LeftButton,
     Qt::NoButton,
     Qt::NoModifier,
     {-1, -5},
     {{WM_LBUTTONUP, 0, static_cast<int32_t>(0xFFFBFFFFu)}}},
    {"DragWithCtrl",
     QEvent::MouseMove,
     Qt::NoButton,
     Qt::LeftButton,
     Qt::ControlModifier,
     {300, 40},
     {{WM_MOUSEMOVE, MK_LBUTTON | MK_CONTROL, PackPoint(300, 40)}}},
    {"FreeMove",
     QEvent::MouseMove,
     Qt::NoButton,
     Qt::NoButton,
     Qt::NoModifier,
     {7, 8},
     {CursorRequest(WM_MOUSEMOVE), {WM_MOUSEMOVE, 0, PackPoint(7, 8)}}},
    {"RightPressDuringALeftDrag",
     QEvent::MouseButtonPress,
     Qt::RightButton,
     Qt::LeftButton | Qt::RightButton,
     Qt::NoModifier,
     {5, 6},
     {{WM_RBUTTONDOWN, MK_LBUTTON | MK_RBUTTON, PackPoint(5, 6)}}},
    {"RightRelease",
     QEvent::MouseButtonRelease,
     Qt::RightButton,
     Qt::NoButton,
     Qt::NoModifier,
     {5, 6},
     {{WM_RBUTTONUP, 0, PackPoint(5, 6)}}},
    {"LeftDoubleClick",
     QEvent::MouseButtonDblClick,
     Qt::LeftButton,
     Qt::LeftButton,
     Qt::NoModifier,
     {1, 2},
     {CursorRequest(WM_LBUTTONDBLCLK), {WM_LBUTTONDBLCLK, MK_LBUTTON, PackPoint(1, 2)}}},
    {"MiddlePress",
     QEvent::MouseButtonPress,
     Qt::MiddleButton,
     Qt::MiddleButton,
     Qt::NoModifier,
     {3, 4},
     {CursorRequest(WM_MBUTTONDOWN), {WM_MBUTTONDOWN, MK_MBUTTON, PackPoint(3, 4)}}},
    {"FractionalPositionRoundsToThePixel",
     QEvent::MouseMove,
     Qt::NoButton,
     Qt::LeftButton,
     Qt::NoModifier,
     {10.6, 20.4},
     {{WM_MOUSEMOVE, MK_LBUTTON, PackPoint(11, 20)}}},
    {"BackButtonIsNotTold", QEvent::MouseButtonPress, Qt::BackButton, Qt::BackButton, Qt::NoModifier, {1, 1}, {}},
};

// The row's name becomes part of the test name, so it must be unique in its table and made of
// letters and digits only.
INSTANTIATE_TEST_SUITE_P(WindowMessages, MouseEvents, testing::ValuesIn(kMouseCases),
                         [](const auto& info) { return std::string(info.param.what); });

struct KeyCase {
    const char* what;
    QEvent::Type type;
    int key;
    Qt::KeyboardModifiers modifiers;
    // The text Qt supplies with the key. In the rows below it decides whether a WM_CHAR follows
    // the key-down, except with Alt.
    const char* text;
    bool autoRepeat;
    Messages expected;
};

class KeyEvents : public testing::TestWithParam<KeyCase> {};

TEST_P(KeyEvents, BecomeTheWindowsMessages) {
    App();
    const auto& c = GetParam();
    const QKeyEvent event(c.type, c.key, c.modifiers, QString::fromUtf8(c.text), c.autoRepeat);
    EXPECT_EQ(ui::ToWindowMessages(event), c.expected);
}

// Windows sets both flags in every key-up message. The rows add the repeat count, 1, in the low
// bits.
constexpr int32_t kRelease = static_cast<int32_t>(KeyDataPreviouslyDown | KeyDataReleasing);

// The third value of each message packs the repeat count with the flags. A plain press has just 1,
// a held key adds the previously-down flag, and Delete and the keypad's Enter add the extended
// flag, which the WM_CHAR repeats. Alt with a letter, and F10 even without Alt, use the system
// variants; Alt+F yields no character here although the event has the text "f". VK_F1 + 9 is F10,
// as the function key codes run in sequence.
const KeyCase kKeyCases[] = {
    {"LetterTypesItsCharacter",
     QEvent::KeyPress,
     Qt::Key_A,
     Qt::NoModifier,
     "a",
     false,
     {{WM_KEYDOWN, 'A', 1}, {WM_CHAR, 'a', 1}}},
    {"LetterRelease", QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, "a", false, {{WM_KEYUP, 'A', kRelease | 1}}},
    {"RepeatedDeleteIsExtended",
     QEvent::KeyPress,
     Qt::Key_Delete,
     Qt::NoModifier,
     "",
     true,
     {{WM_KEYDOWN, VK_DELETE, static_cast<int32_t>(KeyDataExtended | KeyDataPreviouslyDown | 1)}}},
    {"EscapeTypesItsControlCharacter",
     QEvent::KeyPress,
     Qt::Key_Escape,
     Qt::NoModifier,
     "\x1b",
     false,
     {{WM_KEYDOWN, VK_ESCAPE, 1}, {WM_CHAR, 0x1B, 1}}},
    {"AltLetterIsASystemKey",
     QEvent::KeyPress,
     Qt::Key_F,
     Qt::AltModifier,
     "f",
     false,
     {{WM_SYSKEYDOWN, 'F', static_cast<int32_t>(KeyDataAltDown | 1)}}},
    {"F10IsASystemKey",
     QEvent::KeyRelease,
     Qt::Key_F10,
     Qt::NoModifier,
     "",
     false,
     {{WM_SYSKEYUP, VK_F1 + 9, kRelease | 1}}},
    {"KeypadDigit",
     QEvent::KeyPress,
     Qt::Key_5,
     Qt::KeypadModifier,
     "5",
     false,
     {{WM_KEYDOWN, VK_NUMPAD0 + 5, 1}, {WM_CHAR, '5', 1}}},
    {"KeypadEnterIsExtended",
     QEvent::KeyPress,
     Qt::Key_Enter,
     Qt::KeypadModifier,
     "\r",
     false,
     {{WM_KEYDOWN, VK_RETURN, static_cast<int32_t>(KeyDataExtended | 1)},
      {WM_CHAR, '\r', static_cast<int32_t>(KeyDataExtended | 1)}}},
    {"ShiftAlone", QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier, "", false, {{WM_KEYDOWN, VK_SHIFT, 1}}},
    {"KeyWithoutAVirtualKey", QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, "", false, {}},
};

INSTANTIATE_TEST_SUITE_P(WindowMessages, KeyEvents, testing::ValuesIn(kKeyCases),
                         [](const auto& info) { return std::string(info.param.what); });

TEST(WindowMessages, WheelStepsCarryTheKeysTheSignedDeltaAndTheScreenPosition) {
    App();
    // The local and global positions differ because Windows reports the wheel in screen
    // coordinates, unlike the other mouse messages: (100, 200) is expected, not (4, 5).
    const auto wheel = [](QPoint angle, Qt::KeyboardModifiers modifiers) {
        const QWheelEvent event(QPointF(4, 5), QPointF(100, 200), QPoint(), angle, Qt::NoButton, modifiers,
                                Qt::NoScrollPhase, false);
        return ui::ToWindowMessages(event);
    };
    EXPECT_EQ(wheel({0, 120}, Qt::ControlModifier),
              (Messages{{WM_MOUSEWHEEL, PackWords(MK_CONTROL, 120), PackPoint(100, 200)}}));
    // One wheel step is 120, so this is two steps towards the user. The delta sits in the high
    // word as 0xFF10 and must be read back as signed, or it would come out as 65296.
    const auto down = wheel({0, -240}, Qt::NoModifier);
    ASSERT_EQ(down.size(), 1u);
    EXPECT_EQ(ui::WheelDelta(down[0].wParam), -240);
    // A purely horizontal turn gives no message.
    EXPECT_TRUE(wheel({120, 0}, Qt::NoModifier).empty());
}

TEST(WindowMessages, PositionsUnpackSignExtended) {
    // The last pair holds the largest and the smallest value a signed 16-bit half can carry.
    const std::pair<int, int> points[] = {{0, 0}, {10, 20}, {-1, -5}, {32767, -32768}};
    for (auto [x, y] : points) {
        const int32_t lParam = PackPoint(x, y);
        EXPECT_EQ(ui::PointX(lParam), x);
        EXPECT_EQ(ui::PointY(lParam), y);
    }
    // LowWord does not extend the sign, so the x that PointX reads as -1 is 65535 here.
    EXPECT_EQ(ui::LowWord(static_cast<uint32_t>(PackPoint(-1, 0))), 0xFFFF);
}

TEST(Cursor, SetCursorShowsTheCursorOnTheCursorWindowAndAnswersThePreviousOne) {
    App();
    // The handles are made from pointers to these cursors, so static storage keeps them valid for
    // as long as a handle may stay recorded.
    static const QCursor cross(Qt::CrossCursor), wait(Qt::WaitCursor);
    // Clears whatever cursor was set before, so that the first SetCursor below answers 0.
    SetCursor(0);
    // Created with new because the test deletes it halfway through.
    auto* window = new QWidget;
    ui::SetCursorWindow(window);

    EXPECT_EQ(SetCursor(ui::ToCursorHandle(&cross)), 0);
    EXPECT_EQ(window->cursor().shape(), Qt::CrossCursor);
    EXPECT_EQ(SetCursor(ui::ToCursorHandle(&wait)), ui::ToCursorHandle(&cross));
    EXPECT_EQ(GetCursor(), ui::ToCursorHandle(&wait));
    EXPECT_EQ(window->cursor().shape(), Qt::WaitCursor);
    // Handle 0 means no cursor, and the widget then shows the arrow.
    SetCursor(0);
    EXPECT_EQ(window->cursor().shape(), Qt::ArrowCursor);

    // A window that goes is forgotten; the cursor is still recorded.
    delete window;
    EXPECT_EQ(ui::CursorWindow(), nullptr);
    SetCursor(ui::ToCursorHandle(&cross));
    EXPECT_EQ(GetCursor(), ui::ToCursorHandle(&cross));
    SetCursor(0);
}

TEST(Cursor, ANewCursorWindowShowsTheCurrentCursor) {
    App();
    static const QCursor hand(Qt::PointingHandCursor);
    // Set before there is a window to show it, so the shape checked below can only come from
    // SetCursorWindow.
    SetCursor(ui::ToCursorHandle(&hand));
    QWidget window;
    ui::SetCursorWindow(&window);
    EXPECT_EQ(window.cursor().shape(), Qt::PointingHandCursor);
    // Lets go of the window before it leaves scope, and before the reset that follows could reach
    // it.
    ui::SetCursorWindow(nullptr);
    SetCursor(0);
}

}  // namespace
