#pragma once
// A bar that docks at any side of the frame or floats, and whose docked size the operator
// changes by dragging the 6-pixel edge on the side that faces the frame's centre. A drag adds the
// edge's move toward the centre to the docked size, capped at the old size plus the frame's
// client extent and never below 200. Children of the bar live in Client().
//
// The frame is a QMainWindow; the bar docks in its dock areas, which stand for the frame's four
// dock bars (kTopDockBar and the three after it).
#include <QDockWidget>
#include <QPointer>

#include <cstdint>

class QMainWindow;
class QRubberBand;

namespace shell {

class DockingBarBody;

class CDockingBar : public QDockWidget {
public:
    static constexpr int kEdgeWidth = 6;
    static constexpr int kMinimumSize = 200;
    // The numbers of the frame's dock bars.
    static constexpr int kTopDockBar = 59419;
    static constexpr int kLeftDockBar = 59420;
    static constexpr int kRightDockBar = 59421;
    static constexpr int kBottomDockBar = 59422;

    explicit CDockingBar(QWidget* parent = nullptr);
    ~CDockingBar() override;

    // Sets the docked and floating sizes to (width, height) and makes the bar a child of the frame
    // with the control number; the frame docks it. Returns true.
    virtual bool Create(QMainWindow* frame, int width, int height, int controlNumber, uint32_t style = 0);

    // The dock bar the bar sits in, or 0 while it floats or has no frame.
    int DockBarNumber() const;
    bool IsHorzDocked() const;
    bool IsFloating() const { return isFloating(); }

    QSize HorzDockedSize() const { return sizeHorz_; }
    QSize VertDockedSize() const { return sizeVert_; }
    QSize FloatingSize() const { return sizeFloat_; }
    // Makes the width the bar's docked width at a side, as a drag of its edge would, also while
    // the bar is hidden or docked elsewhere; the frame takes it at its next idle time.
    void SetVertDockedWidth(int width);
    // The size the bar asks for while docked: across the whole frame side (+4, or 32767 when
    // stretched) and its docked extent the other way.
    QSize CalcFixedLayout(bool stretch, bool horizontal) const;
    QSize sizeHint() const override;

    // The edge in Client()'s parent (the bar's body) coordinates; empty while floating.
    QRect EdgeRect() const;
    QWidget* Client() const { return client_; }
    bool IsTracking() const { return tracking_; }

protected:
    // Places the children of the client area when its size changes.
    virtual void OnClientResized() {}
    void hideEvent(QHideEvent* event) override;
    // A bar shown again takes its docked size back.
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class DockingBarBody;

    QMainWindow* Frame() const;
    void DockingChanged();
    void LayoutBody();
    void PaintEdge(QPainter& painter) const;
    bool StartTracking(const QPoint& bodyPoint, const QPoint& globalPoint);
    void MoveTracker(const QPoint& globalPoint);
    void EndTracking(bool accept);
    // The tracker: the edge less a pixel on each side (and 4 at the bottom of a bar docked at a
    // side), in body coordinates; TrackerRect places it at a centre in frame coordinates.
    QRect TrackerShape() const;
    QRect TrackerRect(const QPoint& centre) const;
    void ApplyDockedSize();

    QSize sizeHorz_{200, 400};
    QSize sizeVert_{200, 400};
    QSize sizeFloat_{200, 400};
    DockingBarBody* body_ = nullptr;
    QWidget* client_ = nullptr;
    bool tracking_ = false;
    QPoint pressPoint_;     // global, where the drag started
    QPoint oldCentre_;      // the edge's centre in frame coordinates at the start of the drag
    QPoint trackerCentre_;  // where the tracker's centre is now
    QPointer<QRubberBand> tracker_;
};

}  // namespace shell
