#include "app/machine/SimulatedTable.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "app/machine/Machine.h"
#include "app/machine/base/MachineSettings.h"
#include "app/machine/cards/Step40Card.h"
#include "app/machine/coords/TwoAxisCoordSystem.h"

namespace machine {

namespace {

// The board's axes are 2 to 4; its options count them from 0.
constexpr int kFirstBoardAxis = 2;
constexpr int kBoardAxes = 3;

// The value taken into the range; what is not a number goes to its lower end.
double IntoRange(double value, double lower, double upper) {
    if (!(value >= lower)) return lower;
    return std::min(value, upper);
}

// The board axis (0..2 of the options) that the axis id names, when it is one of a Step40 card.
std::optional<int> BoardSlot(const HardwareList& hardware, std::int16_t axisId) {
    const DeviceEntry* entry = hardware.AxisEntry(axisId);
    if (!dynamic_cast<const Step40Card*>(hardware.CardOf(entry))) return std::nullopt;
    const int slot = entry->localNumber - kFirstBoardAxis;
    if (slot < 0 || slot >= kBoardAxes) return std::nullopt;
    return slot;
}

bool TraceAsked() {
    const char* value = std::getenv(kBoardTraceVariable);
    return value && *value && std::string_view(value) != "0";
}

}  // namespace

std::optional<drv::BoardOptions> WithTableSwitches(const Machine& machine, drv::BoardOptions board) {
    if (ReadIntSetting(kSimulatedBoardSection, "TableSwitches", "0") != 1) return std::nullopt;
    const auto* table = dynamic_cast<const TwoAxisCoordSystem*>(machine.CoordSystems().GetMainCoordSystem());
    if (!table) return std::nullopt;
    const double powerOn[2] = {ReadDoubleSetting(kSimulatedBoardSection, "PowerOnX", "500"),
                               ReadDoubleSetting(kSimulatedBoardSection, "PowerOnY", "300")};
    const technics::TwoAxisFields fields = table->GetTwoAxisFields();
    const struct {
        std::int32_t id;
        const AxisSettings& settings;
        double pulseLength;
    } axes[2] = {{fields.oneAxisSysOID, table->XAxis(), fields.oneAxisOnePulseMoveLength},
                 {fields.twoAxisSysOID, table->YAxis(), fields.twoAxisOnePulseMoveLength}};
    for (int n = 0; n < 2; ++n) {
        const auto slot = BoardSlot(machine.Hardware(), static_cast<std::int16_t>(axes[n].id));
        if (!slot) return std::nullopt;
        const AxisSettings& axis = axes[n].settings;
        // Positions in the pulses the datum run and the moves count, from where the head starts.
        const auto pulses = [&](double length) {
            return static_cast<double>(LengthToPulses(length, axes[n].pulseLength));
        };
        const double start = pulses(IntoRange(powerOn[n], axis.tableMin, axis.tableMax));
        // The run backs off the switch by the offset, against its search direction, to the datum.
        const double offset = pulses(axis.originOffsetLen);
        const double home = pulses(axis.originPosition) + (axis.originDirector == 1 ? offset : -offset) - start;
        const auto s = static_cast<std::size_t>(*slot);
        board.homeSwitches[s] = home;
        board.negativeLimits[s] = std::min(pulses(axis.tableMin) - start, home);
        board.positiveLimits[s] = std::max(pulses(axis.tableMax) - start, home);
    }
    return board;
}

drv::BoardOptions ProgramBoardOptions(const Machine& machine, drv::BoardOptions board) {
    if (auto switches = WithTableSwitches(machine, board)) board = *switches;
    board.trace = TraceAsked();
    return board;
}

}  // namespace machine
