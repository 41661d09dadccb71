/*
 * Reads which controller inputs move which axes and, at each poll, turns the first pressed one
 * into a jog of an idle machine or a correction of a running job. Create must run first: until it
 * has stored the owner, Poll answers 0. The numbered sections enter the list before the default
 * one, so they win when both have a pressed input. A continuous jog outlives the poll that starts
 * it; jogging and jogCoordSystem carry it to the poll that stops it.
 */
#include "app/machine/HandMoveConfig.h"

#include <algorithm>
#include <string>

#include "app/machine/LaserApplicationBase.h"
#include "app/machine/Machine.h"
#include "app/machine/base/MachineSettings.h"
#include "app/shell/frame/WorkControl.h"

namespace machine {

namespace {

// The position in this table is the input number used below: even raises, odd lowers, and half of
// it picks the axis, so position 3 is axis 2 reduced. JogFor and AdjustRunningJob rely on this
// order.
constexpr const char* kAxisKeys[6] = {"HandMoveAxis1Increase", "HandMoveAxis1Reduce",   "HandMoveAxis2Increase",
                                      "HandMoveAxis2Reduce",   "HandMoveAxis3Increase", "HandMoveAxis3Reduce"};
constexpr const char* kNoInputText = "-1";

// Cards above this type number, and the Step40LX card, change speed and power while they run.
constexpr int kBigCardTypes = 200000;
constexpr int kStep40LXCardType = 100102;

// What one press changes of a running job, and the limits the operator can reach.
constexpr double kSpeedFactorStep = 0.05;
constexpr double kMinSpeedFactor = 0.01;
constexpr double kMaxSpeedFactor = 10.0;
constexpr double kPowerOffsetStep = 1.0;
constexpr double kMinPowerOffset = -100.0;
constexpr double kMaxPowerOffset = 100.0;

// The entry of a section; none when all six axis inputs are unset.
bool ReadEntry(const std::string& section, std::int16_t coordSystem, HandMoveEntry& entry) {
    entry.coordSystem = coordSystem;
    // The speed and step-or-continue inputs do not count: a section that sets only these makes no
    // entry.
    bool anyAxis = false;
    for (int n = 0; n < 6; ++n) {
        entry.axisInputs[n] = ReadShortSetting(section, kAxisKeys[n], kNoInputText);
        anyAxis = anyAxis || entry.axisInputs[n] != kNoHandMoveInput;
    }
    entry.speedInput = ReadShortSetting(section, "HandMoveSpeed", kNoInputText);
    entry.stepOrContinueInput = ReadShortSetting(section, "HandMoveStepOrContinue", kNoInputText);
    return anyAxis;
}

// The jog of the input at that position of an entry.
int JogFor(CoordSystem& system, int input, int fast, double distance) {
    switch (input) {
    case 0:
        return system.JogAxis1Plus(fast, distance);
    case 1:
        return system.JogAxis1Minus(fast, distance);
    case 2:
        return system.JogAxis2Plus(fast, distance);
    case 3:
        return system.JogAxis2Minus(fast, distance);
    case 4:
        return system.JogAxis3Plus(fast, distance);
    default:
        return system.JogAxis3Minus(fast, distance);
    }
}

}  // namespace

int HandMoveConfig::Create(Machine* owner) {
    entries.clear();
    machine = owner;
    const int count = ReadIntSetting(kMachineControlSection, "CoordSystemNumber", "1");
    const std::int32_t systems = owner->CoordSystems().Count();
    for (int n = 0; n < count; ++n) {
        HandMoveEntry entry;
        if (!ReadEntry(NumberedSection("HandMoveCoordSystem", n), static_cast<std::int16_t>(n), entry)) continue;
        // A number beyond the machine's list is a settings error: the entry could never jog.
        if (n >= systems) continue;
        entries.push_back(entry);
    }
    HandMoveEntry fallback;
    if (ReadEntry("HandMoveCoordSystem_DEFAULT", kCurrentCoordSystem, fallback)) entries.push_back(fallback);
    step = 5.0;
    jogging = 0;
    jogCoordSystem = nullptr;
    return 1;
}

bool HandMoveConfig::IsActive(std::int16_t input) const {
    return input != kNoHandMoveInput && machine->Hardware().ReadInput(input) != 0;
}

int HandMoveConfig::FirstActiveInput(const HandMoveEntry& entry) const {
    for (int n = 0; n < 6; ++n)
        if (IsActive(entry.axisInputs[n])) return n;
    return -1;
}

// The current system is looked up at every poll, so it follows a change of selection; Poll tests
// for null before it jogs.
CoordSystem* HandMoveConfig::CoordSystemOf(const HandMoveEntry& entry) const {
    auto& systems = machine->CoordSystems();
    return entry.coordSystem == kCurrentCoordSystem ? systems.GetCurrent() : systems.At(entry.coordSystem);
}

int HandMoveConfig::Poll() {
    if (!machine) return 0;
    for (const HandMoveEntry& entry : entries) {
        const int input = FirstActiveInput(entry);
        if (input < 0) continue;
        CoordSystem* system = CoordSystemOf(entry);
        // A held continuous jog is ordered once, since jogging blocks a second order. A step
        // leaves jogging at 0, so an input still held once the machine is idle gives another step.
        if (machine->InWork() == 0 && !jogging) {
            if (system) Jog(entry, *system, input);
        } else if (machine->InWork() == 1 && !jogging && input < 4 && CardChangesOnTheFly()) {
            AdjustRunningJob(input);
        }
        return 1;
    }
    // Reached only when no entry has a pressed input, so a continuous jog runs on until the last
    // one is released.
    if (!jogging) return 0;
    machine->Hardware().Stop();
    if (jogCoordSystem) jogCoordSystem->Deactivate();
    jogging = 0;
    jogCoordSystem = nullptr;
    return 1;
}

void HandMoveConfig::Jog(const HandMoveEntry& entry, CoordSystem& system, int input) {
    const int fast = entry.speedInput != kNoHandMoveInput && IsActive(entry.speedInput) ? 0 : 1;
    double distance = step;
    // An unset step-or-continue input means steps: with step at 5.0 the jog goes 5 mm. A
    // configured one that is not pressed gives 100000 mm, and jogging must be set then, or no poll
    // would send the stop.
    if (entry.stepOrContinueInput != kNoHandMoveInput && !IsActive(entry.stepOrContinueInput)) {
        distance = kContinuousJogDistance;
        jogging = 1;
        jogCoordSystem = &system;
    }
    JogFor(system, input, fast, distance);
}

bool HandMoveConfig::CardChangesOnTheFly() const {
    const int type = machine->Hardware().GetCardType();
    return type > kBigCardTypes || type == kStep40LXCardType;
}

void HandMoveConfig::AdjustRunningJob(int input) {
    LaserApplicationBase* application = machine->Application();
    if (!application) return;
    // Even inputs raise, odd ones lower.
    const double direction = input % 2 == 0 ? 1.0 : -1.0;
    auto& hardware = machine->Hardware();
    // Poll lets only inputs 0 to 3 through. From a factor of 1.0 input 1 gives 0.95, and from 0.03
    // the clamp holds it at 0.01; from an offset of 99.5 input 2 gives 100.
    if (input < 2) {
        application->offsetWorkSpeedPer = std::clamp(application->offsetWorkSpeedPer + direction * kSpeedFactorStep,
                                                     kMinSpeedFactor, kMaxSpeedFactor);
        hardware.ChangeSpeed(application->offsetWorkSpeedPer);
    } else {
        application->offsetLaserPower =
            std::clamp(application->offsetLaserPower + direction * kPowerOffsetStep, kMinPowerOffset, kMaxPowerOffset);
        hardware.ChangePower(application->offsetLaserPower);
    }
    if (g_WorkControl) g_WorkControl->UpdateFromMachine();
}

}  // namespace machine
