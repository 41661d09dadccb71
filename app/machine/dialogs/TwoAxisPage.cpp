#include "app/machine/dialogs/TwoAxisPage.h"

#include <array>

#include "app/machine/coords/TwoAxisCoordSystem.h"
#include "app/machine/dialogs/AxisPageFields.h"
#include "app/machine/dialogs/DialogFields.h"
#include "app/shell/program/ProgramResources.h"

namespace machine {

namespace {

using Fields = TwoAxisCoordSystem::PageFields;

// The laser spacing must leave at least this share of the X range to the first head.
constexpr double kLeastFreeShare = 0.2;

const std::array<NumberField<Fields>, 11> kNumbers{{
    {CTwoAxisPage::kXRange, [](Fields& f) -> double& { return f.x.tableLength; }, 1},
    {CTwoAxisPage::kYRange, [](Fields& f) -> double& { return f.y.tableLength; }, 1},
    {CTwoAxisPage::kLaserSpacing, [](Fields& f) -> double& { return f.oneAxisOverLapLength; }, 1},
    {CTwoAxisPage::kDatumSpeed, [](Fields& f) -> double& { return f.x.goOriginSpeed; }, 1},
    {CTwoAxisPage::kStartSpeed, [](Fields& f) -> double& { return f.startSpeed; }, 1},
    {CTwoAxisPage::kWorkAcc, [](Fields& f) -> double& { return f.workAcc; }, 1},
    {CTwoAxisPage::kSpaceAcc, [](Fields& f) -> double& { return f.workAcc2; }, 1},
    {CTwoAxisPage::kQuickSpeed, [](Fields& f) -> double& { return f.spaceSpeed; }, 1},
    {CTwoAxisPage::kConstSpeed, [](Fields& f) -> double& { return f.constantSpeed; }, 1},
    {CTwoAxisPage::kFastTestSpeed, [](Fields& f) -> double& { return f.handFastMoveSpeed; }, 1},
    {CTwoAxisPage::kSlowTestSpeed, [](Fields& f) -> double& { return f.handSlowMoveSpeed; }, 1},
}};

// The second head sits the spacing beyond the first along X: the first keeps the spacing clear
// at the end its datum lies, and a spacing that would leave less than a fifth of the range is
// no spacing at all.
void PlaceTables(Fields& fields) {
    auto& x = fields.x;
    if (kLeastFreeShare * x.tableLength > x.tableLength - fields.oneAxisOverLapLength)
        fields.oneAxisOverLapLength = 0.0;
    if (x.originDirector == 1) {
        x.tableMin = fields.oneAxisOverLapLength;
        x.tableMax = x.tableLength;
        x.originPosition = x.tableMax;
    } else {
        x.tableMin = 0.0;
        x.tableMax = x.tableLength - fields.oneAxisOverLapLength;
        x.originPosition = 0.0;
    }
    auto& y = fields.y;
    y.tableMin = 0.0;
    y.tableMax = y.tableLength;
    y.originPosition = y.originDirector == 1 ? y.tableMax : 0.0;
}

}  // namespace

CTwoAxisPage::CTwoAxisPage(TwoAxisCoordSystem& system, QWidget* parent)
    : COptionPage(orvane::OrvaneResources(), IDD, parent), system_(system) {}

bool CTwoAxisPage::OnInitDialog() {
    LocalizeTemplate(*this);
    FillDirectionList(*this, kXDirection);
    FillDirectionList(*this, kYDirection);
    ConnectPulseUnitCalculator(*this, kCalculateX, kXPulseUnit,
                               {"TwoCoordSys_ONEAXIS_PULSE", "TwoCoordSys_ONEAXIS_LENGTH"});
    ConnectPulseUnitCalculator(*this, kCalculateY, kYPulseUnit,
                               {"TwoCoordSys_TWOAXIS_PULSE", "TwoCoordSys_TWOAXIS_LENGTH"});
    LoadPage();
    return true;
}

void CTwoAxisPage::LoadPage() {
    const Fields fields = system_.GetPageFields();
    ShowPulseUnit(*this, kXPulseUnit, fields.oneAxisOnePulseMoveLength);
    ShowPulseUnit(*this, kYPulseUnit, fields.twoAxisOnePulseMoveLength);
    ShowNumbers<Fields>(*this, fields, kNumbers);
    ShowDirection(*this, kXDirection, fields.x.originDirector);
    ShowDirection(*this, kYDirection, fields.y.originDirector);
    SetChecked(*this, kAutoDatum, fields.needRevise != 0);
}

int CTwoAxisPage::SavePage() {
    const Fields old = system_.GetPageFields();
    Fields fields = old;
    FieldReader reader(*this);
    fields.oneAxisOnePulseMoveLength = reader.Positive(kXPulseUnit);
    fields.twoAxisOnePulseMoveLength = reader.Positive(kYPulseUnit);
    ReadNumbers<Fields>(reader, fields, kNumbers);
    if (!reader.Ok()) {
        ShowParameterError(this);
        return 0;
    }
    // The card takes the table's profiles in pulses of the X axis as the page now gives it.
    using technics::MotionValue;
    if (!MotionValuesRunnable(this, system_.MotionRangeFor(fields.oneAxisOnePulseMoveLength),
                              {{MotionValue::Speed, fields.x.goOriginSpeed},
                               {MotionValue::SpeedOrZero, fields.startSpeed},
                               {MotionValue::Acceleration, fields.workAcc},
                               {MotionValue::Acceleration, fields.workAcc2},
                               {MotionValue::Speed, fields.spaceSpeed},
                               {MotionValue::SpeedOrZero, fields.constantSpeed},
                               {MotionValue::Speed, fields.handFastMoveSpeed},
                               {MotionValue::Speed, fields.handSlowMoveSpeed}}))
        return 0;
    fields.x.originDirector = static_cast<std::int16_t>(ChosenDirection(*this, kXDirection));
    fields.y.originDirector = static_cast<std::int16_t>(ChosenDirection(*this, kYDirection));
    fields.needRevise = IsChecked(*this, kAutoDatum) ? 1 : 0;
    fields.y.goOriginSpeed = fields.x.goOriginSpeed;
    // The X pulse unit is compared with the length the table moves per pulse now, which is the
    // second carriage's while that one is active.
    const bool restart = fields.x.tableLength != old.x.tableLength || fields.y.tableLength != old.y.tableLength ||
                         fields.oneAxisOnePulseMoveLength != system_.GetXPulseLength() ||
                         fields.twoAxisOnePulseMoveLength != old.twoAxisOnePulseMoveLength ||
                         fields.needRevise != old.needRevise;
    PlaceTables(fields);
    system_.SetPageFields(fields);
    if (restart) system_.Start();
    system_.WriteSettings();
    return 1;
}

}  // namespace machine
