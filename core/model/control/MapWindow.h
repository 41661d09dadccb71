#pragma once
// The window of the Map control (Map.h tells how the two relate).
//
// The view draws into the window's back buffer, a QImage: the screen redraws of the view and the
// tools' rubber bands through GetDC/ReleaseDC, and the view through the control's drawing hook
// when a repaint of the view was asked for. InvalidateRect asks for its rectangle only: the view
// is drawn again clipped to the union of the rectangles asked for since the last paint, and only
// that part reaches the screen; a new size, or a rectangle covering the window, repaints it all.
// The paint event brings the buffer up to date and copies the part it was asked for.
//
// Qt's mouse, key and wheel events reach the control as the window messages a Windows window
// receives; the right button and the keyboard's context-menu request take the way the container's
// pre-translation gives them.
#include <QImage>
#include <QRect>
#include <QWidget>

#include <memory>
#include <vector>

#include "core/interfaces/DeviceHandles.h"
#include "platform/ui/WindowMessages.h"

namespace ux {

class Map;

class MapWindow final : public QWidget, public DrawingWindow {
public:
    MapWindow(Map& control, QWidget* parent);
    ~MapWindow() override;

    // The control is going: the window stops handing it anything.
    void Detach() { control_ = nullptr; }
    // Whether the window is inside one of its handlers, where it must not be deleted.
    bool IsBusy() const { return busy_ > 0; }
    OLE_HANDLE Handle() { return ToHandle(static_cast<DrawingWindow*>(this)); }

    // DrawingWindow
    gdi::DeviceContext* GetDC() override;
    void ReleaseDC(gdi::DeviceContext* dc) override;
    QWidget* Widget() override { return this; }
    void InvalidateRect(int32_t left, int32_t top, int32_t right, int32_t bottom) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    // Tab and Backtab are keys for the tools, not a way out of the window.
    bool focusNextPrevChild(bool next) override;

private:
    // Hands the messages to the control; the event is accepted when the control handled one.
    void Deliver(const std::vector<ui::WindowMessage>& messages, QEvent* event);
    // Gives the buffer the window's size (at least one pixel each way) unless a context drawing on
    // it is still out; false when the size could not be changed.
    bool FitBufferToWindow();
    void RedrawView();

    Map* control_;
    QImage buffer_;
    std::vector<std::unique_ptr<gdi::DeviceContext>> lent_;
    bool stale_ = true;  // the whole view is to be drawn again
    QRect dirty_;        // else this part of it
    int busy_ = 0;
};

}  // namespace ux
