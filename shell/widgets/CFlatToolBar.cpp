/*
 * Paints a colour swatch for each toolbar button in place of the button's own look, and tracks
 * which one is hovered or pressed. The button index ties everything together: the toolbar's
 * actions, the colours, the pressed state and the hover state all use it. Mouse events reach the
 * same three state methods from the bar itself and, through an event filter, from the button
 * widgets lying over it. Those methods change the state and request a repaint, and paintEvent then
 * draws the swatches and one frame at most.
 */
#include "shell/widgets/CFlatToolBar.h"

#include <QActionEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "shell/widgets/WidgetPainting.h"

namespace shell {

namespace {

// A rectangle shrunk by the insets on each side, as a Windows rectangle shrinks (its right and
// bottom edges lie outside it).
QRect Inset(const QRect& rect, int left, int top, int right, int bottom) {
    // QRect's right() is the last pixel inside: a button 24 wide at 0 has right() 23, so insets of
    // 4 give 4 to 19, 16 pixels.
    return QRect(QPoint(rect.left() + left, rect.top() + top), QPoint(rect.right() - right, rect.bottom() - bottom));
}

}  // namespace

CFlatToolBar::CFlatToolBar(QWidget* parent) : QToolBar(parent) { setMouseTracking(true); }

QRect CFlatToolBar::ButtonRect(int index) const {
    const auto buttons = actions();
    if (index < 0 || index >= buttons.size()) return {};
    const QWidget* button = widgetForAction(buttons[index]);
    // A button that is not visible, such as one that no longer fits in the bar, gives an empty
    // rectangle, which HitTest never matches.
    return button && button->isVisible() ? button->geometry() : QRect();
}

int CFlatToolBar::HitTest(const QPoint& point) const {
    for (int index = 0; index < actions().size(); ++index)
        if (ButtonRect(index).contains(point)) return index;
    return -1;
}

// Searched anew for each event, since adding or removing actions shifts the indices.
int CFlatToolBar::ButtonIndexOf(const QObject* widget) const {
    const auto buttons = actions();
    for (int index = 0; index < buttons.size(); ++index)
        if (widgetForAction(buttons[index]) == widget) return index;
    return -1;
}

void CFlatToolBar::actionEvent(QActionEvent* event) {
    // The base class creates the button widget while handling the event, so it runs before
    // widgetForAction is asked.
    QToolBar::actionEvent(event);
    // A button enabled or disabled changes its swatch.
    if (event->type() == QEvent::ActionChanged) update();
    if (event->type() != QEvent::ActionAdded) return;
    // The button widgets keep their behaviour (clicks trigger the command) but not their look:
    // the bar paints them, and learns of presses and moves over them.
    if (QWidget* button = widgetForAction(event->action())) {
        button->installEventFilter(this);
        button->setMouseTracking(true);
    }
}

bool CFlatToolBar::eventFilter(QObject* watched, QEvent* event) {
    const int index = ButtonIndexOf(watched);
    if (index < 0) return QToolBar::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Paint:
        // Child widgets paint over their parent, so the button's own painting is stopped or it
        // would cover the swatch. The other events go on to the button, which keeps clicks
        // working.
        return true;
    case QEvent::MouseButtonPress:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) Press(index);
        break;
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) ReleasePress();
        break;
    case QEvent::MouseMove:
        Hover(index);
        break;
    case QEvent::Leave:
        Hover(-1);
        break;
    default:
        break;
    }
    return QToolBar::eventFilter(watched, event);
}

void CFlatToolBar::mousePressEvent(QMouseEvent* event) {
    // A press beside the buttons gives -1, which is the same as none pressed.
    if (event->button() == Qt::LeftButton) Press(HitTest(event->position().toPoint()));
    QToolBar::mousePressEvent(event);
}

void CFlatToolBar::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) ReleasePress();
    QToolBar::mouseReleaseEvent(event);
}

void CFlatToolBar::mouseMoveEvent(QMouseEvent* event) {
    Hover(HitTest(event->position().toPoint()));
    QToolBar::mouseMoveEvent(event);
}

void CFlatToolBar::Press(int index) {
    pressed_ = static_cast<int16_t>(index);
    update();
}

void CFlatToolBar::ReleasePress() {
    pressed_ = -1;
    update();
}

void CFlatToolBar::Hover(int index) {
    if (index == hover_) return;
    // The old button is repainted before the index changes and the new one after, so that one
    // loses its frame and the other gains it. For -1 the rectangle is empty and nothing is
    // repainted.
    update(ButtonRect(hover_));
    hover_ = static_cast<int16_t>(index);
    update(ButtonRect(hover_));
}

QColor CFlatToolBar::SwatchColor(int index) const {
    const QColor colour = FromColorRef(colors_[static_cast<size_t>(index)]);
    if (actions().at(index)->isEnabled()) return colour;
    // A button that does nothing shows its colour faded into the bar, as disabled buttons grey out.
    const QColor bar = palette().color(QPalette::Button);
    // Three parts bar to one part colour: red 255 on a bar with red 240 gives (255 + 720) / 4 =
    // 243.
    return QColor((colour.red() + kFadeWeight * bar.red()) / (kFadeWeight + 1),
                  (colour.green() + kFadeWeight * bar.green()) / (kFadeWeight + 1),
                  (colour.blue() + kFadeWeight * bar.blue()) / (kFadeWeight + 1));
}

void CFlatToolBar::paintEvent(QPaintEvent* event) {
    QToolBar::paintEvent(event);
    QPainter painter(this);
    // The smaller count keeps the index valid in both lists, whichever is longer.
    const int count = std::min(static_cast<int>(actions().size()), static_cast<int>(colors_.size()));
    for (int index = 0; index < count; ++index)
        painter.fillRect(Inset(ButtonRect(index), 4, 4, 4, 4), SwatchColor(index));
    if (pressed_ >= 0 && pressed_ < count) {
        const QRect button = ButtonRect(pressed_);
        DrawEdge3d(painter, button, palette(), false);
        painter.fillRect(Inset(button, 4, 4, 4, 4), FromColorRef(colors_[static_cast<size_t>(pressed_)]));
    } else if (pressed_ == -1 && hover_ >= 0 && hover_ < count) {
        const QRect button = ButtonRect(hover_);
        DrawEdge3d(painter, button, palette(), true);
        // The right inset is 5 here, so a hovered swatch is one pixel narrower than a resting one:
        // 15 instead of 16 in a button 24 wide.
        painter.fillRect(Inset(button, 4, 4, 5, 4), FromColorRef(colors_[static_cast<size_t>(hover_)]));
    }
}

}  // namespace shell
