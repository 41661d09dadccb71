#pragma once
// The "Check data options" dialog (template 199) of the data check command: which checks run, the
// two tolerances, and the Check button, which runs the check over the selection (or the whole
// drawing) as often as the operator presses it. Each run selects the failing objects, keeps the
// check's markers for the tool to draw, shows the number of failures and brings them into view.
//
// The choices live in section "DataCheck" of the library's settings file. The key "overlap" holds
// the self-intersection box and "selfinter" the overlap box, as the check itself reads them. A
// tolerance that is no number, not finite or negative is refused before anything is written.
#include "commands/base/DrawingAccess.h"
#include "commands/edit/check/CheckMarkers.h"
#include "shell/localisation/TemplateDialog.h"

class QAbstractButton;
class QLineEdit;

namespace kestrix {

class CheckDataOptionsDlg final : public shell::TemplateDialog {
public:
    static constexpr int kTemplate = 199;
    static constexpr int kClosedBox = 294;
    static constexpr int kOverlapBox = 288;
    static constexpr int kSelfIntersectBox = 285;
    static constexpr int kOverlapTolerance = 372;
    static constexpr int kIntersectBox = 1044;
    static constexpr int kIntersectTolerance = 373;
    static constexpr int kResultLine = 1000;
    static constexpr int kCheckButton = 231;

    // The markers are the tool's list, which each check replaces.
    CheckDataOptionsDlg(IZvApplication* app, MarkerList& markers, QWidget* parent);

    // Runs the check as the Check button does; false when a tolerance was refused.
    bool RunCheck();

protected:
    bool OnInitDialog() override;

private:
    void Localize();
    void ShowSettings();
    // The check flags of the boxes, and the boxes' states written to their keys.
    LONG CheckFlags() const;
    void WriteSettings() const;
    // The layer the check is confined to: the one of "CheckLayerCode" when it holds data to check.
    com::ComPtr<IUxLayer> ConfiningLayer() const;
    // "Check result:" and the number of failures in the result line.
    void ShowResult(size_t failures);
    // Moves the view onto the failures, grown by 10 on each side, when one lies outside it.
    void FitViewToSelection();

    com::ComPtr<IZvApplication> app_;
    MarkerList& markers_;
};

}  // namespace kestrix
