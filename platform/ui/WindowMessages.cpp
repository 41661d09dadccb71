/*
 * Turns one Qt mouse, key or wheel event into the list of window messages a tool would receive,
 * packing flags, positions and key data into their 32-bit parameters. The helpers first find the
 * message or key code, and an event without one yields an empty list. Nothing is remembered
 * between events: whatever depends on the earlier state, such as which buttons were held, is
 * worked out from the event itself.
 */
#include "platform/ui/WindowMessages.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "platform/ui/KeyState.h"

namespace ui {

namespace {

// The function keys have consecutive codes, so F10 lies nine after F1.
constexpr int kVirtualKeyF10 = VK_F1 + 9;

uint32_t KeyStateFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
    uint32_t flags = 0;
    if (buttons & Qt::LeftButton) flags |= MK_LBUTTON;
    if (buttons & Qt::RightButton) flags |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton) flags |= MK_MBUTTON;
    if (modifiers & Qt::ShiftModifier) flags |= MK_SHIFT;
    if (modifiers & Qt::ControlModifier) flags |= MK_CONTROL;
    return flags;
}

// The first of the three messages (down, up, double click) of the event's button, 0 for a button
// Windows windows are not told about.
uint32_t ButtonMessageBase(Qt::MouseButton button) {
    switch (button) {
    case Qt::LeftButton:
        return WM_LBUTTONDOWN;
    case Qt::RightButton:
        return WM_RBUTTONDOWN;
    case Qt::MiddleButton:
        return WM_MBUTTONDOWN;
    default:
        return 0;
    }
}

// Relies on down, up and double click having consecutive codes for each button: a right release is
// 0x0204 + 1 = 0x0205. Moves are handled first because they carry no button of their own and would
// otherwise give 0.
uint32_t MouseMessageCode(const QMouseEvent& event) {
    if (event.type() == QEvent::MouseMove) return WM_MOUSEMOVE;
    const uint32_t base = ButtonMessageBase(event.button());
    if (!base) return 0;
    switch (event.type()) {
    case QEvent::MouseButtonPress:
        return base;
    case QEvent::MouseButtonRelease:
        return base + 1;
    case QEvent::MouseButtonDblClick:
        return base + 2;
    default:
        return 0;
    }
}

// The buttons held before the event: a press adds its button, a release takes it away.
Qt::MouseButtons ButtonsBefore(const QMouseEvent& event) {
    Qt::MouseButtons buttons = event.buttons();
    if (event.type() == QEvent::MouseButtonPress || event.type() == QEvent::MouseButtonDblClick)
        buttons &= ~event.button();
    else if (event.type() == QEvent::MouseButtonRelease)
        buttons |= event.button();
    return buttons;
}

// Halves round away from zero, so -0.5 becomes -1 and not 0.
int RoundToPixel(double value) { return static_cast<int>(std::lround(value)); }

// Qt gives a navigation key the same code in the grey block and on the keypad, so only the keypad
// modifier tells them apart. Enter and slash work the other way round: theirs is the keypad key
// that is extended.
bool IsExtendedKey(int qtKey, bool keypad) {
    switch (qtKey) {
    case Qt::Key_Insert:
    case Qt::Key_Delete:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down:
        return !keypad;
    case Qt::Key_Enter:
    case Qt::Key_Slash:
        return keypad;
    case Qt::Key_NumLock:
        return true;
    default:
        return false;
    }
}

// The virtual-key code, with the keypad's own codes for its digits and decimal point.
int KeyCode(const QKeyEvent& event) {
    const bool keypad = event.modifiers() & Qt::KeypadModifier;
    if (keypad && event.key() >= Qt::Key_0 && event.key() <= Qt::Key_9) return VK_NUMPAD0 + (event.key() - Qt::Key_0);
    if (keypad && (event.key() == Qt::Key_Period || event.key() == Qt::Key_Comma)) return VK_DECIMAL;
    return VirtualKeyFromQtKey(event.key());
}

// The count is clamped to 16 bits so that it cannot spill into the flags above it. A grey Left
// arrow repeating with count 1 gives 0x41000001; releasing a plain letter gives 0xC0000001.
uint32_t KeyData(const QKeyEvent& event, bool altHeld) {
    const bool release = event.type() == QEvent::KeyRelease;
    uint32_t data = static_cast<uint32_t>(std::clamp(event.count(), 1, 0xFFFF));
    if (IsExtendedKey(event.key(), event.modifiers() & Qt::KeypadModifier)) data |= KeyDataExtended;
    if (altHeld) data |= KeyDataAltDown;
    if (release || event.isAutoRepeat()) data |= KeyDataPreviouslyDown;
    if (release) data |= KeyDataReleasing;
    return data;
}

}  // namespace

std::vector<WindowMessage> ToWindowMessages(const QMouseEvent& event) {
    const uint32_t code = MouseMessageCode(event);
    if (!code) return {};
    const QPointF position = event.position();
    const WindowMessage mouse{code, KeyStateFlags(event.buttons(), event.modifiers()),
                              PackPoint(RoundToPixel(position.x()), RoundToPixel(position.y()))};
    // Testing event.buttons() here would be wrong: a first left press already lists its own button
    // there, yet must still be preceded by WM_SETCURSOR.
    if (ButtonsBefore(event) != Qt::NoButton) return {mouse};
    // Not captured: Windows asks the window for its cursor before every mouse message.
    const WindowMessage setCursor{WM_SETCURSOR, 0, static_cast<int32_t>(PackWords(HTCLIENT, static_cast<int>(code)))};
    return {setCursor, mouse};
}

std::vector<WindowMessage> ToWindowMessages(const QKeyEvent& event) {
    const bool press = event.type() == QEvent::KeyPress;
    if (!press && event.type() != QEvent::KeyRelease) return {};
    const int keyCode = KeyCode(event);
    if (!keyCode) return {};
    // The key code is tested too, since Alt's own event need not list Alt among its modifiers. F10
    // alone makes the message a system one without setting the Alt flag in the data.
    const bool altHeld = (event.modifiers() & Qt::AltModifier) || keyCode == VK_MENU;
    const bool system = altHeld || keyCode == kVirtualKeyF10;
    const uint32_t data = KeyData(event, altHeld);
    const uint32_t code = press ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);

    std::vector<WindowMessage> messages{{code, static_cast<uint32_t>(keyCode), static_cast<int32_t>(data)}};
    if (press && !system) {
        for (const QChar unit : event.text()) messages.push_back({WM_CHAR, unit.unicode(), static_cast<int32_t>(data)});
    }
    return messages;
}

std::vector<WindowMessage> ToWindowMessages(const QWheelEvent& event) {
    // Qt also counts 120 per notch, so the step needs no scaling. The clamp keeps it within the
    // signed high word: 40000 becomes 32767 instead of wrapping to -25536.
    const int step = std::clamp(event.angleDelta().y(), -32768, 32767);
    if (step == 0) return {};
    const QPointF screen = event.globalPosition();
    return {{WM_MOUSEWHEEL, PackWords(static_cast<int>(KeyStateFlags(event.buttons(), event.modifiers())), step),
             PackPoint(RoundToPixel(screen.x()), RoundToPixel(screen.y()))}};
}

}  // namespace ui
