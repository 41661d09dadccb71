/*
 * Paints a drawing from a back buffer and passes Qt's input on to the control as window messages.
 * Requests to redraw collect in stale_ and dirty_; the next paint has the control draw that part
 * into buffer_ and then copies it to the screen. Contexts lent by GetDC draw on the same buffer,
 * so it changes size only when they are all back. Any call into the control may end in its
 * release, so handlers count as busy and hold a reference across the call.
 */
#include "core/model/control/MapWindow.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>

#include "core/model/control/Map.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/ui/Cursor.h"

namespace ux {

namespace {

// WM_SIZE's wParam for a window that was resized (a child window is never minimised or maximised).
constexpr uint32_t SIZE_RESTORED = 0;
// WM_CONTEXTMENU's lParam when the request came from the keyboard rather than the mouse.
constexpr int32_t kContextMenuFromKeyboard = -1;

// Counts the window busy while one of its handlers runs: what the control does there may end in
// the container releasing the control, and the control must then not delete the window under the
// handler.
class BusyScope {
public:
    // A count rather than a flag, because handlers can nest: when an inner one ends, the count
    // falls from 2 to 1 and the window is still busy.
    explicit BusyScope(int& busy) : busy_(busy) { ++busy_; }
    ~BusyScope() { --busy_; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    int& busy_;
};

}  // namespace

MapWindow::MapWindow(Map& control, QWidget* parent) : QWidget(parent), control_(&control) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, Qt reports moves only while a button is held.
    setMouseTracking(true);
    FitBufferToWindow();
}

MapWindow::~MapWindow() {
    if (control_) control_->OnWindowDestroyed(this);
    // The cursor code must not keep a pointer to a window that is gone.
    if (ui::CursorWindow() == this) ui::SetCursorWindow(nullptr);
}

bool MapWindow::FitBufferToWindow() {
    const QSize wanted(std::max(1, width()), std::max(1, height()));
    if (buffer_.size() == wanted) return true;
    // A lent context draws on this very image, so replacing it now would pull it from under the
    // context.
    if (!lent_.empty()) return false;
    buffer_ = QImage(wanted, QImage::Format_RGB32);
    buffer_.fill(Qt::white);
    stale_ = true;
    return true;
}

gdi::DeviceContext* MapWindow::GetDC() {
    FitBufferToWindow();
    // Each context has its own allocation, so the pointer handed out stays good when the vector
    // grows.
    lent_.push_back(std::make_unique<gdi::DeviceContext>(buffer_));
    return lent_.back().get();
}

void MapWindow::ReleaseDC(gdi::DeviceContext* dc) {
    const auto found = std::find_if(lent_.begin(), lent_.end(), [dc](const auto& lent) { return lent.get() == dc; });
    if (found == lent_.end()) return;
    lent_.erase(found);
    // The buffer already holds what was drawn, so this asks for a copy to the screen and marks
    // nothing to be drawn again.
    update();
}

void MapWindow::InvalidateRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    // The corners may come in either order, and right and bottom lie just outside, whereas QRect
    // counts its last pixel in. So 10 to 20, or 20 to 10, covers pixels 10 to 19, and equal edges
    // give an empty part.
    const QRect part = QRect(QPoint(std::min(left, right), std::min(top, bottom)),
                             QPoint(std::max(left, right) - 1, std::max(top, bottom) - 1)) &
                       rect();
    if (part.isEmpty()) return;
    if (part == rect()) stale_ = true;
    dirty_ |= part;
    update(part);
}

void MapWindow::RedrawView() {
    // When the buffer cannot take the new size yet, both marks stay set and a later paint tries
    // again.
    if ((!stale_ && dirty_.isEmpty()) || !FitBufferToWindow()) return;
    const QRect part = stale_ ? buffer_.rect() : dirty_ & buffer_.rect();
    // Cleared before drawing, so that a rectangle invalidated during OnDraw is kept for the next
    // paint.
    stale_ = false;
    dirty_ = QRect();
    if (!control_ || part.isEmpty()) return;
    com::ComPtr<Map> keep(control_);
    gdi::DeviceContext dc(buffer_);
    if (part != buffer_.rect()) dc.IntersectClipRect(part.left(), part.top(), part.right() + 1, part.bottom() + 1);
    control_->OnDraw(dc, rect());
}

void MapWindow::paintEvent(QPaintEvent* event) {
    BusyScope busy(busy_);
    RedrawView();
    QPainter painter(this);
    painter.drawImage(event->rect(), buffer_, event->rect());
}

void MapWindow::resizeEvent(QResizeEvent* event) {
    // The buffer itself is replaced later, by the next paint or GetDC that finds no context out.
    stale_ = true;
    const QSize size = event->size();
    Deliver({{WM_SIZE, SIZE_RESTORED, ui::PackPoint(size.width(), size.height())}}, event);
}

void MapWindow::Deliver(const std::vector<ui::WindowMessage>& messages, QEvent* event) {
    BusyScope busy(busy_);
    bool handled = false;
    for (const ui::WindowMessage& message : messages) {
        // Asked before each message, since an earlier one may have made the control detach.
        if (!control_) break;
        com::ComPtr<Map> keep(control_);
        // The call stands left of the ||, so later messages are still delivered once one was
        // handled.
        handled = control_->OnWindowMessage(message) || handled;
    }
    event->setAccepted(handled);
}

void MapWindow::mousePressEvent(QMouseEvent* event) { Deliver(ui::ToWindowMessages(*event), event); }
void MapWindow::mouseReleaseEvent(QMouseEvent* event) { Deliver(ui::ToWindowMessages(*event), event); }
void MapWindow::mouseDoubleClickEvent(QMouseEvent* event) { Deliver(ui::ToWindowMessages(*event), event); }
void MapWindow::mouseMoveEvent(QMouseEvent* event) { Deliver(ui::ToWindowMessages(*event), event); }
void MapWindow::keyPressEvent(QKeyEvent* event) { Deliver(ui::ToWindowMessages(*event), event); }
void MapWindow::keyReleaseEvent(QKeyEvent* event) { Deliver(ui::ToWindowMessages(*event), event); }
void MapWindow::wheelEvent(QWheelEvent* event) { Deliver(ui::ToWindowMessages(*event), event); }

void MapWindow::contextMenuEvent(QContextMenuEvent* event) {
    // A request made with the mouse follows the right button's messages, which the tool has had.
    if (event->reason() != QContextMenuEvent::Keyboard) {
        event->accept();
        return;
    }
    Deliver({{WM_CONTEXTMENU, 0, kContextMenuFromKeyboard}}, event);
}

void MapWindow::enterEvent(QEnterEvent* event) {
    ui::SetCursorWindow(this);
    QWidget::enterEvent(event);
}

// Refusing the move makes Qt hand Tab on to keyPressEvent.
bool MapWindow::focusNextPrevChild(bool) { return false; }

}  // namespace ux
