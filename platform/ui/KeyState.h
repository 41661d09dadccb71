#pragma once
// Key and mouse-button state as the Windows calls report it, from one tracker: the program's event
// filter keeps it current, and tests set it directly.
#include <cstdint>

class QCoreApplication;

// Virtual-key codes.
enum VirtualKey : int {
    VK_LBUTTON = 0x01,
    VK_RBUTTON = 0x02,
    VK_CANCEL = 0x03,
    VK_MBUTTON = 0x04,
    VK_BACK = 0x08,
    VK_TAB = 0x09,
    VK_RETURN = 0x0D,
    VK_SHIFT = 0x10,
    VK_CONTROL = 0x11,
    VK_MENU = 0x12,
    VK_PAUSE = 0x13,
    VK_CAPITAL = 0x14,
    VK_ESCAPE = 0x1B,
    VK_SPACE = 0x20,
    VK_PRIOR = 0x21,
    VK_NEXT = 0x22,
    VK_END = 0x23,
    VK_HOME = 0x24,
    VK_LEFT = 0x25,
    VK_UP = 0x26,
    VK_RIGHT = 0x27,
    VK_DOWN = 0x28,
    VK_INSERT = 0x2D,
    VK_DELETE = 0x2E,
    // '0'..'9' are 0x30..0x39 and 'A'..'Z' 0x41..0x5A, as their characters.
    VK_NUMPAD0 = 0x60,
    VK_MULTIPLY = 0x6A,
    VK_ADD = 0x6B,
    VK_SUBTRACT = 0x6D,
    VK_DECIMAL = 0x6E,
    VK_DIVIDE = 0x6F,
    VK_F1 = 0x70,
    VK_F11 = 0x7A,
    VK_F12 = 0x7B,
    VK_F24 = 0x87,
    VK_NUMLOCK = 0x90,
    VK_SCROLL = 0x91,
    VK_OEM_COMMA = 0xBC,
    VK_OEM_PERIOD = 0xBE,
};

// High bit set while the key is down; low bit toggled by each press (the toggle keys' state).
int16_t GetKeyState(int virtualKey);
// The same here: there is one input queue.
int16_t GetAsyncKeyState(int virtualKey);

namespace ui {

class KeyStateTracker {
public:
    static KeyStateTracker& Instance();

    void Press(int virtualKey);
    void Release(int virtualKey);
    void Set(int virtualKey, bool down);
    bool IsDown(int virtualKey) const;
    bool IsToggled(int virtualKey) const;
    // All keys up and untoggled.
    void Reset();

    // Keeps the tracker current from the application's key and mouse events.
    void Install(QCoreApplication* application);

private:
    KeyStateTracker() = default;
    bool down_[256] = {};
    bool toggled_[256] = {};
};

// The virtual-key code of a Qt key, 0 when it has none; and back (0 when Qt has none).
int VirtualKeyFromQtKey(int qtKey);
int QtKeyFromVirtualKey(int virtualKey);
// The virtual-key code of a Qt mouse button, 0 for other buttons.
int VirtualKeyFromQtButton(int qtButton);

}  // namespace ui
