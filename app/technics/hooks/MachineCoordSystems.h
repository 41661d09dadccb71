#pragma once
// What planning reads of the machine's coordinate systems: a narrow, read-only view that machine
// control implements and the application object installs, so that planning never depends on the
// machine's classes. The path generators reach it through TechnicsManager::CoordSystems.
//
// Until one is installed, planning sees a machine without coordinate systems: every look-up
// answers none, and a process type that needs a two-axis system refuses to plan.
#include <cstdint>
#include <optional>

#include "app/technics/hooks/MotionRange.h"

namespace technics {

// Coordinate system types.
inline constexpr std::int32_t kOneAxisSystem = 1;
inline constexpr std::int32_t kTwoAxisSystem = 2;

// The speeds of every coordinate system, named by their settings keys (mm/s, mm/s²): the start
// speed, acceleration and travel speed of its moves, and the speeds of its hand moves.
struct CoordSystemSpeeds {
    double startSpeed = 0.0;
    double workAcc = 0.0;
    double spaceSpeed = 0.0;
    double handFastMoveSpeed = 0.0;
    double handSlowMoveSpeed = 0.0;
};

// A two-axis system's speeds: also its second acceleration and its constant speed.
struct TwoAxisSpeeds : CoordSystemSpeeds {
    double workAcc2 = 0.0;
    double constantSpeed = 0.0;
};

// The settings of a two-axis system that planning reads, named by their settings keys (mm, mm/s,
// mm/s²).
struct TwoAxisFields : TwoAxisSpeeds {
    std::int32_t oneAxisSysOID = 0;
    std::int32_t twoAxisSysOID = 0;
    double oneAxisOnePulseMoveLength = 0.0;
    double twoAxisOnePulseMoveLength = 0.0;
    double twoXAxisPulseMoveLen = 0.0;
    double oneAxisTableMinPosition = 0.0;
    double oneAxisTableMaxPosition = 0.0;
    double twoAxisTableMinPosition = 0.0;
    double twoAxisTableMaxPosition = 0.0;
    // Distance of the second laser head along X; 0 when there is none.
    double oneAxisOverLapLength = 0.0;
    std::int16_t oneAxisOriginDirector = 1;
    std::int16_t twoAxisOriginDirector = 1;
    bool supportTwoXAxis = false;
    // 0 or 1.
    std::int32_t selectedXAxis = 0;
};

class CoordSystemView {
public:
    virtual ~CoordSystemView() = default;

    virtual std::int32_t GetId() const = 0;
    virtual std::int32_t GetType() const = 0;
    // Length of one pulse of the selected X axis (0.0 when neither is selected), and of Y.
    virtual double GetXPulseLength() const = 0;
    virtual double GetYPulseLength() const = 0;
    // OneAxisOverLapLength of a two-axis system; 0.0 for any other.
    virtual double GetOverlapLength() const = 0;
    // Meaningful for a two-axis system only.
    virtual TwoAxisFields GetTwoAxisFields() const = 0;
    // The travel speed (SpaceSpeed) of any system; a one-axis system gives its own.
    virtual double GetSpaceSpeed() const { return GetTwoAxisFields().spaceSpeed; }
    // What the card of the system's (X) axis can run, in mm/s and mm/s²; none when no card
    // drives it.
    virtual std::optional<MotionRange> GetMotionRange() const { return std::nullopt; }
};

class MachineCoordSystems {
public:
    virtual ~MachineCoordSystems() = default;

    // None when no system has the identifier.
    virtual const CoordSystemView* FindById(std::int32_t id) const = 0;
    virtual const CoordSystemView* GetMain() const = 0;
    // By position in the machine's list; none outside it.
    virtual const CoordSystemView* GetAt(std::int32_t index) const = 0;
};

// Installed by the application object at start-up and cleared at shut-down; not owned.
void SetMachineCoordSystems(const MachineCoordSystems* systems);
// The installed view, or the view of a machine without coordinate systems.
const MachineCoordSystems& GetMachineCoordSystems();

}  // namespace technics
