/*
 * Reduces the mouse events of a push button to one press and one release message per hold. The
 * handlers share pressed_: a left press sets it, and the first release or move outside clears it
 * through Release.
 */
#include "shell/widgets/CHoldButton.h"

#include <QMouseEvent>

#include "shell/localisation/ControlNumbers.h"

namespace shell {

CHoldButton::CHoldButton(QWidget* parent) : QPushButton(parent) {}

void CHoldButton::mousePressEvent(QMouseEvent* event) {
    QPushButton::mousePressEvent(event);
    if (event->button() != Qt::LeftButton) return;
    pressed_ = 1;
    Post(kPressed);
}

void CHoldButton::mouseReleaseEvent(QMouseEvent* event) {
    QPushButton::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton) Release();
}

void CHoldButton::mouseMoveEvent(QMouseEvent* event) {
    QPushButton::mouseMoveEvent(event);
    // Compared in global coordinates, because Qt keeps sending moves to the pressed button after
    // the pointer has left it.
    const QRect window(mapToGlobal(QPoint(0, 0)), size());
    if (!window.contains(event->globalPosition().toPoint())) Release();
}

void CHoldButton::Release() {
    // Silences whichever of leaving and letting go comes second.
    if (pressed_ != 1) return;
    pressed_ = 0;
    Post(kReleased);
}

void CHoldButton::Post(quint32 code) {
    const auto number = static_cast<quint32>(ControlNumber(this).value_or(0));
    // Queued to this button: a message still waiting when the button goes is dropped with it.
    QMetaObject::invokeMethod(
        this, [this, code, number] { emit message(code, number, 0); }, Qt::QueuedConnection);
}

}  // namespace shell
