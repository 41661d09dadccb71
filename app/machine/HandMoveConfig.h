#pragma once
// The hand-move (jog) configuration: which controller inputs jog which axes of which coordinate
// system, read from "HandMoveCoordSystem_<n>" (one section per coordinate system of the machine)
// and "HandMoveCoordSystem_DEFAULT" (the current coordinate system), and the poll that acts on
// them every 100 ms.
//
// A poll handles the first active axis input of the first entry that has one, tested in the
// order axis 1 +, axis 1 −, axis 2 +, axis 2 −, axis 3 +, axis 3 −. An idle machine jogs: one
// step, or, while a configured step-or-continue input is inactive, a continuous jog that the first
// poll after the release stops. During a job, on cards whose speed and power can change on the
// fly (type numbers above 200000, and the Step40LX card), the axis 1 inputs change the speed
// factor by 0.05 within 0.01..10.0 and the axis 2 inputs the power offset by 1 within −100..100;
// the card clamps what it can take of them.
//
// An entry naming a coordinate system that the machine does not have is skipped when it is read.
#include <cstdint>
#include <vector>

namespace machine {

class Machine;
class CoordSystem;

inline constexpr std::int16_t kNoHandMoveInput = -1;
// The current coordinate system, in an entry.
inline constexpr std::int16_t kCurrentCoordSystem = -1;
// The distance of a continuous jog, mm: the card runs until the poll stops it.
inline constexpr double kContinuousJogDistance = 100000.0;

struct HandMoveEntry {
    std::int16_t coordSystem = kCurrentCoordSystem;
    // Axis 1 +, axis 1 −, axis 2 +, axis 2 −, axis 3 +, axis 3 −: input object ids.
    std::int16_t axisInputs[6] = {kNoHandMoveInput, kNoHandMoveInput, kNoHandMoveInput,
                                  kNoHandMoveInput, kNoHandMoveInput, kNoHandMoveInput};
    // While active, jogs go at the slow speed.
    std::int16_t speedInput = kNoHandMoveInput;
    // While inactive, jogs are continuous.
    std::int16_t stepOrContinueInput = kNoHandMoveInput;
};

class HandMoveConfig {
public:
    int Create(Machine* owner);
    // 1 when an input was active or a continuous jog was stopped, else 0.
    int Poll();
    void SetStep(double value) { step = value; }
    double GetStep() const { return step; }
    bool IsJogging() const { return jogging != 0; }
    const std::vector<HandMoveEntry>& Entries() const { return entries; }

private:
    // The first active axis input of the entry: its position 0..5, or -1.
    int FirstActiveInput(const HandMoveEntry& entry) const;
    bool IsActive(std::int16_t input) const;
    CoordSystem* CoordSystemOf(const HandMoveEntry& entry) const;
    void Jog(const HandMoveEntry& entry, CoordSystem& system, int input);
    // The running job's speed factor or power offset, for an axis 1 or axis 2 input.
    void AdjustRunningJob(int input);
    bool CardChangesOnTheFly() const;

    std::vector<HandMoveEntry> entries;
    Machine* machine = nullptr;
    double step = 5.0;
    std::int32_t jogging = 0;
    CoordSystem* jogCoordSystem = nullptr;
};

}  // namespace machine
