#pragma once
// The start picture: a frameless window that shows "HFACE.bmp" from the data folder while the
// main window starts, until the view's timer hides it. At most one exists; without a readable
// picture none is made and start-up goes on.
#include <QImage>
#include <QWidget>

#include "shell/widgets/CBmpReader.h"
#include "shell/widgets/CDibPicture.h"

namespace shell {

class CSplashWnd : public QWidget {
public:
    static constexpr int kWidth = 600;
    static constexpr int kHeight = 367;

    ~CSplashWnd() override;

    // Shows the splash for the frame, centred on it, unless one is shown already. Without the
    // picture (missing, refused, or no memory for it) nothing is shown and the pointer stays null.
    static void ShowSplashScreen(QWidget* frame);
    // Destroys the splash, when one is shown, and repaints the frame it was shown for at once.
    static void HideSplashScreen();
    // The splash shown now, or null.
    static CSplashWnd* Current() { return c_pSplashWnd; }

    // What the window shows: the picture stretched over the whole window.
    const QImage& BackBuffer() const { return backBuffer_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    explicit CSplashWnd(QWidget* frame);
    bool Create();
    void DrawPicture();

    static CSplashWnd* c_pSplashWnd;

    CBmpReader reader_;
    CDibPicture picture_;
    QImage backBuffer_;
};

}  // namespace shell
