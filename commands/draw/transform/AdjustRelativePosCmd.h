#pragma once
// The adjust relative position command: with exactly two objects selected, the dialog "Adjust
// Relative Position" lets the operator pick one of nine anchors of each object's bound (1 top
// left ... 9 bottom right, as the laser origin's anchors), shows the offset from the first
// object's anchor to the second's and takes the wanted one; OK moves the second selected object so
// that the offset becomes the typed one, as one undoable step. The first object never moves.
//
// OK writes the chosen anchors to section "RelativePositionCmd" ("SourceIndex", "targetIndex");
// Esc and the close box write nothing. A selection with an object on a locked layer moves
// nothing and records nothing. The command table does not register this command.
#include <QObject>

#include <array>
#include <utility>

#include "commands/base/CommandObject.h"
#include "commands/base/library/KestrixInterfaces.h"
#include "shell/localisation/TemplateDialog.h"

class QLineEdit;
class QPushButton;

namespace kestrix {

// The offset from the source anchor of selection entry 0 to the target anchor of entry 1; (0, 0)
// when the selection does not hold exactly two objects, one of them has no bound or an anchor is
// outside 1 to 9.
std::pair<double, double> RelativeOffset(IZvApplication* app, int sourceIndex, int targetIndex);

// Dialog 207, whose 18 anchor buttons it paints itself: a blue square each, the chosen one of each
// group sunken.
class CAdjustRelativePosDlg final : public shell::TemplateDialog {
public:
    // The anchor buttons' controls, source 1 to 9 and then target 1 to 9.
    static constexpr std::array<int, 18> kAnchorButtons = {251, 254, 257, 260, 263, 266, 269, 271, 273,
                                                           275, 277, 279, 281, 283, 286, 289, 292, 296};
    static constexpr int kOffsetX = 327;
    static constexpr int kOffsetY = 329;

    CAdjustRelativePosDlg(IZvApplication* app, QWidget* parent);

    // Runs the dialog through the one modal door and applies it on OK; false on Esc.
    bool Ask();

    int SourceIndex() const { return sourceIndex_; }
    int TargetIndex() const { return targetIndex_; }
    // The vector by which OK moved the second object.
    std::pair<double, double> MoveOffset() const { return moveOffset_; }

protected:
    bool OnInitDialog() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnAnchor(int button);
    // The current offset into the edits, and every anchor button repainted.
    void UpdateDisplay();
    void PaintAnchor(QPushButton* button, int index);
    // The OK steps: the second object moved by the typed offset less the current one, the anchors
    // written.
    void Apply();

    com::ComPtr<IZvApplication> app_;
    int16_t sourceIndex_ = 5;
    int16_t targetIndex_ = 5;
    std::pair<double, double> moveOffset_{0.0, 0.0};
    std::array<QPushButton*, 18> anchors_{};
    QLineEdit* editX_ = nullptr;
    QLineEdit* editY_ = nullptr;
};

class AdjustRelativePosCmd final : public CommandObject<CLSID_AdjustRelativePosCmd, IAdjustRelativePosCmd, ICommand> {
protected:
    HRESULT OnClickBody() override;
    HRESULT EnabledBody(VARIANT_BOOL* pVal) override;
};

}  // namespace kestrix
