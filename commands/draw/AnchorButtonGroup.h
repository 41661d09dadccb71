#pragma once
// The anchor group that the "Move Table" window and the window that moves the selected data share:
// the same controls in both templates.
// - AnchorButtonGroup: the nine anchor buttons, anchors 1 (left-top) to 9 (right-down), one group
//   with one button checked. The centre is a radio button and the others are check boxes, so the
//   window keeps the group itself rather than leaving it to Qt.
// - AnchorPositionDialog: the window part around them: the anchor it shows, the position label and
//   boxes, Refresh and Apply. Each window says what the position is and what Apply does.
#include <array>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "core/interfaces/ApplicationInterfaces.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ErrorInfo.h"
#include "shell/localisation/TemplateDialog.h"

class QAbstractButton;
class QLineEdit;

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

// Every handler runs its body guarded: a failed core call ends that step and leaves its error
// information for the host; nothing is thrown into the window's event loop.
class AnchorPositionDialog : public shell::TemplateDialog {
public:
    // The anchor buttons of anchors 1 (left-top) to 9 (right-down).
    static constexpr auto kAnchorButtons = AnchorButtonGroup::kControls;
    static constexpr int kPositionLabel = 360;
    static constexpr int kPositionX = 366;
    static constexpr int kPositionY = 368;
    static constexpr int kRefreshButton = 230;
    static constexpr int kApplyButton = 373;

    // The anchor buttons and the window's own rows from the drawing.
    virtual void Refresh() = 0;
    // The position label and boxes, the anchor buttons and Apply.
    void EnablePosition(bool enable);

protected:
    AnchorPositionDialog(IZvApplication* app, int templateNumber, QWidget* parent);

    // Localises the window, its shared controls and then `moreControls`, in the order the window
    // asks for them; finds the position boxes and connects the anchor buttons, Refresh and Apply.
    void InitAnchorControls(std::span<const int> moreControls);
    // Connects a button of the window to a handler, run guarded.
    void ConnectButton(int control, std::function<void()> handler);
    template <class Body>
    void Guarded(Body&& body) {
        com::GuardCall([&] {
            body();
            return S_OK;
        });
    }
    virtual void Apply() = 0;

    // With a place, the position enabled and the place in the boxes with `decimals` digits; without
    // one, the position disabled and "0" in both boxes.
    void ShowPosition(const std::optional<std::pair<double, double>>& place, int decimals);
    // What the position boxes hold, text that is no number as 0.
    std::pair<double, double> TypedPosition() const;
    static std::string BoxText(const QLineEdit* box);
    static void SetBoxText(QLineEdit* box, const std::string& text);

    com::ComPtr<IZvApplication> app_;
    LONG anchor_ = 5;
    AnchorButtonGroup anchorButtons_;

private:
    void OnAnchorClicked(LONG anchor);

    QLineEdit* positionX_ = nullptr;
    QLineEdit* positionY_ = nullptr;
};

}  // namespace kestrix
