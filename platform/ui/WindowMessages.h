#pragma once
// The window messages of the drawing window as the tools receive them: the message codes, the
// key-state flags and the packing of positions and wheel steps, all with their Windows values,
// and the translation of Qt's mouse, key and wheel events into those messages.
#include <cstdint>
#include <vector>

class QKeyEvent;
class QMouseEvent;
class QWheelEvent;

// Message codes.
enum WindowMessageCode : uint32_t {
    WM_SIZE = 0x0005,
    WM_SETCURSOR = 0x0020,
    WM_CONTEXTMENU = 0x007B,
    WM_KEYDOWN = 0x0100,
    WM_KEYUP = 0x0101,
    WM_CHAR = 0x0102,
    WM_SYSKEYDOWN = 0x0104,
    WM_SYSKEYUP = 0x0105,
    WM_MOUSEMOVE = 0x0200,
    WM_LBUTTONDOWN = 0x0201,
    WM_LBUTTONUP = 0x0202,
    WM_LBUTTONDBLCLK = 0x0203,
    WM_RBUTTONDOWN = 0x0204,
    WM_RBUTTONUP = 0x0205,
    WM_RBUTTONDBLCLK = 0x0206,
    WM_MBUTTONDOWN = 0x0207,
    WM_MBUTTONUP = 0x0208,
    WM_MBUTTONDBLCLK = 0x0209,
    WM_MOUSEWHEEL = 0x020A,
};

// Key-state flags of the mouse messages' wParam (and of the wheel message's low word).
enum MouseKeyState : uint32_t {
    MK_LBUTTON = 0x0001,
    MK_RBUTTON = 0x0002,
    MK_SHIFT = 0x0004,
    MK_CONTROL = 0x0008,
    MK_MBUTTON = 0x0010,
};

// Hit-test code of WM_SETCURSOR's lParam low word: the cursor is over the client area.
constexpr uint16_t HTCLIENT = 1;
// One notch of the wheel.
constexpr int WHEEL_DELTA = 120;

// Key data word of the key messages' lParam: repeat count in bits 0-15, scan code in 16-23, then
// these flags.
enum KeyDataFlag : uint32_t {
    KeyDataExtended = 1u << 24,        // the grey navigation keys beside the main block
    KeyDataAltDown = 1u << 29,         // the context code: Alt was held
    KeyDataPreviouslyDown = 1u << 30,  // the key was already down (auto-repeat, and every key up)
    KeyDataReleasing = 1u << 31,       // the transition state: the key is being released
};

namespace ui {

// One message as the window procedure receives it. wParam and lParam are 32 bits, as the command
// interfaces carry them; no message packed here carries a pointer.
struct WindowMessage {
    uint32_t message = 0;
    uint32_t wParam = 0;
    int32_t lParam = 0;

    friend bool operator==(const WindowMessage&, const WindowMessage&) = default;
};

constexpr uint16_t LowWord(uint32_t value) { return static_cast<uint16_t>(value & 0xFFFF); }
constexpr uint16_t HighWord(uint32_t value) { return static_cast<uint16_t>(value >> 16); }

// Two 16-bit halves in one word, low first; each value keeps its low 16 bits, so a negative
// coordinate travels as its two's complement.
constexpr uint32_t PackWords(int low, int high) {
    return (static_cast<uint32_t>(low) & 0xFFFF) | ((static_cast<uint32_t>(high) & 0xFFFF) << 16);
}
constexpr int32_t PackPoint(int x, int y) { return static_cast<int32_t>(PackWords(x, y)); }

// The position of a mouse message, sign-extended: while the mouse is captured it can lie left of
// or above the window, and a tool must see -1 there, not 65535.
constexpr int PointX(int32_t lParam) { return static_cast<int16_t>(LowWord(static_cast<uint32_t>(lParam))); }
constexpr int PointY(int32_t lParam) { return static_cast<int16_t>(HighWord(static_cast<uint32_t>(lParam))); }

// The signed wheel step of WM_MOUSEWHEEL's wParam, in units of WHEEL_DELTA per notch.
constexpr int WheelDelta(uint32_t wParam) { return static_cast<int16_t>(HighWord(wParam)); }

// The messages a Windows window receives for one Qt event, in the order it receives them:
// - mouse press, release, double click and move: the button message (WM_LBUTTONDOWN, ...) with
//   the MK_ flags of the buttons held after the event and of Shift and Ctrl, and the client
//   position; while no button was held before the event (the mouse is not captured), WM_SETCURSOR
//   comes first, with HTCLIENT and the mouse message in lParam. Buttons other than left, right
//   and middle give nothing.
// - key press and release: WM_KEYDOWN / WM_KEYUP (WM_SYSKEYDOWN / WM_SYSKEYUP while Alt is held,
//   and for Alt and F10 themselves) with the virtual-key code and the key data word; a press that
//   types text without Alt is followed by one WM_CHAR per UTF-16 unit of the text. A key without
//   a virtual-key code gives nothing. The scan code field is 0: Qt's native codes differ between
//   platforms and no receiver reads the field.
// - wheel: WM_MOUSEWHEEL with the MK_ flags in the low word and the vertical step in the high
//   word of wParam, the screen position in lParam; a purely horizontal step gives nothing.
std::vector<WindowMessage> ToWindowMessages(const QMouseEvent& event);
std::vector<WindowMessage> ToWindowMessages(const QKeyEvent& event);
std::vector<WindowMessage> ToWindowMessages(const QWheelEvent& event);

}  // namespace ui
