/*
 * Keeps the running seconds of a work in two parts: a closed sum and, while counting is set, an
 * open period that began at startTime. GetElapsed moves time between the two whenever the machine
 * state it is given changes, so state changes count only from the call that sees them. Save goes
 * through GetElapsed first, and Reset ends in Save.
 */
#include "app/machine/WorkTimer.h"

#include "app/machine/Machine.h"
#include "app/machine/base/MachineSettings.h"
#include "app/shell/program/ProgramSettings.h"
#include "app/shell/services/DataSide.h"
#include "platform/win/Clock.h"
#include "shell/settings/IniFile.h"

namespace machine {

std::string TechnicsDataSection(std::string_view applicationName) {
    return "Technics_" + std::string(applicationName) + "_Data";
}

std::int32_t WorkTimer::GetElapsed(std::int32_t machineState) {
    const std::int64_t now = win::CalendarSeconds();
    const bool running = machineState == MACHINE_RUNNING;
    if (!running && counting) {
        accumulatedSeconds += static_cast<std::int32_t>(now - startTime);
        counting = 0;
    }
    if (running && !counting) {
        startTime = now;
        counting = 1;
    }
    // The open period is added to the result but not to the sum, so repeated calls don't count it
    // twice: 100 closed and 20 open give 120.
    return accumulatedSeconds + (running ? static_cast<std::int32_t>(now - startTime) : 0);
}

void WorkTimer::Reset(std::int32_t machineState, std::string_view workName, std::string_view applicationName) {
    oneWorkTime = 0;
    totalWorkTimes = 0;
    accumulatedSeconds = 0;
    // Restarting the period here keeps seconds from before the reset out when counting is still
    // set.
    startTime = win::CalendarSeconds();
    Save(machineState, workName, applicationName);
}

void WorkTimer::Save(std::int32_t machineState, std::string_view workName, std::string_view applicationName) {
    oneWorkTime = GetElapsed(machineState);
    // oneWorkTime is already refreshed by now, even without a file to write.
    if (workName.empty()) return;
    const std::filesystem::path file = orvane::WorkNameWithExtension(workName, orvane::kSettingsFileExtension);
    const std::string section = TechnicsDataSection(applicationName);
    shell::WriteIniInt(file, section, "OneWorkNeedTimes", oneWorkTime);
    shell::WriteIniInt(file, section, "TotalWorkTimes", totalWorkTimes);
    shell::WriteIniDouble(file, section, "RouteLength", routeLength);
    shell::WriteIniInt(file, section, "RoutePointNumber", routePointNumber);
}

void WorkTimer::AddMachineWorkMinutes(std::string_view applicationName) const {
    const std::string section = TechnicsDataSection(applicationName);
    // Whole minutes only: 119 seconds add 1.
    const std::int64_t minutes = (win::CalendarSeconds() - startTime) / 60;
    const std::int32_t total = ReadIntSetting(section, "MachineHasWorkMinute", "0");
    orvane::WriteProfileInt(section, "MachineHasWorkMinute", static_cast<std::int32_t>(total + minutes));
}

}  // namespace machine
