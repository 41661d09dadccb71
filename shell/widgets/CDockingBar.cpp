/*
 * Splits a dock widget's body into a client area and a draggable edge, and remembers one size for
 * docking at top or bottom, one for docking at a side and one for floating. The body widget passes
 * mouse, paint and resize events to the bar. A drag moves a tracker over the frame, and the
 * remembered size changes when the drag is accepted. The frame takes a docked size through
 * ApplyDockedSize, mostly called from a zero timer so that the frame's own layout comes first.
 * Sizes the frame gives come back through resizeEvent and are remembered in turn.
 */
#include "shell/widgets/CDockingBar.h"

#include <QMainWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QRubberBand>
#include <QTimer>
#include <algorithm>

#include "shell/localisation/ControlNumbers.h"
#include "shell/widgets/WidgetPainting.h"

namespace shell {

// The area of the bar below its title: the edge, painted and dragged here, and the client area.
class DockingBarBody : public QWidget {
public:
    explicit DockingBarBody(CDockingBar& bar) : QWidget(&bar), bar_(bar) {
        setAutoFillBackground(true);
        // Moves must arrive with no button down too, or the resize cursor would not appear over
        // the edge.
        setMouseTracking(true);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        bar_.PaintEdge(painter);
    }
    void resizeEvent(QResizeEvent*) override { bar_.LayoutBody(); }
    void mousePressEvent(QMouseEvent* event) override {
        // The body point decides whether the press hits the edge; the global point is the origin
        // that later moves are measured from.
        if (event->button() == Qt::LeftButton &&
            bar_.StartTracking(event->position().toPoint(), event->globalPosition().toPoint()))
            return;
        QWidget::mousePressEvent(event);
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        // During a drag the pointer may leave the edge, so the cursor is left alone until the drag
        // ends.
        if (bar_.IsTracking()) {
            bar_.MoveTracker(event->globalPosition().toPoint());
            return;
        }
        if (bar_.EdgeRect().contains(event->position().toPoint())) {
            setCursor(bar_.IsHorzDocked() ? Qt::SizeVerCursor : Qt::SizeHorCursor);
        } else {
            unsetCursor();
        }
        QWidget::mouseMoveEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (bar_.IsTracking() && event->button() == Qt::LeftButton) {
            bar_.EndTracking(true);
            return;
        }
        QWidget::mouseReleaseEvent(event);
    }

private:
    CDockingBar& bar_;
};

CDockingBar::CDockingBar(QWidget* parent) : QDockWidget(parent) {
    setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    // Body and client exist before setWidget and the connections, since LayoutBody, which these
    // can lead to, uses both.
    body_ = new DockingBarBody(*this);
    client_ = new QWidget(body_);
    setWidget(body_);
    connect(this, &QDockWidget::dockLocationChanged, this, [this] { DockingChanged(); });
    connect(this, &QDockWidget::topLevelChanged, this, [this] { DockingChanged(); });
}

// The tracker is a child of the frame, not of the bar, so the bar deletes it. If the frame went
// first, the QPointer is already null and the delete does nothing.
CDockingBar::~CDockingBar() { delete tracker_.data(); }

bool CDockingBar::Create(QMainWindow* frame, int width, int height, int controlNumber, uint32_t /*style*/) {
    sizeHorz_ = sizeVert_ = sizeFloat_ = QSize(width, height);
    setParent(frame);
    SetControlNumber(this, controlNumber);
    resize(width, height);
    return true;
}

// Null whenever the parent is not a QMainWindow, so callers test the result.
QMainWindow* CDockingBar::Frame() const { return qobject_cast<QMainWindow*>(parentWidget()); }

int CDockingBar::DockBarNumber() const {
    const QMainWindow* frame = Frame();
    // With 0 the bar has no edge, which also means that no drag can start.
    if (!frame || isFloating()) return 0;
    switch (frame->dockWidgetArea(const_cast<CDockingBar*>(this))) {
    case Qt::TopDockWidgetArea:
        return kTopDockBar;
    case Qt::LeftDockWidgetArea:
        return kLeftDockBar;
    case Qt::RightDockWidgetArea:
        return kRightDockBar;
    case Qt::BottomDockWidgetArea:
        return kBottomDockBar;
    default:
        return 0;
    }
}

// False for a floating bar as well as for one at a side; code that needs to tell these apart tests
// DockBarNumber() for 0.
bool CDockingBar::IsHorzDocked() const {
    const int dockBar = DockBarNumber();
    return dockBar == kTopDockBar || dockBar == kBottomDockBar;
}

QSize CDockingBar::CalcFixedLayout(bool stretch, bool horizontal) const {
    const QMainWindow* frame = Frame();
    if (horizontal) {
        // In a frame 1000 wide, a bar with a docked height of 400 asks for 1004 by 400.
        const int width = stretch ? 32767 : (frame ? frame->width() : sizeHorz_.width()) + 4;
        return QSize(width, sizeHorz_.height());
    }
    const int height = stretch ? 32767 : (frame ? frame->height() : sizeVert_.height()) + 4;
    return QSize(sizeVert_.width(), height);
}

QSize CDockingBar::sizeHint() const {
    if (isFloating() || DockBarNumber() == 0) return sizeFloat_;
    return CalcFixedLayout(false, IsHorzDocked());
}

// The edge lies opposite the docked side: in a body of 300 by 200 docked left it is x 294 to 299
// over the full height.
QRect CDockingBar::EdgeRect() const {
    const QRect body = body_->rect();
    switch (DockBarNumber()) {
    case kTopDockBar:
        return QRect(0, body.height() - kEdgeWidth, body.width(), kEdgeWidth);
    case kLeftDockBar:
        return QRect(body.width() - kEdgeWidth, 0, kEdgeWidth, body.height());
    case kRightDockBar:
        return QRect(0, 0, kEdgeWidth, body.height());
    case kBottomDockBar:
        return QRect(0, 0, body.width(), kEdgeWidth);
    default:
        return {};
    }
}

void CDockingBar::LayoutBody() {
    QRect client = body_->rect();
    switch (DockBarNumber()) {
    case kTopDockBar:
        client.setBottom(client.bottom() - kEdgeWidth);
        break;
    case kLeftDockBar:
        client.setRight(client.right() - kEdgeWidth);
        break;
    case kRightDockBar:
        client.setLeft(client.left() + kEdgeWidth);
        break;
    case kBottomDockBar:
        client.setTop(client.top() + kEdgeWidth);
        break;
    default:
        break;
    }
    // Compared before setGeometry, after which the two sizes would be equal. A client that moves
    // without changing size, as when the bar changes sides, gets no OnClientResized.
    const bool resized = client.size() != client_->size();
    client_->setGeometry(client);
    body_->update();
    if (resized) OnClientResized();
}

void CDockingBar::PaintEdge(QPainter& painter) const {
    const QRect edge = EdgeRect();
    if (!edge.isEmpty()) DrawEdge3d(painter, edge, palette(), true);
}

void CDockingBar::DockingChanged() {
    // The body may keep its size when the docking side changes and then gets no resize event, so
    // the edge is moved here.
    LayoutBody();
    if (isFloating()) {
        resize(sizeFloat_);
    } else {
        // Deferred so that the frame finishes docking the bar first; having the bar as context
        // drops the call if the bar is destroyed before then.
        QTimer::singleShot(0, this, [this] { ApplyDockedSize(); });
    }
}

void CDockingBar::resizeEvent(QResizeEvent* event) {
    QDockWidget::resizeEvent(event);
    // A size the frame gave the bar (its own splitters, a smaller window) is the size from then on.
    const QMainWindow* frame = Frame();
    // Sizes met during a drag or while bar or frame is hidden are not the operator's choice and
    // are not remembered.
    if (tracking_ || !frame || !frame->isVisible() || !isVisible()) return;
    if (isFloating()) {
        sizeFloat_ = size();
    } else if (DockBarNumber() != 0) {
        // Docked, just the extent across the docked side is kept; the other one follows the frame.
        if (IsHorzDocked()) {
            sizeHorz_.setHeight(height());
        } else {
            sizeVert_.setWidth(width());
        }
    }
}

QRect CDockingBar::TrackerShape() const {
    QRect tracker = EdgeRect().adjusted(1, 1, -1, -1);
    // For the 300 by 200 body docked left, the 6 by 200 edge gives a tracker of 4 by 198, then 4
    // by 194.
    if (!IsHorzDocked()) tracker.setBottom(tracker.bottom() - 4);
    return tracker;
}

QRect CDockingBar::TrackerRect(const QPoint& centre) const {
    QRect tracker = TrackerShape();
    tracker.moveCenter(centre);
    return tracker;
}

bool CDockingBar::StartTracking(const QPoint& bodyPoint, const QPoint& globalPoint) {
    QMainWindow* frame = Frame();
    const QRect edge = EdgeRect();
    if (tracking_ || !frame || edge.isEmpty() || !edge.contains(bodyPoint)) return false;
    tracking_ = true;
    pressPoint_ = globalPoint;
    // Kept in frame coordinates because the tracker is the frame's child.
    oldCentre_ = trackerCentre_ = body_->mapTo(frame, TrackerShape().center());
    // The tracker is a window of its own over the frame, so that nothing is drawn on the frame
    // outside its painting.
    if (!tracker_) tracker_ = new QRubberBand(QRubberBand::Line, frame);
    tracker_->setGeometry(TrackerRect(trackerCentre_));
    tracker_->show();
    return true;
}

void CDockingBar::MoveTracker(const QPoint& globalPoint) {
    const QPoint moved = globalPoint - pressPoint_;
    // Measured from the press, not from the last move, so rounding or lost moves do not add up.
    // Movement along the edge is dropped, and the bar keeps its size until EndTracking.
    trackerCentre_ = oldCentre_ + (IsHorzDocked() ? QPoint(0, moved.y()) : QPoint(moved.x(), 0));
    if (tracker_) tracker_->setGeometry(TrackerRect(trackerCentre_));
}

void CDockingBar::EndTracking(bool accept) {
    if (!tracking_) return;
    // Cleared before any resize, so that resizeEvent remembers sizes again.
    tracking_ = false;
    if (tracker_) tracker_->hide();
    const QMainWindow* frame = Frame();
    if (!accept || !frame) return;
    const QPoint moved = trackerCentre_ - oldCentre_;
    int towardCentre = 0;
    switch (DockBarNumber()) {
    case kTopDockBar:
        towardCentre = moved.y();
        break;
    case kBottomDockBar:
        // Toward the centre is up for a bottom bar: a drag from y 500 to 470 moves by -30 and adds
        // 30.
        towardCentre = -moved.y();
        break;
    case kLeftDockBar:
        towardCentre = moved.x();
        break;
    case kRightDockBar:
        towardCentre = -moved.x();
        break;
    default:
        return;
    }
    const bool horizontal = IsHorzDocked();
    int& docked = horizontal ? sizeHorz_.rheight() : sizeVert_.rwidth();
    const int frameExtent = horizontal ? frame->rect().height() : frame->rect().width();
    // The minimum is applied last and so wins over the cap. From 250, a drag of 40 inward gives
    // 290; one of 100 outward gives 150, raised to 200. The reference writes straight into the
    // remembered size.
    docked = std::max(std::min(docked + towardCentre, docked + frameExtent), kMinimumSize);
    QTimer::singleShot(0, this, [this] { ApplyDockedSize(); });
}

void CDockingBar::hideEvent(QHideEvent* event) {
    // The tracker would stay visible over the frame when the bar goes, so a running drag is
    // cancelled with the sizes unchanged.
    EndTracking(false);
    QDockWidget::hideEvent(event);
}

void CDockingBar::showEvent(QShowEvent* event) {
    QDockWidget::showEvent(event);
    // The frame lays out a bar that comes back with no more than its least size, which the bar
    // would then keep: the sizes it had are put back once the frame has laid it out.
    QTimer::singleShot(0, this, [this, horizontal = sizeHorz_, vertical = sizeVert_] {
        // These copies date from the moment of showing; resizeEvent may have overwritten the
        // fields since.
        sizeHorz_ = horizontal;
        sizeVert_ = vertical;
        ApplyDockedSize();
    });
}

void CDockingBar::SetVertDockedWidth(int width) {
    sizeVert_.setWidth(std::max(width, kMinimumSize));
    // If the bar floats, this call does nothing and the width waits until DockingChanged applies
    // it at a side.
    QTimer::singleShot(0, this, [this] { ApplyDockedSize(); });
}

void CDockingBar::ApplyDockedSize() {
    QMainWindow* frame = Frame();
    // Tested again here because the bar may have been floated between the timer's start and this
    // call.
    if (!frame || isFloating() || DockBarNumber() == 0) return;
    const bool horizontal = IsHorzDocked();
    frame->resizeDocks({this}, {horizontal ? sizeHorz_.height() : sizeVert_.width()},
                       horizontal ? Qt::Vertical : Qt::Horizontal);
}

}  // namespace shell
