#pragma once
// A toolbar that shows each button as a colour swatch (the layer colours of the "layers" bar)
// instead of its picture: a raised frame under the mouse, a sunken one while pressed. The owner
// fills Colors() after adding the buttons, one COLORREF per button index; buttons without a
// colour are not drawn, and a disabled button's colour is faded into the bar.
#include <QColor>
#include <QToolBar>

#include <cstdint>
#include <vector>

namespace shell {

class CFlatToolBar : public QToolBar {
public:
    explicit CFlatToolBar(QWidget* parent = nullptr);

    std::vector<uint32_t>& Colors() { return colors_; }
    int PressedButton() const { return pressed_; }
    int HoverButton() const { return hover_; }

    // The index of the button under the point (toolbar coordinates), or -1.
    int HitTest(const QPoint& point) const;
    // The button's rectangle in the toolbar; empty for an index without a button.
    QRect ButtonRect(int index) const;

protected:
    void actionEvent(QActionEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    // How many parts of the bar's colour a disabled button's swatch mixes with one of its own.
    static constexpr int kFadeWeight = 3;

    int ButtonIndexOf(const QObject* widget) const;
    QColor SwatchColor(int index) const;
    void Press(int index);
    void ReleasePress();
    void Hover(int index);

    std::vector<uint32_t> colors_;
    int16_t pressed_ = -1;
    int16_t hover_ = -1;
};

}  // namespace shell
