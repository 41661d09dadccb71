/*
 * Supplies the bindings, checks and enabling rules with which the shared dialog and page classes
 * edit one LaserHitPointTechnics, held by reference and so required to outlive them. The hole
 * dialog opens the advanced one on the same object, so a second power accepted there is already
 * stored while the hole dialog is still open. The page works on the global settings instead: it
 * reads them before showing and writes them after a change.
 */
#include "app/technics/dialogs/HitPointDialogs.h"

namespace technics::dialogs {

namespace {

// Positions in the value list; they must follow the first three entries of
// CHoleOptionsDlg::Bindings.
enum HoleValue { kHolePowerValue, kIntervalValue, kRadiationTimeValue };

}  // namespace

// With these rules bad numbers are refused even when nothing was changed, and Cancel also clears a
// flag taken over from the advanced dialog.
CHoleOptionsDlg::CHoleOptionsDlg(LaserHitPointTechnics& technics, QWidget* parent)
    : TechnicsDialog(
          kTemplate,
          {.okButton = kOkButton, .cancelButton = kCancelButton, .checkBeforeCompare = true, .cancelClearsFlag = true},
          parent),
      technics_(technics) {}

std::vector<int> CHoleOptionsDlg::LocalisedControls() const {
    return {kHoleOnCenter, kBlow, kAdvancedButton, kOkButton, kCancelButton};
}

std::vector<FieldBinding> CHoleOptionsDlg::Bindings() {
    return {{{kPower}, &technics_.workPower},
            {{kInterval}, &technics_.gapLength, Shown::Fixed, 5},
            {{kRadiationTime}, &technics_.delayTime},
            {{kHoleOnCenter}, &technics_.hitType, Shown::Check},
            {{kBlow}, &technics_.blowType, Shown::Check}};
}

void CHoleOptionsDlg::ConnectControls() {
    OnClicked(*this, kHoleOnCenter, [this] { UpdateControls(); });
    OnClicked(*this, kAdvancedButton, [this] {
        CHitPointAdvancedDlg advanced(technics_, this);
        RunAdvanced(advanced);
    });
}

void CHoleOptionsDlg::UpdateControls() {
    EnableControl(*this, kInterval, !IsChecked(*this, kHoleOnCenter));
    EnableControl(*this, kAdvancedButton, AdvancedOptionsAllowed());
}

bool CHoleOptionsDlg::Acceptable(const FieldValues& values) const {
    // The interval counts also while "Hole on center" disables it.
    return values[kHolePowerValue] >= 0.0 && values[kIntervalValue] > 0.0 && values[kRadiationTimeValue] > 0.0;
}

CHitPointAdvancedDlg::CHitPointAdvancedDlg(LaserHitPointTechnics& technics, QWidget* parent)
    : TechnicsDialog(kTemplate, {}, parent), technics_(technics) {}

std::vector<FieldBinding> CHitPointAdvancedDlg::Bindings() { return {{{kPower2}, &technics_.workPower2}}; }

void CHitPointAdvancedDlg::UpdateControls() { EnableControl(*this, kPower2, SecondLaserAvailable()); }

CHitPointParamPage::CHitPointParamPage(LaserHitPointTechnics& technics, QWidget* parent)
    : TechnicsPage(kTemplate, kLaserOutputCaption, parent), technics_(technics) {}

std::vector<FieldBinding> CHitPointParamPage::Bindings() {
    return {{{kFrequency}, &technics_.frequency, Shown::Integer}};
}

void CHitPointParamPage::LoadPage() {
    // Has to come before ShowFields, which shows whatever the fields hold at that moment.
    technics_.ReadGlobalSettings();
    ShowFields(*this, Bindings());
}

int CHitPointParamPage::SavePage() {
    const std::vector<FieldBinding> bindings = Bindings();
    const std::optional<FieldValues> values = TakeOrComplain(bindings);
    // Zero covers two cases: an unreadable edit, which TakeOrComplain has already reported, and an
    // unchanged frequency.
    if (!values || SameAsFields(bindings, *values)) return 0;
    StoreFields(bindings, *values);
    technics_.WriteGlobalSettings();
    return 1;
}

}  // namespace technics::dialogs
