/*
 * Connects the controls of the cut options, advanced cut options and cut settings page to the
 * fields of one OrvaneTechnics, which each of them holds by reference. Bindings pairs controls
 * with fields, and the parsed values come back in the same order, so the checks and adjustments
 * find a value by its position. The layer dialog opens the advanced one on the same technics. The
 * page reads the program settings when it loads, and on saving checks the values before it stores
 * and writes them.
 */
#include "app/technics/dialogs/CutDialogs.h"

#include <cmath>

#include "app/shell/program/ProgramSettings.h"
#include "shell/settings/NumberText.h"

namespace technics::dialogs {

namespace {

// Positions of the values in the bindings of the layer dialog and of the advanced dialog.
enum CutOptionsValue { kSpeedValue, kPowerValue, kCornerPowerValue };
// Positions count bindings, not controls: the two order buttons share position 1, which puts
// kPower2 at 7 and the corner acceleration at 20. Inserting a binding shifts all the later
// positions, so these numbers must move with it.
enum CutAdvancedValue {
    kPower2Value = 7,
    kCornerPower2Value,
    kDashLengthValue = 13,
    kDashSpaceValue,
    kCornerAccelerationValue = 20
};
// Positions in CCutParamPage::Bindings, which has its own order: the corner acceleration is at 3
// here but at 20 in the advanced dialog.
enum CutPageValue { kDisperseValue = 1, kPageCornerAccelerationValue = 3 };

// The smallest disperse length is itself a program setting; the text below is the default passed
// when reading it.
constexpr const char* kDisperseMinKey = "OrvaneDisperseMinLength";
constexpr const char* kDisperseFloor = "0.02";
// The configuration type under which the page's values reach the program settings.
constexpr std::int32_t kProgramWriteType = 2;

}  // namespace

CCutOptionsDlg::CCutOptionsDlg(OrvaneTechnics& technics, QWidget* parent)
    : TechnicsDialog(kTemplate, {}, parent), technics_(technics) {}

std::vector<int> CCutOptionsDlg::LocalisedControls() const { return {509, 510, 512, kAdvancedButton, 1, 2}; }

// The first three entries must stay in the order of CutOptionsValue. The three blow buttons form
// one radio group and so give a single value.
std::vector<FieldBinding> CCutOptionsDlg::Bindings() {
    return {{{kSpeed}, &technics_.speed},
            {{kPower}, &technics_.workPower},
            {{kCornerPower}, &technics_.cornerPower},
            {{kOverlap}, &technics_.closeGapLength, Shown::Fixed, 5},
            {{509, 510, 512}, &technics_.blowType, Shown::Radio}};
}

// The advanced dialog gets the same technics, so both dialogs work on one set of fields, and this
// dialog as its parent.
void CCutOptionsDlg::ConnectControls() {
    OnClicked(*this, kAdvancedButton, [this] {
        CCutAdvancedDlg advanced(technics_, this);
        RunAdvanced(advanced);
    });
}

void CCutOptionsDlg::UpdateControls() { EnableControl(*this, kAdvancedButton, AdvancedOptionsAllowed()); }

// Zero power is accepted, but zero speed is not.
bool CCutOptionsDlg::Acceptable(const FieldValues& values) const {
    return values[kSpeedValue] > 0.0 && values[kPowerValue] >= 0.0 && values[kCornerPowerValue] >= 0.0;
}

MotionValues CCutOptionsDlg::MotionValuesOf(const FieldValues& values) const {
    return {{MotionValue::Speed, values[kSpeedValue]}};
}

// Compares magnitudes: power 50 with corner power 80 gives 50 for both, while power 50 with 30
// stays as typed. The control is rewritten as well, because changing the value alone would leave
// the old 80 on screen.
void CCutOptionsDlg::Adjust(FieldValues& values) {
    // The corner power never exceeds the work power.
    if (std::fabs(values[kPowerValue]) < std::fabs(values[kCornerPowerValue])) {
        values[kCornerPowerValue] = values[kPowerValue];
        SetControlText(*this, kCornerPower, shell::FormatFixed(values[kPowerValue], 2));
    }
    for (const int value : {kSpeedValue, kPowerValue, kCornerPowerValue}) values[value] = std::fabs(values[value]);
}

CCutAdvancedDlg::CCutAdvancedDlg(OrvaneTechnics& technics, QWidget* parent)
    : TechnicsDialog(kTemplate, {.okButton = kOkButton}, parent), technics_(technics) {}

std::vector<int> CCutAdvancedDlg::LocalisedControls() const {
    return {552, 367, 397, 8291, 1001, 8433, 8207, kMoveCut, kOkButton};
}

// CutAdvancedValue depends on this order.
std::vector<FieldBinding> CCutAdvancedDlg::Bindings() {
    OrvaneTechnics& t = technics_;
    return {{{423}, &t.frequency, Shown::Integer},
            {{kOrder.original, kOrder.optimize}, &t.orderType, Shown::Radio},
            {{kOrder.innerToOuter}, &t.innerToOuter, Shown::Check},
            {{kOrder.downToUp}, &t.downToUp, Shown::Check},
            {{kOrder.blockHeight}, &t.blockHeight},
            {{kOrder.autoDirection}, &t.autoDirection, Shown::Check},
            {{kOrder.gapOptimise}, &t.gapOptimisation, Shown::Check},
            {{kPower2}, &t.workPower2},
            {{kCornerPower2}, &t.cornerPower2},
            {{8013}, &t.delayBeforeLaserOn},
            {{8014}, &t.delayAfterLaserOn},
            {{8015}, &t.delayBeforeLaserOff},
            {{8016}, &t.delayAfterLaserOff},
            {{8213}, &t.dashLength},
            {{285}, &t.dashSpace},
            {{8207}, &t.spaceFirst, Shown::Check},
            {{kMoveCut}, &t.moveCut, Shown::Check},
            {{413}, &t.moveCutDelay},
            {{414}, &t.liftLength},
            {{474}, &t.laserDoorDelay},
            {{393}, &t.cornerAcceleration}};
}

// The order controls and the move-cut box both lead to UpdateControls, so one method decides what
// is enabled, whichever of them was clicked.
void CCutAdvancedDlg::ConnectControls() {
    ConnectOrderRules(*this, kOrder, [this] { UpdateControls(); });
    OnClicked(*this, kMoveCut, [this] { UpdateControls(); });
}

// Recomputes the whole state from the check boxes, so it can run at any time and any number of
// times. Controls 413 and 414 follow the move-cut box; the two second powers depend on the machine
// having a second laser.
void CCutAdvancedDlg::UpdateControls() {
    ApplyOrderRules(*this, kOrder);
    const bool moveCut = IsChecked(*this, kMoveCut);
    EnableControl(*this, 413, moveCut);
    EnableControl(*this, 414, moveCut);
    const bool secondLaser = SecondLaserAvailable();
    EnableControl(*this, kPower2, secondLaser);
    EnableControl(*this, kCornerPower2, secondLaser);
}

bool CCutAdvancedDlg::Acceptable(const FieldValues& values) const {
    return DashLineCuttable(values[kDashLengthValue], values[kDashSpaceValue]);
}

MotionValues CCutAdvancedDlg::MotionValuesOf(const FieldValues& values) const {
    return {{MotionValue::Acceleration, values[kCornerAccelerationValue]}};
}

void CCutAdvancedDlg::Adjust(FieldValues& values) {
    values[kPower2Value] = std::fabs(values[kPower2Value]);
    values[kCornerPower2Value] = std::fabs(values[kCornerPower2Value]);
}

CCutParamPage::CCutParamPage(OrvaneTechnics& technics, QWidget* parent)
    : TechnicsPage(kTemplate, kLaserOutputCaption, parent), technics_(technics),
      circles_(*this, kCircleTable, technics.circleSpeeds, kNewCircleSpeedRow) {}

std::vector<int> CCutParamPage::LocalisedControls() const {
    return {552, 367, 397, 8291, 1001, 8433, kCircleTable.add, kCircleTable.remove, kCircleTable.modify};
}

std::vector<FieldBinding> CCutParamPage::Bindings() {
    OrvaneTechnics& t = technics_;
    return {{{541}, &t.frequency, Shown::Integer},
            {{kDisperse}, &t.disperseLength, Shown::Fixed, 5},
            {{389}, &t.gasHoldTime, Shown::Fixed, 5},
            {{393}, &t.cornerAcceleration, Shown::Fixed, 5},
            {{421}, &t.xBacklash, Shown::Fixed, 5},
            {{422}, &t.yBacklash, Shown::Fixed, 5},
            {{kOrder.original, kOrder.optimize}, &t.orderType, Shown::Radio},
            {{kOrder.innerToOuter}, &t.innerToOuter, Shown::Check},
            {{kOrder.downToUp}, &t.downToUp, Shown::Check},
            {{kOrder.autoDirection}, &t.autoDirection, Shown::Check},
            {{kOrder.gapOptimise}, &t.gapOptimisation, Shown::Check},
            {{kOrder.blockHeight}, &t.blockHeight, Shown::Fixed, 5}};
}

void CCutParamPage::ConnectControls() {
    circles_.Create();
    ConnectOrderRules(*this, kOrder, [this] { ApplyOrderRules(*this, kOrder); });
}

// The settings are read first because ShowFields and the circle list show what the technics then
// holds. The order rules come last, since they work on the controls that ShowFields has just
// filled.
void CCutParamPage::LoadPage() {
    technics_.ReadGlobalSettings();
    ShowFields(*this, Bindings());
    circles_.Refresh();
    ApplyOrderRules(*this, kOrder);
}

// Returns 0 when the input is refused and 1 once it is written. Both refusals come before
// StoreFields, so they leave the bound fields as they were.
int CCutParamPage::SavePage() {
    const std::vector<FieldBinding> bindings = Bindings();
    std::optional<FieldValues> values = TakeOrComplain(bindings);
    if (!values) return 0;
    // The page makes this check itself, where the dialogs hand their motion values over through
    // MotionValuesOf.
    if (!MotionValuesRunnable(this, {{MotionValue::Acceleration, (*values)[kPageCornerAccelerationValue]}},
                              errorCaption_))
        return 0;
    // Circle rows that do not join bring a warning, but the save goes on.
    if (!RowsJoin(technics_.circleSpeeds)) ShowWarning(this, kCircleSpeedErrorText, kLaserOutputCaption);
    const double floor = shell::ParseDouble(orvane::ReadProfileString(technics_.code, kDisperseMinKey, kDisperseFloor));
    if ((*values)[kDisperseValue] < floor) {
        // Both the control and the parsed value change, because StoreFields works from the values
        // and not from the text on screen.
        SetControlText(*this, kDisperse, kDisperseFloor);
        (*values)[kDisperseValue] = shell::ParseDouble(kDisperseFloor);
    }
    StoreFields(bindings, *values);
    // The page has no control for this field; each save resets it.
    technics_.overlapLength = 0.0;
    // The type must be set before the write, which depends on it, and goes back to 0 afterwards
    // whatever it was before.
    technics_.cfgType = kProgramWriteType;
    technics_.WriteGlobalSettings();
    technics_.cfgType = 0;
    return 1;
}

}  // namespace technics::dialogs
