/*
 * Runs the cutting table with its X and Y axes, and on some machines two X carriages that share
 * one X axis and register through a relay. Pulse counts are kept per carriage for X and once for
 * Y, and the get and set helpers pick by the active carriage, so it must be changed only together
 * with the relay. Init reads the settings, Start sets the axis ratios and may run the datum, and
 * moves and jogs then work from the kept counts. Profiles go to the card in X pulses and are
 * rescaled for each move's direction unless a factor is held.
 */
#include "app/machine/coords/TwoAxisCoordSystem.h"

#include <cmath>
#include <type_traits>
#include <variant>

#include "app/machine/Machine.h"
#include "app/machine/base/MachineMessages.h"
#include "app/machine/base/MachineSettings.h"
#include "app/machine/coords/HomingWindow.h"
#include "app/shell/program/ProgramResources.h"
#include "app/shell/program/ProgramSettings.h"
#include "platform/win/Clock.h"
#include "shell/settings/NumberText.h"

namespace machine {

namespace {

// A parked carriage, and the X register after a switch, need this long to settle.
constexpr std::uint32_t kSettleMilliseconds = 100;
// The carriage relay switches the motor leads: it needs a full second.
constexpr std::uint32_t kRelayMilliseconds = 1000;
// SetSpeed and SetVectorProfile read this speed as "the travel speed".
constexpr double kSpaceSpeedRequest = -10000.0;
// The stored position comes in scaled by 2.8 and 2.3; these give millimetres back.
constexpr double kStoredXToLength = 0.3571428571428571;
constexpr double kStoredYToLength = 0.4347826086956522;
// The mode-1 datum first travels this far short of the datum point on both axes.
constexpr double kDatumApproachLength = 5.0;
// While an axis backs off from its datum switch its register counts from ten times the datum
// position; the datum values are loaded once the whole run has ended.
constexpr double kDatumScratchScale = 10.0;

// Each coordinate to its limits: above the maximum becomes the maximum, below the minimum the
// minimum.
double ClampToLimits(double value, double minimum, double maximum) {
    // Unlike std::clamp this is defined for crossed limits too: with a minimum of 10 and a maximum
    // of 5, 7 becomes 5 and 3 becomes 10.
    if (value > maximum) return maximum;
    if (value < minimum) return minimum;
    return value;
}

}  // namespace

// One key of the settings sections, in the order they are read and saved.
struct TwoAxisCoordSystem::SettingKey {
    // kNo is read but not written back, kYes is written as a plain number, and kPulseLength is
    // written as text with fifteen decimals.
    enum class Saved { kNo, kYes, kPulseLength };
    const char* key;
    // Points at a field of the object that built the table; the pointer's type selects the reader
    // and the writer.
    std::variant<std::string*, std::int16_t*, std::int32_t*, double*> field;
    const char* defaultText;
    // The default in "TWOAXIS_DEFAULT": kSameDefault for the same one, kNotInFactory for a key
    // that section does not hold.
    const char* factoryText;
    Saved saved;
    // Pulse lengths divide every length: a value that is not a positive number keeps the default.
    bool positive;
};

namespace {
constexpr const char* kSameDefault = nullptr;
// A marker recognised by its address, so the table must name this array and not a literal with the
// same text.
constexpr const char kNotInFactory[] = "";
}  // namespace

// Built anew for each call, because the rows hold pointers into this object. A new setting needs
// just a row here, and reading, factory defaults and saving follow from it.
std::vector<TwoAxisCoordSystem::SettingKey> TwoAxisCoordSystem::SettingKeys() {
    using Saved = SettingKey::Saved;
    return {
        {"CoordSystem_Name", &name, "两轴", kSameDefault, Saved::kNo, false},
        {"SysOutputIOOID_1", &outputId1, "-1", kSameDefault, Saved::kNo, false},
        {"SysOutputIOOID_2", &outputId2, "-1", kSameDefault, Saved::kNo, false},
        {"OneAxisSysOID", &xAxisId, "0", kSameDefault, Saved::kNo, false},
        {"TwoAxisSysOID", &yAxisId, "1", kSameDefault, Saved::kNo, false},
        {"OneAxisOnePulseMoveLength", &xPulseLength, "0.00484375", kSameDefault, Saved::kPulseLength, true},
        {"TwoAxisOnePulseMoveLength", &yPulseLength, "0.00484375", kSameDefault, Saved::kPulseLength, true},
        {"OneAxisTableLength", &x_.tableLength, "1000", kSameDefault, Saved::kYes, false},
        {"OneAxisOverLapLength", &overlapLength, "0", kSameDefault, Saved::kYes, false},
        {"TwoAxisTableLength", &y_.tableLength, "600", kSameDefault, Saved::kYes, false},
        {"OneAxisTableMinPosition", &x_.tableMin, "0", kSameDefault, Saved::kYes, false},
        {"OneAxisTableMaxPosition", &x_.tableMax, "1000", kSameDefault, Saved::kYes, false},
        {"TwoAxisTableMinPosition", &y_.tableMin, "0", kSameDefault, Saved::kYes, false},
        {"TwoAxisTableMaxPosition", &y_.tableMax, "600", kSameDefault, Saved::kYes, false},
        {"OneAxisOriginDirector", &x_.originDirector, "-1", kSameDefault, Saved::kYes, false},
        {"TwoAxisOriginDirector", &y_.originDirector, "1", kSameDefault, Saved::kYes, false},
        {"OneAxisOriginPosition", &x_.originPosition, "0", kSameDefault, Saved::kYes, false},
        {"TwoAxisOriginPosition", &y_.originPosition, "600", kSameDefault, Saved::kYes, false},
        {"OneAxisGoOriginSpeed", &x_.goOriginSpeed, "15", kSameDefault, Saved::kYes, false},
        {"TwoAxisGoOriginSpeed", &y_.goOriginSpeed, "15", kSameDefault, Saved::kYes, false},
        {"OneAxisOriginOffsetLen", &x_.originOffsetLen, "2", kSameDefault, Saved::kNo, false},
        {"TwoAxisOriginOffsetLen", &y_.originOffsetLen, "2", kSameDefault, Saved::kNo, false},
        {"NeedRevise", &needRevise, "1", kSameDefault, Saved::kYes, false},
        {"StartSpeed", &startSpeed, "10", kSameDefault, Saved::kYes, false},
        {"WorkAcc", &workAcc, "1200", kSameDefault, Saved::kYes, false},
        {"WorkAcc2", &workAcc2, "1200", kSameDefault, Saved::kYes, false},
        {"SpaceSpeed", &spaceSpeed, "300", kSameDefault, Saved::kYes, false},
        {"ConstantSpeed", &constantSpeed, "10", kSameDefault, Saved::kYes, false},
        {"HandFastMoveSpeed", &handFastSpeed, "200", kSameDefault, Saved::kYes, false},
        {"HandSlowMoveSpeed", &handSlowSpeed, "50", kSameDefault, Saved::kYes, false},
        {"ParkStartSpeedScale", &parkStartSpeedScale, "1.0", kNotInFactory, Saved::kNo, false},
        {"ParkAccScale", &parkAccScale, "1.0", kNotInFactory, Saved::kNo, false},
        {"ParkSpeedScale", &parkSpeedScale, "1.0", kNotInFactory, Saved::kNo, false},
        {"SupportTwoXAxis", &twoXMode, "0", kSameDefault, Saved::kNo, false},
        {"TwoXAxisOffsetY2", &secondHeadYOffset, "18.0", "0", Saved::kNo, false},
        {"TwoXAxisPulseMoveLen", &secondXPulseLength, "0.0062320000", "0.00484375", Saved::kNo, true},
        {"TwoXAxisReduceLen", &keepOutLength, "70", kNotInFactory, Saved::kNo, false},
    };
}

TwoAxisCoordSystem::TwoAxisCoordSystem() { type = technics::kTwoAxisSystem; }

std::unique_ptr<CoordSystem> TwoAxisCoordSystem::Make() { return std::make_unique<TwoAxisCoordSystem>(); }

int TwoAxisCoordSystem::Pulses(double length, double pulseLength) const { return LengthToPulses(length, pulseLength); }

// The card takes every two-axis profile in pulses of the X axis.
std::optional<technics::MotionRange> TwoAxisCoordSystem::GetMotionRange() const {
    return MotionRangeFor(GetXPulseLength());
}

std::optional<technics::MotionRange> TwoAxisCoordSystem::MotionRangeFor(double xPulseLength) const {
    const auto pulses = CardPulseRange(XAxisId());
    return pulses ? technics::RangeInMillimetres(*pulses, xPulseLength) : std::nullopt;
}

// The two carriages may have different pulse lengths, so each conversion along X depends on which
// one is connected.
double TwoAxisCoordSystem::GetXPulseLength() const {
    if (activeCarriage == 0) return xPulseLength;
    if (activeCarriage == 1) return secondXPulseLength;
    return 0.0;
}

std::int32_t TwoAxisCoordSystem::GetXPulses() const {
    if (activeCarriage == 0) return xPulses;
    if (activeCarriage == 1) return secondXPulses;
    return 0;
}

// Changes the count of the active carriage alone; the parked one keeps its place for when it is
// connected again.
void TwoAxisCoordSystem::SetXPulses(std::int32_t pulses) {
    if (activeCarriage == 0) xPulses = pulses;
    if (activeCarriage == 1) secondXPulses = pulses;
}

int TwoAxisCoordSystem::SecondHeadYPulses() const { return YPulses(secondHeadYOffset); }

// What is stored is the count without the second head's offset, and the offset is added on
// reading. With 18 at 0.00484375 per pulse it is 3716 pulses, so a stored 1000 reads as 4716 on
// the second carriage.
std::int32_t TwoAxisCoordSystem::GetYPulses() const {
    if (activeCarriage == 0) return yPulses;
    if (activeCarriage == 1) return yPulses + SecondHeadYPulses();
    return 0;
}

// Takes a count without the head offset; a value from GetYPulses or from the register must have it
// taken out first, or it would be added twice.
void TwoAxisCoordSystem::SetYPulses(std::int32_t pulses) {
    if (activeCarriage == 0 || activeCarriage == 1) yPulses = pulses;
}

technics::TwoAxisFields TwoAxisCoordSystem::GetTwoAxisFields() const {
    technics::TwoAxisFields fields;
    fields.oneAxisSysOID = xAxisId;
    fields.twoAxisSysOID = yAxisId;
    fields.oneAxisOnePulseMoveLength = xPulseLength;
    fields.twoAxisOnePulseMoveLength = yPulseLength;
    fields.twoXAxisPulseMoveLen = secondXPulseLength;
    fields.oneAxisTableMinPosition = x_.tableMin;
    fields.oneAxisTableMaxPosition = x_.tableMax;
    fields.twoAxisTableMinPosition = y_.tableMin;
    fields.twoAxisTableMaxPosition = y_.tableMax;
    fields.oneAxisOverLapLength = overlapLength;
    fields.oneAxisOriginDirector = x_.originDirector;
    fields.twoAxisOriginDirector = y_.originDirector;
    // Assigns just the speeds, which are the base part of the fields.
    static_cast<technics::TwoAxisSpeeds&>(fields) = Speeds();
    fields.supportTwoXAxis = twoXMode != 0;
    fields.selectedXAxis = activeCarriage;
    return fields;
}

// ---- settings ----

void TwoAxisCoordSystem::ReadFrom(const std::string& section, bool factory) {
    for (const SettingKey& key : SettingKeys()) {
        const char* defaultText = factory && key.factoryText ? key.factoryText : key.defaultText;
        // An address comparison. The field keeps its present value, since the factory section has
        // nothing for it.
        if (defaultText == kNotInFactory) continue;
        std::visit(
            [&](auto* field) {
                using Field = std::remove_pointer_t<decltype(field)>;
                if constexpr (std::is_same_v<Field, std::string>) {
                    *field = ReadTextSetting(section, key.key, defaultText);
                } else if constexpr (std::is_same_v<Field, std::int16_t>) {
                    *field = ReadShortSetting(section, key.key, defaultText);
                } else if constexpr (std::is_same_v<Field, std::int32_t>) {
                    *field = ReadIntSetting(section, key.key, defaultText);
                } else {
                    const double value = ReadDoubleSetting(section, key.key, defaultText);
                    // Zero, a negative, an infinity or a NaN is turned down for a pulse length,
                    // and the default text is parsed instead; other numbers are taken as read.
                    const bool usable = !key.positive || (std::isfinite(value) && value > 0.0);
                    *field = usable ? value : shell::ParseDouble(defaultText);
                }
            },
            key.field);
    }
}

void TwoAxisCoordSystem::ReadSettings() {
    ReadFrom(NumberedSection("TWOAXIS", id), false);
    // Overrides the name that the section supplied.
    name = orvane::ProgramText(kWorktableText);
}

void TwoAxisCoordSystem::LoadDefaults() { ReadFrom("TWOAXIS_DEFAULT", true); }

// Walks the same table as reading does, and the field's type picks the format. Names have no
// writing branch, which fits their rows being marked kNo.
void TwoAxisCoordSystem::WriteSettings() {
    const std::string section = NumberedSection("TWOAXIS", id);
    for (const SettingKey& key : SettingKeys()) {
        if (key.saved == SettingKey::Saved::kNo) continue;
        std::visit(
            [&](auto* field) {
                using Field = std::remove_pointer_t<decltype(field)>;
                if constexpr (std::is_same_v<Field, std::int16_t> || std::is_same_v<Field, std::int32_t>) {
                    orvane::WriteProfileShort(section, key.key, static_cast<std::int16_t>(*field));
                } else if constexpr (std::is_same_v<Field, double>) {
                    // Fifteen decimals keep a value such as 0.00484375 exact; each rounding error
                    // would be multiplied by the number of pulses in a move.
                    if (key.saved == SettingKey::Saved::kPulseLength)
                        orvane::WriteProfileString(section, key.key, shell::FormatFixed(*field, 15));
                    else
                        orvane::WriteProfileDouble(section, key.key, *field);
                }
            },
            key.field);
    }
}

technics::TwoAxisSpeeds TwoAxisCoordSystem::Speeds() const {
    technics::TwoAxisSpeeds speeds;
    speeds.startSpeed = startSpeed;
    speeds.workAcc = workAcc;
    speeds.spaceSpeed = spaceSpeed;
    speeds.handFastMoveSpeed = handFastSpeed;
    speeds.handSlowMoveSpeed = handSlowSpeed;
    speeds.workAcc2 = workAcc2;
    speeds.constantSpeed = constantSpeed;
    return speeds;
}

void TwoAxisCoordSystem::SetSpeeds(const technics::TwoAxisSpeeds& speeds) {
    startSpeed = speeds.startSpeed;
    workAcc = speeds.workAcc;
    spaceSpeed = speeds.spaceSpeed;
    handFastSpeed = speeds.handFastMoveSpeed;
    handSlowSpeed = speeds.handSlowMoveSpeed;
    workAcc2 = speeds.workAcc2;
    constantSpeed = speeds.constantSpeed;
}

TwoAxisCoordSystem::PageFields TwoAxisCoordSystem::GetPageFields() const {
    PageFields fields;
    static_cast<technics::TwoAxisSpeeds&>(fields) = Speeds();
    fields.oneAxisOnePulseMoveLength = xPulseLength;
    fields.twoAxisOnePulseMoveLength = yPulseLength;
    fields.x = x_;
    fields.y = y_;
    fields.oneAxisOverLapLength = overlapLength;
    fields.needRevise = needRevise;
    return fields;
}

void TwoAxisCoordSystem::SetPageFields(const PageFields& fields) {
    // The page fields derive from the speeds, so they can be passed as they are.
    SetSpeeds(fields);
    xPulseLength = fields.oneAxisOnePulseMoveLength;
    yPulseLength = fields.twoAxisOnePulseMoveLength;
    x_ = fields.x;
    y_ = fields.y;
    overlapLength = fields.oneAxisOverLapLength;
    needRevise = fields.needRevise;
}

// ---- life cycle ----

int TwoAxisCoordSystem::Init(Machine* owner) {
    CoordSystem::Init(owner);
    ReadSettings();
    // Derived from the settings just read, so the order of these steps matters.
    xPulses = XPulses(x_.originPosition);
    yPulses = YPulses(y_.originPosition);
    secondXPulses = 0;
    homed = 0;
    // Marks the stored position as unset, which makes GoLogicOrigin do nothing until
    // SetLogicOrigin has been called.
    storedPosition = {NO_LOGIC_ORIGIN, NO_LOGIC_ORIGIN, 0.0};
    return 1;
}

int TwoAxisCoordSystem::Start() {
    auto& hardware = machine->Hardware();
    // One X axis serves both carriages but takes a single ratio; on a two-carriage machine it
    // comes from the second carriage's pulse length.
    const double xPulse = twoXMode != 0 ? secondXPulseLength : xPulseLength;
    // Whole pulses per length unit: 1 / 0.00484375 is 206.45, so the ratio is 206.
    hardware.SetAxisRatio(XAxisId(), std::trunc(1.0 / xPulse));
    hardware.SetAxisRatio(YAxisId(), std::trunc(1.0 / yPulseLength));
    homed = 0;
    if (needRevise != 0 && machine->GetState() == MACHINE_IDLE) GoHome(0);
    // Needed for a start without a datum too, so that counts and registers begin at the origin
    // position.
    ResetPositions();
    return 1;
}

int TwoAxisCoordSystem::SecondCarriageDatumPulses() const {
    // The second carriage homes at the end opposite to the first. If the first searches in
    // direction 1, the second's datum is 0; otherwise it is the table length, for example 1000 /
    // 0.006232 = 160462 pulses.
    return x_.originDirector == 1 ? 0 : Pulses(x_.tableLength, secondXPulseLength);
}

void TwoAxisCoordSystem::ResetPositions() {
    // Uses the first carriage's own pulse length whichever carriage is active, since xPulses
    // belongs to that carriage.
    xPulses = Pulses(x_.originPosition, xPulseLength);
    yPulses = YPulses(y_.originPosition);
    if (twoXMode != 0) secondXPulses = SecondCarriageDatumPulses();
    // The X register follows whichever carriage the relay has connected.
    machine->Hardware().SetPosition(XAxisId(), GetXPulses());
    machine->Hardware().SetPosition(YAxisId(), yPulses);
}

int TwoAxisCoordSystem::Activate() {
    // The outputs switch and settle first, and the registers are loaded after that with the kept
    // counts.
    SwitchOutputsInTurn(outputId1, outputId2, 1);
    machine->Hardware().SetPosition(XAxisId(), GetXPulses());
    machine->Hardware().SetPosition(YAxisId(), GetYPulses());
    return 1;
}

int TwoAxisCoordSystem::Deactivate() {
    // Both registers are read before the outputs switch, while they still count for this system.
    SetXPulses(machine->Hardware().GetPosition(XAxisId()));
    // The Y register holds the active head's position: take the second head's offset back out, so
    // that Activate loads the register with what it held.
    const int offset = activeCarriage == 1 ? SecondHeadYPulses() : 0;
    SetYPulses(machine->Hardware().GetPosition(YAxisId()) - offset);
    SwitchOutputsInTurn(outputId1, outputId2, 0);
    return 1;
}

// ---- table ----

int TwoAxisCoordSystem::ClampToTable(AxisPoint& point) {
    // Without a datum the positions do not relate to the table, so there is nothing to clamp
    // against.
    if (homed == 0) return 1;
    double xMin = x_.tableMin;
    double xMax = x_.tableMax;
    if (twoXMode != 0) {
        // Each carriage gives up the end where the other one parks when the first homes toward the
        // minimum: with a table of 0 to 1000 and a keep-out of 70, the first may use 0 to 930 and
        // the second 70 to 1000.
        if (activeCarriage == 1)
            xMin += keepOutLength;
        else
            xMax -= keepOutLength;
    }
    // The point carries Y without the head offset, so the limits move down by it. With 0 to 600
    // and an offset of 18 the range is -18 to 582, which keeps the second head itself within 0 to
    // 600.
    const double yShift = activeCarriage == 1 ? secondHeadYOffset : 0.0;
    point[0] = ClampToLimits(point[0], xMin, xMax);
    point[1] = ClampToLimits(point[1], y_.tableMin - yShift, y_.tableMax - yShift);
    return 1;
}

int TwoAxisCoordSystem::GetTableRange(double* firstRange, double* secondRange, int) {
    if (firstRange) {
        firstRange[0] = x_.tableMin;
        firstRange[1] = x_.tableMax;
    }
    if (secondRange) {
        secondRange[0] = y_.tableMin;
        secondRange[1] = y_.tableMax;
    }
    return 1;
}

// ---- stored position ----

void TwoAxisCoordSystem::SetLogicOrigin(const AxisPoint& point) {
    // Kept in the scaled form in which it arrives; GetLogicOrigin converts it, so a stored pair of
    // 280 and 230 comes back as 100 and 100.
    storedPosition[0] = point[0];
    storedPosition[1] = point[1];
}

void TwoAxisCoordSystem::GetLogicOrigin(AxisPoint& point) {
    point[0] = storedPosition[0] * kStoredXToLength;
    point[1] = storedPosition[1] * kStoredYToLength;
}

void TwoAxisCoordSystem::GoLogicOrigin() {
    // Tests the raw values, because once scaled the marker would no longer match bit for bit.
    // Either coordinate being unset is enough to stay put.
    if (IsNoLogicOrigin(storedPosition[0]) || IsNoLogicOrigin(storedPosition[1])) return;
    AxisPoint target{};
    GetLogicOrigin(target);
    // At the travel speed: the card still holds whatever profile the last job or walk left.
    SetSpeed(spaceSpeed);
    MoveTo(target[0], target[1]);
    machine->WaitMotionDone();
}

// ---- positions and moves ----

int TwoAxisCoordSystem::ReadPosition(AxisPoint& point) {
    // Reads the registers and so follows a running move, while GetPosition below reports the last
    // target. The return value is the Y count.
    auto& hardware = machine->Hardware();
    point[0] = GetXPulseLength() * hardware.GetPosition(XAxisId());
    const int yCount = hardware.GetPosition(YAxisId());
    point[1] = yPulseLength * yCount;
    return yCount;
}

void TwoAxisCoordSystem::GetPosition(AxisPoint& point) {
    point[0] = GetXPulseLength() * GetXPulses();
    point[1] = yPulseLength * GetYPulses();
}

int TwoAxisCoordSystem::SendVectorProfile(const VectorProfile& profile, double factor) {
    // Remembers the profile as asked, before scaling, so that a later move can scale it afresh
    // instead of multiplying one factor onto another.
    askedProfile_ = profile;
    sentFactor_ = factor;
    // All three values go out in X pulses. With an X pulse of 0.006232 and a Y pulse of
    // 0.00484375, a move along Y has the factor 1.2866, so a speed of 100 is sent as about 20645
    // pulses, and that many Y pulses are again 100 long.
    return machine->Hardware().SetVectorProfile(XPulses(profile.start * factor), XPulses(profile.speed * factor),
                                                XPulses(profile.acceleration * factor), XAxisId(), YAxisId());
}

int TwoAxisCoordSystem::SetVectorProfile(double start, double speed, double acceleration) {
    // The marker replaces the whole request: the start speed and acceleration passed with it are
    // ignored in favour of the settings.
    if (speed == kSpaceSpeedRequest) return SetSpeed(spaceSpeed);
    // A held factor applies as long as it is set; otherwise 1 is sent for now and MoveBoth
    // corrects it once the direction is known.
    return SendVectorProfile({start, speed, acceleration}, heldFactor_.value_or(1.0));
}

int TwoAxisCoordSystem::SetSpeed(double speed) {
    if (speed == kSpaceSpeedRequest) speed = spaceSpeed;
    return SendVectorProfile({startSpeed, speed, workAcc}, heldFactor_.value_or(1.0));
}

int TwoAxisCoordSystem::SetVertexSpeed(double speed) {
    // Zero stands for the start speed.
    if (speed == 0.0) speed = startSpeed;
    // Scaled like the profile last sent, so the profile has to be sent first for the two to match.
    return machine->Hardware().SetVertexSpeed(XPulses(speed * sentFactor_));
}

std::vector<double> TwoAxisCoordSystem::PathSpeedFactors(const std::vector<std::array<double, 2>>& targets) const {
    std::vector<PulsePoint> pulses;
    pulses.reserve(targets.size());
    for (const auto& target : targets) pulses.push_back({XPulses(target[0]), YPulses(target[1])});
    // The path starts at the last commanded position. The namespace is spelled out because this
    // method's own name hides the free function.
    return machine::PathSpeedFactors(CurrentPulseLengths(), {GetXPulses(), GetYPulses()}, pulses);
}

int TwoAxisCoordSystem::MoveBoth(Line2 move, double x, double y) {
    const int toX = XPulses(x), toY = YPulses(y);
    // Widened before subtracting, as the difference of two 32-bit counts can exceed 32 bits.
    const std::int64_t dx = static_cast<std::int64_t>(toX) - GetXPulses();
    const std::int64_t dy = static_cast<std::int64_t>(toY) - GetYPulses();
    // A held factor must not change within a path, without an asked profile there is nothing to
    // rescale, and a move without length has no direction.
    if (!heldFactor_ && askedProfile_ && (dx != 0 || dy != 0)) {
        const double factor = MoveSpeedFactor(CurrentPulseLengths(), dx, dy);
        // Sent again only when the factor differs, so moves in one direction, or with equal pulse
        // lengths, cost no extra command.
        if (factor != sentFactor_) SendVectorProfile(*askedProfile_, factor);
    }
    // The kept counts become the target before the card is called; the command then reads them
    // back, which adds the second head's offset to Y.
    SetXPulses(toX);
    SetYPulses(toY);
    return (machine->Hardware().*move)(XAxisId(), GetXPulses(), YAxisId(), GetYPulses());
}

// Neither move clamps or waits: a caller that needs the table's limits applies ClampToTable first,
// as the jogs do.
int TwoAxisCoordSystem::MoveTo(double x, double y) { return MoveBoth(&HardwareList::MoveLine2, x, y); }
int TwoAxisCoordSystem::LineTo(double x, double y) { return MoveBoth(&HardwareList::MoveLine2Alt, x, y); }

int TwoAxisCoordSystem::SetXProfile(double start, double speed, double acceleration) {
    return machine->Hardware().SetAxisProfile(XAxisId(), XPulses(start), XPulses(speed), XPulses(acceleration));
}

int TwoAxisCoordSystem::ScanX(double x, std::vector<technics::ScanPoint>& points) {
    // Converts the caller's points in place, so the same list must not be passed a second time as
    // lengths.
    for (auto& point : points) point.x = XPulses(point.x);
    auto& hardware = machine->Hardware();
    const int target = XPulses(x);
    // A negative result goes back to the caller before the kept count changes or the axis moves,
    // so a refused scan line leaves the position true.
    if (const int taken = hardware.WriteScanLine(XAxisId(), target, points); taken < 0) return taken;
    SetXPulses(target);
    return hardware.MoveAxis(XAxisId(), target);
}

// ---- jogs ----

double TwoAxisCoordSystem::JogSpeed(int fast) const { return fast != 0 && homed != 0 ? handFastSpeed : handSlowSpeed; }

int TwoAxisCoordSystem::JogX(int fast, double step) {
    // A refused jog returns the machine's state, and neither count changes.
    if (machine->GetState() != MACHINE_IDLE) return machine->GetState();
    // Y is filled in only to complete the point; just the clamped X is used afterwards.
    AxisPoint target{GetXPulseLength() * GetXPulses() + step, yPulseLength * yPulses, 0.0};
    ClampToTable(target);
    SetXPulses(XPulses(target[0]));
    machine->SetState(MACHINE_RUNNING);
    // A move of one axis runs on that axis's own profile, not on the vector profile that MoveTo
    // and LineTo use.
    SetXProfile(startSpeed, JogSpeed(fast), workAcc);
    machine->Hardware().MoveAxis(XAxisId(), GetXPulses());
    machine->WaitMotionDone();
    machine->SetState(MACHINE_IDLE);
    return 1;
}

int TwoAxisCoordSystem::JogY(int fast, double step) {
    if (machine->GetState() != MACHINE_IDLE) return machine->GetState();
    const double headOffset = activeCarriage == 1 ? secondHeadYOffset : 0.0;
    // GetYPulses contains the second head's offset, so it is taken out before clamping and
    // storing. With 2000 stored and a step of 10, 5716 pulses are 27.687; plus 10 minus 18 gives
    // 19.687, stored as 4064, and the axis is sent to 7780, which is 2064 pulses further.
    AxisPoint target{GetXPulseLength() * GetXPulses(), yPulseLength * GetYPulses() + step - headOffset, 0.0};
    ClampToTable(target);
    yPulses = YPulses(target[1]);
    machine->SetState(MACHINE_RUNNING);
    // Converted with the Y pulse length, since a single-axis profile counts in that axis's own
    // pulses.
    machine->Hardware().SetAxisProfile(YAxisId(), YPulses(startSpeed), YPulses(JogSpeed(fast)), YPulses(workAcc));
    machine->Hardware().MoveAxis(YAxisId(), GetYPulses());
    machine->WaitMotionDone();
    machine->SetState(MACHINE_IDLE);
    return 1;
}

int TwoAxisCoordSystem::JogAxis1Plus(int fast, double step) { return JogX(fast, step); }
int TwoAxisCoordSystem::JogAxis1Minus(int fast, double step) { return JogX(fast, -step); }
int TwoAxisCoordSystem::JogAxis2Plus(int fast, double step) { return JogY(fast, step); }
int TwoAxisCoordSystem::JogAxis2Minus(int fast, double step) { return JogY(fast, -step); }

// ---- carriages ----

bool TwoAxisCoordSystem::ParkCurrentCarriage() {
    SetSpeed(spaceSpeed);
    // Each carriage parks at the end where it homes. With an origin direction of -1 the first goes
    // to the table's minimum and the second to its maximum; with 1 it is the other way round.
    const bool parkAtMax = (activeCarriage == 0) == (x_.originDirector == 1);
    SetXPulses(XPulses(parkAtMax ? x_.tableMax : x_.tableMin));
    machine->Hardware().MoveAxis(XAxisId(), GetXPulses());
    // A stop while parking reports failure, so that the caller does not go on to switch the relay.
    if (!machine->WaitMotionDone()) return false;
    win::Sleep(kSettleMilliseconds);
    return true;
}

// Connects the X axis to the other carriage, parking the present one first if asked. Returns 0 for
// an index other than 0 and 1 or when a stop broke in, and 1 when the carriage is connected or
// there is nothing to switch.
int TwoAxisCoordSystem::SelectXCarriage(std::int16_t index, bool park) {
    if (index != 0 && index != 1) return 0;
    // A machine with one carriage accepts either index and changes nothing, so callers need not
    // ask which kind it is.
    if (twoXMode == 0 || index == activeCarriage) return 1;
    // The relay switches the motor leads, so the axis must stand still before it is touched.
    if (!machine->WaitMotionDone()) return 0;
    if (park && !ParkCurrentCarriage()) return 0;
    SwitchOutput(machine->Hardware(), kCarriageRelayOutput, kCarriageRelayOutput, index);
    win::Sleep(kRelayMilliseconds);
    // Changed after the relay and before the register is loaded: from here GetXPulses returns the
    // newly connected carriage's count, which the shared register must now hold.
    activeCarriage = index;
    machine->Hardware().SetPosition(XAxisId(), GetXPulses());
    win::Sleep(kSettleMilliseconds);
    return 1;
}

// ---- datum ----

bool TwoAxisCoordSystem::CardsOpen() const {
    const auto& hardware = machine->Hardware();
    return hardware.IsAxisCardOpen(XAxisId()) && hardware.IsAxisCardOpen(YAxisId());
}

// Search the switch, then back off from it: the register is loaded with ten times the datum
// position and the axis moves the offset away from the switch.
bool TwoAxisCoordSystem::HomeAxis(std::int16_t axis, const AxisSettings& settings, std::int16_t direction,
                                  double pulseLength, bool yAxis) {
    auto& hardware = machine->Hardware();
    hardware.SetAxisProfile(axis, Pulses(startSpeed, pulseLength), Pulses(settings.goOriginSpeed, pulseLength),
                            Pulses(workAcc, pulseLength));
    const int offset = Pulses(settings.originOffsetLen, pulseLength);
    hardware.HomeAxis(axis, direction, offset);
    // A stop ends the run before any register or count is touched.
    if (!machine->WaitMotionDone()) return false;
    // For Y with an origin of 600, an offset of 2 and 0.00484375 per pulse the register starts at
    // 1238709; the offset is 412, so a search in direction 1 backs off to 1238297.
    int position = Pulses(settings.originPosition * kDatumScratchScale, pulseLength);
    hardware.SetPosition(axis, position);
    position += direction == 1 ? -offset : offset;
    // Y has one count, while X goes to the count of whichever carriage is connected.
    if (yAxis)
        yPulses = position;
    else
        SetXPulses(position);
    hardware.MoveAxis(axis, position);
    return machine->WaitMotionDone() != 0;
}

// The second carriage homes at the other end of the table; its register then holds that end.
bool TwoAxisCoordSystem::HomeSecondCarriage() {
    // No parking: the first carriage has just homed and already stands near its own end.
    if (!SelectXCarriage(1, false)) return false;
    const auto opposite = static_cast<std::int16_t>(-x_.originDirector);
    // Shares the X settings with the first carriage; only the direction is reversed, and the pulse
    // length is now the second carriage's.
    if (!HomeAxis(XAxisId(), x_, opposite, GetXPulseLength(), false)) return false;
    const int end = x_.originDirector == -1 ? Pulses(x_.tableLength, GetXPulseLength()) : 0;
    machine->Hardware().SetPosition(XAxisId(), end);
    // Connects the first carriage again, so that the datum ends with the same carriage active as
    // on a machine with one.
    return SelectXCarriage(0, false) != 0;
}

// Runs the whole datum: Y first, then the first X carriage, then the second if there is one. Each
// step that a stop ends returns false at once with the machine still marked as running, and GoHome
// puts it back to idle.
bool TwoAxisCoordSystem::RunDatum(int mode) {
    if (mode == 1) {
        machine->SetState(MACHINE_RUNNING);
        SetSpeed(spaceSpeed);
        // Covers most of the way at travel speed and leaves the slow search a short rest. With an
        // X origin of 0 in direction -1 and a Y origin of 600 in direction 1, it goes to 5 and
        // 595.
        MoveTo(x_.originPosition - x_.originDirector * kDatumApproachLength,
               y_.originPosition - y_.originDirector * kDatumApproachLength);
        if (!machine->WaitMotionDone()) return false;
    }
    auto window = mode == 0 ? ShowHomingWindow() : nullptr;
    machine->SetState(MACHINE_RUNNING);
    if (!HomeAxis(YAxisId(), y_, y_.originDirector, yPulseLength, true)) return false;
    // The search below is meant for the first carriage, so it is connected whichever one was
    // active before.
    if (!SelectXCarriage(0, false)) return false;
    if (!HomeAxis(XAxisId(), x_, x_.originDirector, GetXPulseLength(), false)) return false;
    if (twoXMode != 0 && !HomeSecondCarriage()) return false;
    machine->SetState(MACHINE_IDLE);
    // Replaces the scratch counts from backing off with the real datum values.
    ResetPositions();
    return true;
}

// Mode 0 shows the waiting window, mode 1 approaches the datum quickly and also runs when the
// machine is not idle. Unlike the one-axis system it returns whether the table is homed.
int TwoAxisCoordSystem::GoHome(int mode) {
    // A datum the state refuses changes nothing: resetting the registers under a paused or running
    // job would lose its place.
    if (machine->GetState() != MACHINE_IDLE && mode != 1) return homed;
    const bool ranToEnd = RunDatum(mode);
    // Without an open card the search only seems to end at once: that is no datum.
    homed = ranToEnd && CardsOpen() ? 1 : 0;
    // Done after a stopped run too, because it may have left a count at the tenfold scratch value.
    ResetPositions();
    if (ranToEnd) {
        machine->SetState(MACHINE_RUNNING);
        // With two carriages the first is parked and the second stays connected after a datum;
        // with one carriage this returns at once.
        SelectXCarriage(1, true);
    }
    // Reached after success and after a stop alike, so the machine does not stay marked as
    // running.
    machine->SetState(MACHINE_IDLE);
    return homed;
}

}  // namespace machine
