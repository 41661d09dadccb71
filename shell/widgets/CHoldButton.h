#pragma once
// A push button for actions that last while it is held (the jog buttons): it posts 1134 when the
// left button goes down on it, and exactly one 1135 when the button is let go or the mouse leaves
// it first, whichever comes first. wParam is the button's control number, lParam 0. The messages
// arrive through the signal `message`, queued as a posted message is.
#include <QPushButton>

namespace shell {

class CHoldButton : public QPushButton {
    Q_OBJECT

public:
    static constexpr quint32 kPressed = 1134;
    static constexpr quint32 kReleased = 1135;

    explicit CHoldButton(QWidget* parent = nullptr);

    bool IsHeld() const { return pressed_ != 0; }

signals:
    void message(quint32 message, quint32 wParam, qint32 lParam);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void Post(quint32 code);
    void Release();

    int pressed_ = 0;
};

}  // namespace shell
