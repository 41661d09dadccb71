/*
 * Binds the pen settings to a layer dialog and a settings page. The dialog leaves its course to
 * TechnicsDialog and adds only a speed check and the motion value to test. The page creates its
 * circle speed list while connecting controls, fills it on loading, and checks the numbers before
 * storing them. The circle rows are not among the bindings, because the row editor changes them in
 * the technics directly.
 */
#include "app/technics/dialogs/PenDialogs.h"

#include <cmath>

namespace technics::dialogs {

namespace {

enum PenOptionsValue { kPenSpeedValue };
// The second entry of CPenParamPage::Bindings; moving the corner acceleration there means changing
// this too.
enum PenPageValue { kPenCornerAccelerationValue = 1 };

}  // namespace

CPenOptionsDlg::CPenOptionsDlg(PenCutTechnics& technics, QWidget* parent)
    : TechnicsDialog(kTemplate, {.errorCaption = kKnifeCutCaption}, parent), technics_(technics) {}

std::vector<FieldBinding> CPenOptionsDlg::Bindings() {
    return {{{kSpeed}, &technics_.speed}, {{kOverlap}, &technics_.closeGapLength}};
}

bool CPenOptionsDlg::Acceptable(const FieldValues& values) const { return values[kPenSpeedValue] > 0.0; }

MotionValues CPenOptionsDlg::MotionValuesOf(const FieldValues& values) const {
    return {{MotionValue::Speed, values[kPenSpeedValue]}};
}

void CPenOptionsDlg::Adjust(FieldValues& values) { values[kPenSpeedValue] = std::fabs(values[kPenSpeedValue]); }

// The editor gets the technics' own vector, so added, deleted or modified rows take effect at
// once, not on SavePage.
CPenParamPage::CPenParamPage(PenCutTechnics& technics, QWidget* parent)
    : TechnicsPage(kTemplate, kKnifeCutCaption, parent), technics_(technics),
      circles_(*this, kCircleTable, technics.circleSpeeds, kNewCircleSpeedRow) {}

std::vector<int> CPenParamPage::LocalisedControls() const {
    return {6511, 6512, 6513, 6514, 6516, kCircleTable.add, kCircleTable.remove, kCircleTable.modify};
}

std::vector<FieldBinding> CPenParamPage::Bindings() {
    PenCutTechnics& t = technics_;
    // Radio order gives the stored number: original is 0, optimize is 1.
    return {{{6505}, &t.disperseLength, Shown::Fixed, 4},
            {{6508}, &t.cornerAcceleration},
            {{6509}, &t.xBacklash},
            {{6510}, &t.yBacklash},
            {{6506}, &t.offsetX},
            {{6507}, &t.offsetY},
            {{8426}, &t.delayDown},
            {{8427}, &t.delayUp},
            {{kOrder.original, kOrder.optimize}, &t.orderType, Shown::Radio},
            {{kOrder.innerToOuter}, &t.innerToOuter, Shown::Check},
            {{kOrder.downToUp}, &t.downToUp, Shown::Check},
            {{kOrder.blockHeight}, &t.blockHeight},
            {{6516}, &t.autoDirection, Shown::Check}};
}

void CPenParamPage::ConnectControls() {
    // OnInitDialog connects before it loads, so the list exists when LoadPage calls Refresh.
    circles_.Create();
    ConnectOrderRules(*this, kOrder, [this] { ApplyOrderRules(*this, kOrder); });
}

void CPenParamPage::LoadPage() {
    technics_.ReadGlobalSettings();
    ShowFields(*this, Bindings());
    circles_.Refresh();
    // Follows ShowFields because it reads the ticks just set; setChecked does not emit clicked, so
    // the connected handlers do not run by themselves.
    ApplyOrderRules(*this, kOrder);
}

int CPenParamPage::SavePage() {
    const std::vector<FieldBinding> bindings = Bindings();
    const std::optional<FieldValues> values = TakeOrComplain(bindings);
    if (!values) return 0;
    if (!MotionValuesRunnable(this, {{MotionValue::Acceleration, (*values)[kPenCornerAccelerationValue]}},
                              errorCaption_))
        return 0;
    // Only a warning, and saving goes on. A row ending at 10 followed by one beginning at 10.02
    // triggers it, as the gap exceeds 0.01.
    if (!RowsJoin(technics_.circleSpeeds)) ShowWarning(this, kCircleSpeedErrorText, kKnifeCutCaption);
    // There is no SameAsFields test here: it would see only the bound fields and miss edited
    // circle rows.
    StoreFields(bindings, *values);
    technics_.WriteGlobalSettings();
    return 1;
}

}  // namespace technics::dialogs
