#pragma once
// The editors a page list opens over a row: the in-place edit box, the drop-down of choices and
// the drop-down of colours. Each is a child of the list's rows area, made when it opens and gone
// when it closes; the list hears of commits, picks and closes through the callbacks it sets.
#include <QLineEdit>
#include <QListWidget>
#include <QTimer>

#include <cstdint>
#include <functional>

namespace attribbar {

class CAttribEdit : public QLineEdit {
public:
    static constexpr int kControlNumber = 1;

    explicit CAttribEdit(QWidget* parent);

    // With true to commit, false to cancel: Enter, Escape, and the loss of the keyboard focus.
    std::function<void(bool commit)> onEndEdit;
    // The box is about to go: its focus loss must not commit any more.
    void Close();

protected:
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool closing_ = false;
};

// What both drop-downs share: the entry under the mouse is selected as it moves, and a 100 ms
// tick started by the first move closes the drop-down once the cursor is outside it.
class DropListBase : public QListWidget {
public:
    static constexpr int kTickMilliseconds = 100;

    DropListBase(QWidget* parent, int controlNumber);

    // Runs on each tick: closes the drop-down when the cursor is outside it.
    void Tick();
    bool TickRunning() const { return timer_.isActive(); }
    // Takes the drop-down away without a pick.
    void Close();
    bool Closed() const { return closed_; }

    std::function<void()> onClosed;  // closed by a tick
    std::function<void(int row)> onPicked;

protected:
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QTimer timer_;
    bool closed_ = false;
};

class CAttribDropList : public DropListBase {
public:
    static constexpr int kControlNumber = 200;
    explicit CAttribDropList(QWidget* parent) : DropListBase(parent, kControlNumber) {}
};

// Entries are colours (0x00BBGGRR in the entry's user data), each drawn as a filled rectangle.
class CColorDropList : public DropListBase {
public:
    static constexpr int kControlNumber = 201;
    explicit CColorDropList(QWidget* parent);

    void AddColour(uint32_t colour);
    uint32_t ColourAt(int row) const;
};

}  // namespace attribbar
