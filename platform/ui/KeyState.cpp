#include "platform/ui/KeyState.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>
#include <iterator>

namespace ui {

namespace {

bool InRange(int vk) { return vk > 0 && vk < 256; }

struct KeyPair {
    int qt;
    int vk;
};

constexpr KeyPair kKeys[] = {
    {Qt::Key_Backspace, VK_BACK},
    {Qt::Key_Tab, VK_TAB},
    {Qt::Key_Return, VK_RETURN},
    {Qt::Key_Enter, VK_RETURN},
    {Qt::Key_Shift, VK_SHIFT},
    {Qt::Key_Control, VK_CONTROL},
    {Qt::Key_Alt, VK_MENU},
    {Qt::Key_Pause, VK_PAUSE},
    {Qt::Key_CapsLock, VK_CAPITAL},
    {Qt::Key_Escape, VK_ESCAPE},
    {Qt::Key_Space, VK_SPACE},
    {Qt::Key_PageUp, VK_PRIOR},
    {Qt::Key_PageDown, VK_NEXT},
    {Qt::Key_End, VK_END},
    {Qt::Key_Home, VK_HOME},
    {Qt::Key_Left, VK_LEFT},
    {Qt::Key_Up, VK_UP},
    {Qt::Key_Right, VK_RIGHT},
    {Qt::Key_Down, VK_DOWN},
    {Qt::Key_Insert, VK_INSERT},
    {Qt::Key_Delete, VK_DELETE},
    {Qt::Key_Asterisk, VK_MULTIPLY},
    {Qt::Key_Plus, VK_ADD},
    {Qt::Key_Minus, VK_SUBTRACT},
    {Qt::Key_Slash, VK_DIVIDE},
    {Qt::Key_NumLock, VK_NUMLOCK},
    {Qt::Key_ScrollLock, VK_SCROLL},
    {Qt::Key_Comma, VK_OEM_COMMA},
    {Qt::Key_Period, VK_OEM_PERIOD},
};

constexpr int kModifierKeys[] = {VK_SHIFT, VK_CONTROL, VK_MENU};
constexpr Qt::KeyboardModifier kModifierFlags[] = {Qt::ShiftModifier, Qt::ControlModifier, Qt::AltModifier};
constexpr int kMouseKeys[] = {VK_LBUTTON, VK_RBUTTON, VK_MBUTTON};
constexpr Qt::MouseButton kMouseFlags[] = {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton};

bool IsModifierKey(int vk) { return vk == VK_SHIFT || vk == VK_CONTROL || vk == VK_MENU; }

void TakeModifiers(KeyStateTracker& tracker, Qt::KeyboardModifiers modifiers) {
    for (std::size_t i = 0; i < std::size(kModifierKeys); ++i)
        tracker.Set(kModifierKeys[i], modifiers.testFlag(kModifierFlags[i]));
}

void TakeMouseButtons(KeyStateTracker& tracker, Qt::MouseButtons buttons) {
    for (std::size_t i = 0; i < std::size(kMouseKeys); ++i)
        tracker.Set(kMouseKeys[i], buttons.testFlag(kMouseFlags[i]));
}

// A key's own press and release set it. A release can still be lost: the toolkit drops every key
// event of a window that a modal dialog blocks, and a Ctrl let go of while a dialog opened from a
// Ctrl shortcut went to the blocked main window. So every input event also sets the modifier
// keys from the state it carries (and a mouse event the buttons), and a window that a dialog
// leaves unblocked asks the window system what is held now: the keys whose releases may have gone
// while it was blocked read up.
class InputFilter final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto& tracker = KeyStateTracker::Instance();
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->isAutoRepeat()) break;
            const int vk = VirtualKeyFromQtKey(key->key());
            // A modifier's own event carries the state before it on some window systems.
            if (!IsModifierKey(vk)) TakeModifiers(tracker, key->modifiers());
            if (vk) tracker.Set(vk, event->type() == QEvent::KeyPress);
            break;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            TakeModifiers(tracker, mouse->modifiers());
            TakeMouseButtons(tracker, mouse->buttons());
            break;
        }
        case QEvent::Wheel:
            TakeModifiers(tracker, static_cast<QInputEvent*>(event)->modifiers());
            break;
        case QEvent::WindowUnblocked:
            for (int vk = 1; vk < 256; ++vk) tracker.Set(vk, false);
            TakeModifiers(tracker, QGuiApplication::queryKeyboardModifiers());
            TakeMouseButtons(tracker, QGuiApplication::mouseButtons());
            break;
        case QEvent::ApplicationDeactivate:
            // Keys released while another program has the input never reach us.
            for (int vk : {VK_SHIFT, VK_CONTROL, VK_MENU, VK_LBUTTON, VK_RBUTTON, VK_MBUTTON}) tracker.Set(vk, false);
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

KeyStateTracker& KeyStateTracker::Instance() {
    static KeyStateTracker tracker;
    return tracker;
}

void KeyStateTracker::Press(int vk) { Set(vk, true); }
void KeyStateTracker::Release(int vk) { Set(vk, false); }

void KeyStateTracker::Set(int vk, bool down) {
    if (!InRange(vk)) return;
    if (down && !down_[vk]) toggled_[vk] = !toggled_[vk];
    down_[vk] = down;
}

bool KeyStateTracker::IsDown(int vk) const { return InRange(vk) && down_[vk]; }
bool KeyStateTracker::IsToggled(int vk) const { return InRange(vk) && toggled_[vk]; }

void KeyStateTracker::Reset() {
    std::fill(std::begin(down_), std::end(down_), false);
    std::fill(std::begin(toggled_), std::end(toggled_), false);
}

void KeyStateTracker::Install(QCoreApplication* application) {
    if (!application) return;
    application->installEventFilter(new InputFilter(application));
}

int VirtualKeyFromQtKey(int qtKey) {
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return '0' + (qtKey - Qt::Key_0);
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return 'A' + (qtKey - Qt::Key_A);
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return VK_F1 + (qtKey - Qt::Key_F1);
    for (const auto& pair : kKeys)
        if (pair.qt == qtKey) return pair.vk;
    return 0;
}

int QtKeyFromVirtualKey(int vk) {
    if (vk >= '0' && vk <= '9') return Qt::Key_0 + (vk - '0');
    if (vk >= 'A' && vk <= 'Z') return Qt::Key_A + (vk - 'A');
    if (vk >= VK_F1 && vk <= VK_F24) return Qt::Key_F1 + (vk - VK_F1);
    for (const auto& pair : kKeys)
        if (pair.vk == vk) return pair.qt;
    return 0;
}

int VirtualKeyFromQtButton(int qtButton) {
    switch (qtButton) {
    case Qt::LeftButton:
        return VK_LBUTTON;
    case Qt::RightButton:
        return VK_RBUTTON;
    case Qt::MiddleButton:
        return VK_MBUTTON;
    default:
        return 0;
    }
}

}  // namespace ui

int16_t GetKeyState(int virtualKey) {
    const auto& tracker = ui::KeyStateTracker::Instance();
    int16_t state = tracker.IsToggled(virtualKey) ? 1 : 0;
    if (tracker.IsDown(virtualKey)) state = static_cast<int16_t>(state | 0x8000);
    return state;
}

int16_t GetAsyncKeyState(int virtualKey) {
    return ui::KeyStateTracker::Instance().IsDown(virtualKey) ? static_cast<int16_t>(0x8000) : 0;
}
