/*
 * Carries the settings of a one-axis coordinate system between the page's controls and the system.
 * One table pairs each plain number with its control and serves both loading and saving, so the
 * two directions cannot drift apart. Saving edits a copy of the settings, which reaches the system
 * only after the numbers have parsed and passed the motion check.
 */
#include "app/machine/dialogs/OneAxisPage.h"

#include <array>

#include "app/machine/coords/OneAxisCoordSystem.h"
#include "app/machine/dialogs/AxisPageFields.h"
#include "app/machine/dialogs/DialogFields.h"
#include "app/shell/program/ProgramResources.h"

namespace machine {

namespace {

using Fields = OneAxisCoordSystem::PageFields;

// Each lambda returns a reference, so one entry gives ShowNumbers its source and ReadNumbers its
// target. The pulse unit is left out because it must be above 0 and is read on its own.
const std::array<NumberField<Fields>, 8> kNumbers{{
    {COneAxisPage::kRange, [](Fields& f) -> double& { return f.axis.tableLength; }, 1},
    {COneAxisPage::kDatumSpeed, [](Fields& f) -> double& { return f.axis.goOriginSpeed; }, 1},
    {COneAxisPage::kStartSpeed, [](Fields& f) -> double& { return f.startSpeed; }, 1},
    {COneAxisPage::kAcceleration, [](Fields& f) -> double& { return f.workAcc; }, 1},
    {COneAxisPage::kQuickSpeed, [](Fields& f) -> double& { return f.spaceSpeed; }, 1},
    {COneAxisPage::kFastTestSpeed, [](Fields& f) -> double& { return f.handFastMoveSpeed; }, 1},
    {COneAxisPage::kSlowTestSpeed, [](Fields& f) -> double& { return f.handSlowMoveSpeed; }, 1},
    {COneAxisPage::kOriginOffset, [](Fields& f) -> double& { return f.axis.originOffsetLen; }, 2},
}};

// The table runs from 0 to its length; the datum sits at the end its direction searches.
void PlaceTable(AxisSettings& axis) {
    // With a length of 300, direction 1 puts the datum at 300; any other direction puts it at 0.
    axis.tableMin = 0.0;
    axis.tableMax = axis.tableLength;
    axis.originPosition = axis.originDirector == 1 ? axis.tableMax : 0.0;
}

}  // namespace

COneAxisPage::COneAxisPage(OneAxisCoordSystem& system, QWidget* parent)
    : COptionPage(orvane::OrvaneResources(), IDD, parent), system_(system) {}

bool COneAxisPage::OnInitDialog() {
    LocalizeTemplate(*this);
    FillDirectionList(*this, kDirection);
    ConnectPulseUnitCalculator(*this, kCalculate, kPulseUnit,
                               {"OneCoordSys_ONEAXIS_PULSE", "OneCoordSys_ONEAXIS_LENGTH"});
    LoadPage();
    return true;
}

void COneAxisPage::LoadPage() {
    const Fields fields = system_.GetPageFields();
    ShowPulseUnit(*this, kPulseUnit, fields.onePulseMoveLength);
    ShowNumbers<Fields>(*this, fields, kNumbers);
    ShowDirection(*this, kDirection, fields.axis.originDirector);
    SetChecked(*this, kAutoDatum, fields.needRevise != 0);
}

int COneAxisPage::SavePage() {
    // The untouched copy is kept to decide about the restart further down.
    const Fields old = system_.GetPageFields();
    Fields fields = old;
    FieldReader reader(*this);
    fields.onePulseMoveLength = reader.Positive(kPulseUnit);
    ReadNumbers<Fields>(reader, fields, kNumbers);
    if (!reader.Ok()) {
        ShowParameterError(this);
        return 0;
    }
    using technics::MotionValue;
    // The range is asked for the pulse unit just typed, not the stored one, so a new unit and new
    // speeds are judged together. Returning 0 here leaves the system as it was.
    if (!MotionValuesRunnable(this, system_.MotionRangeFor(fields.onePulseMoveLength),
                              {{MotionValue::Speed, fields.axis.goOriginSpeed},
                               {MotionValue::SpeedOrZero, fields.startSpeed},
                               {MotionValue::Acceleration, fields.workAcc},
                               {MotionValue::Speed, fields.spaceSpeed},
                               {MotionValue::Speed, fields.handFastMoveSpeed},
                               {MotionValue::Speed, fields.handSlowMoveSpeed}}))
        return 0;
    fields.axis.originDirector = static_cast<std::int16_t>(ChosenDirection(*this, kDirection));
    fields.needRevise = IsChecked(*this, kAutoDatum) ? 1 : 0;
    const bool restart = fields.onePulseMoveLength != old.onePulseMoveLength ||
                         fields.axis.tableLength != old.axis.tableLength || fields.needRevise != old.needRevise;
    // Needs the new length and direction, so it runs after both are set and before the fields are
    // stored.
    PlaceTable(fields.axis);
    system_.SetPageFields(fields);
    // Start follows SetPageFields so that the restart comes after the new values are in place.
    if (restart) system_.Start();
    system_.WriteSettings();
    return 1;
}

}  // namespace machine
