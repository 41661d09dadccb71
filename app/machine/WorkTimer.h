#pragma once
// The work timer: seconds the machine has spent running (state 3) for the current work. A pause
// or a stop closes the running period, so only running time counts. Time comes from the system
// clock (platform/win/Clock.h), which tests may run faster.
#include <cstdint>
#include <string>
#include <string_view>

namespace machine {

class WorkTimer {
public:
    // The running seconds of the current work, given the machine state now.
    std::int32_t GetElapsed(std::int32_t machineState);
    // Clears the counts and saves them.
    void Reset(std::int32_t machineState, std::string_view workName, std::string_view applicationName);
    // Into the section "Technics_<application>_Data" of the work's settings twin; nothing without
    // a work name.
    void Save(std::int32_t machineState, std::string_view workName, std::string_view applicationName);
    // Adds the whole minutes of the current running period to MachineHasWorkMinute of the program
    // settings.
    void AddMachineWorkMinutes(std::string_view applicationName) const;

    std::int32_t oneWorkTime = 0;
    std::int32_t totalWorkTimes = 0;
    double routeLength = 0.0;
    std::int32_t routePointNumber = 0;
    std::int32_t accumulatedSeconds = 0;
    std::int64_t startTime = 0;
    std::int32_t counting = 0;
};

// "Technics_<application>_Data".
std::string TechnicsDataSection(std::string_view applicationName);

}  // namespace machine
