#include "shell/widgets/CSplashWnd.h"

#include <QPainter>

#include "platform/gdi/DeviceContext.h"
#include "platform/win/DataFolder.h"

namespace shell {

CSplashWnd* CSplashWnd::c_pSplashWnd = nullptr;

// Owned by the frame (a window of its own, not a child), so it goes with the frame at the latest.
CSplashWnd::CSplashWnd(QWidget* frame) : QWidget(frame, Qt::Window | Qt::FramelessWindowHint) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::ArrowCursor);
}

CSplashWnd::~CSplashWnd() {
    if (c_pSplashWnd == this) c_pSplashWnd = nullptr;
}

void CSplashWnd::ShowSplashScreen(QWidget* frame) {
    if (c_pSplashWnd) return;
    c_pSplashWnd = new CSplashWnd(frame);
    if (!c_pSplashWnd->Create()) delete c_pSplashWnd;
}

void CSplashWnd::HideSplashScreen() {
    if (!c_pSplashWnd) return;
    QWidget* frame = c_pSplashWnd->parentWidget();
    delete c_pSplashWnd;
    if (frame) frame->repaint();
}

bool CSplashWnd::Create() {
    // The whole path, however long: the data folder is not cut short.
    if (!reader_.Load(win::DataFolder() / "HFACE.bmp", picture_)) return false;
    resize(kWidth, kHeight);
    if (QWidget* owner = parentWidget()) {
        QRect placed(QPoint(0, 0), size());
        placed.moveCenter(owner->frameGeometry().center());
        move(placed.topLeft());
    }
    DrawPicture();
    show();
    repaint();
    return true;
}

void CSplashWnd::DrawPicture() {
    backBuffer_ = QImage(kWidth, kHeight, QImage::Format_RGB32);
    backBuffer_.fill(Qt::white);
    gdi::DeviceContext dc(backBuffer_);
    picture_.Draw(dc, 0, 0, kWidth, kHeight, true);
}

void CSplashWnd::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(0, 0, backBuffer_);
}

}  // namespace shell
