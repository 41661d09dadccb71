/*
 * Gives a card without a board its fixed answers and holds the laser power table that derived
 * cards share. Init loads the table from the card's numbered settings section, and LookupPower
 * later turns a requested percentage into the one to send. Before Init the table is empty, so a
 * lookup only scales by the default maximum of 100.
 */
#include "app/machine/cards/MotionCard.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "app/machine/base/MachineSettings.h"

namespace machine {

namespace {
// More intervals than whole percentages would make the step 0.
constexpr int kMaxTableIntervals = 100;
}  // namespace

MotionCard::MotionCard(std::string typeName_, std::string description)
    : name(std::move(description)), typeName(std::move(typeName_)) {}

MotionCard::~MotionCard() = default;

int MotionCard::Init(std::int16_t index) {
    LoadPowerTable(NumberedSection(typeName, index));
    return 1;
}

// Init is virtual, so a derived card that overrides only Init has its own version run again here.
int MotionCard::ReadSettings(std::int16_t index) { return Init(index); }

void MotionCard::LoadPowerTable(const std::string& section) {
    laserMaxPower = ReadShortSetting(section, "LaserMaxPower", "100");
    const int intervals = std::min<int>(ReadShortSetting(section, "LaserPowerTableNumber", "20"), kMaxTableIntervals);
    // A second load replaces the entries; without this it would append them behind the old ones.
    laserPowerTable.clear();
    // A count of 0 or less leaves the table empty, and LookupPower then scales the request itself
    // and never divides by the zero step.
    if (intervals < 1) {
        tableStep = 0;
        laserPowerTable.shrink_to_fit();
        return;
    }
    // Whole-number division: the default 20 gives step 5 and keys 0, 5 to 100, which is 21
    // entries. A count of 30 gives step 3, so the last key is 90.
    tableStep = static_cast<std::int16_t>(100 / intervals);
    for (int k = 0; k <= intervals; ++k)
        laserPowerTable.push_back(ReadShortSetting(section, "LaserPowerTable_" + std::to_string(k * tableStep), "0"));
}

// With step 5, entries 40 at key 50 and 46 at key 55, a request of 52 gives i = 10 and q = 40 + 2
// / 5 * 6 = 42.4; a LaserMaxPower of 80 makes that 33.92.
double MotionCard::LookupPower(double percent) const {
    double q = percent;
    const auto n = static_cast<std::ptrdiff_t>(laserPowerTable.size());
    if (n > 0) {
        const double p = std::clamp(percent, 0.0, 100.0);
        const auto i = static_cast<std::ptrdiff_t>(std::trunc(p / tableStep));
        // This also keeps i + 1 inside the table in the other branch.
        if (i >= n - 1) {
            // On or past the last key (the table ends below 100 % when N does not divide 100).
            q = laserPowerTable[static_cast<std::size_t>(n - 1)];
        } else {
            const double low = laserPowerTable[static_cast<std::size_t>(i)];
            const double high = laserPowerTable[static_cast<std::size_t>(i + 1)];
            q = low + (p - static_cast<double>(tableStep) * static_cast<double>(i)) / tableStep * (high - low);
        }
    }
    return q * laserMaxPower * 0.01;
}

int MotionCard::Release() { return 1; }
int MotionCard::Open() { return 1; }
int MotionCard::Close() { return 1; }
int MotionCard::GetCardType() { return 100101; }
int MotionCard::HomeAxis(std::int16_t, std::int16_t, int) { return 1; }
int MotionCard::SetAxisRatio(std::int16_t, double) { return 1; }
int MotionCard::ReadInput(std::int16_t) { return 1; }
int MotionCard::WriteOutput(std::int16_t, const technics::OutputCommandRecord&) { return 1; }
int MotionCard::QueryOutput(std::int16_t) { return 0; }
bool MotionCard::DrivesOutput(std::int16_t) const { return true; }
int MotionCard::BeginProcess(const technics::OutputIntRecord&) { return 1; }
int MotionCard::WaitInput(std::int16_t, int, double) { return 1; }
int MotionCard::SetMoveMode(int) { return 1; }
int MotionCard::SpareA(std::int32_t, std::int32_t) { return 1; }
int MotionCard::SetPosition(std::int16_t, int) { return 1; }
int MotionCard::SetAxisProfile(std::int16_t, int, int, int) { return 1; }
int MotionCard::MoveLine3(std::int16_t, int, std::int16_t, int, std::int16_t, int) { return 1; }
int MotionCard::MoveLine2(std::int16_t, int, std::int16_t, int) { return 1; }
int MotionCard::MoveAxis(std::int16_t, int) { return 1; }
int MotionCard::SetVectorProfile(int, int, int) { return 1; }
int MotionCard::SetVertexSpeed(std::int32_t) { return 1; }
int MotionCard::MoveBezier(std::int16_t, const int[4], std::int16_t, const int[4]) { return 1; }
int MotionCard::MoveArc(std::int16_t, int, std::int16_t, int, double) { return 1; }
int MotionCard::MoveLine3Alt(std::int16_t, int, std::int16_t, int, std::int16_t, int) { return 1; }
int MotionCard::MoveLine2Alt(std::int16_t, int, std::int16_t, int) { return 1; }
// The base's MoveArc and MoveBezier report success without moving, so callers have to ask here
// first.
int MotionCard::SupportsArc() { return 0; }
int MotionCard::SupportsBezier() { return 0; }
int MotionCard::WriteScanLine(std::int16_t, int, const std::vector<technics::ScanPoint>&) { return 1; }
int MotionCard::ChangeSpeed(double) { return 1; }
int MotionCard::ChangePower(double) { return 1; }
int MotionCard::Delay(double) { return 1; }
int MotionCard::SetBacklash(std::int16_t, int) { return 1; }
void MotionCard::Pause() {}
void MotionCard::Resume() {}
void MotionCard::Stop() {}
void MotionCard::StartSending() {}
void MotionCard::FinishPath() {}
void MotionCard::StartMove() {}
int MotionCard::IsBlocked() { return 0; }
int MotionCard::IsDone() { return 1; }
int MotionCard::GetPosition(std::int16_t) { return 0; }
int MotionCard::StoppedByLimit() { return 0; }
int MotionCard::SpareB() { return 0; }
int MotionCard::SpareC(std::int32_t) { return 0; }
void MotionCard::SetToolDown(bool) {}
technics::MotionRange MotionCard::PulseRange() const {
    // For a double, min() is the smallest positive normal value, not the most negative one, so 0
    // and negative speeds fall outside the range.
    constexpr double kSmallest = std::numeric_limits<double>::min();
    constexpr double kLargest = std::numeric_limits<double>::max();
    return {kSmallest, kLargest, kSmallest, kLargest};
}

// The type name also selects the settings section that Init reads.
GtqgCard::GtqgCard() : MotionCard(kTypeName, "inert laser card") {}

}  // namespace machine
