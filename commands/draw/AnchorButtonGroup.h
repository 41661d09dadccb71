#pragma once
// The nine anchor buttons, anchors 1 (left-top) to 9 (right-down), that the "Move Table" window
// and the window that moves the selected data share: the same controls in both templates, one
// group with one button checked. The centre is a radio button and the others are check boxes, so
// the window keeps the group itself rather than leaving it to Qt.
#include <array>
#include <functional>

class QAbstractButton;

namespace shell {
class TemplateDialog;
}

namespace kestrix {

class AnchorButtonGroup {
public:
    static constexpr std::array<int, 9> kControls = {379, 381, 384, 385, 375, 387, 388, 389, 390};

    // Finds the buttons among the window's controls; a click on one calls onClicked with its
    // anchor, on the window's thread. Controls the template lacks are passed over.
    void Attach(shell::TemplateDialog& dialog, std::function<void(int)> onClicked);
    // Checks the anchor's button and unchecks the others.
    void Check(int anchor);
    void Enable(bool enable);

private:
    std::array<QAbstractButton*, kControls.size()> buttons_{};
};

}  // namespace kestrix
