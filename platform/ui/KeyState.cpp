#include "platform/ui/KeyState.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>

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
            if (const int vk = VirtualKeyFromQtKey(key->key())) tracker.Set(vk, event->type() == QEvent::KeyPress);
            break;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (const int vk = VirtualKeyFromQtButton(mouse->button()))
                tracker.Set(vk, event->type() == QEvent::MouseButtonPress);
            break;
        }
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
