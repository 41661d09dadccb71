/*
 * One stateless object serves both as the set of coordinate systems and as its single member, so a
 * lookup by id, by index or for the main system leads back to the object itself, which must
 * outlive those pointers.
 */
#pragma once
// The machine of the planning benchmarks: one two-axis system with 256 pulses a millimetre,
// SpaceSpeed 300, WorkAcc2 1200 and StartSpeed 10.
#include "app/technics/MachineCoordSystems.h"

namespace bench_support {

class BenchCoordSystem : public technics::CoordSystemView, public technics::MachineCoordSystems {
public:
    std::int32_t GetId() const override { return 0; }
    std::int32_t GetType() const override { return technics::kTwoAxisSystem; }
    // The length of one pulse in millimetres, the inverse of the 256 pulses: a 10 mm move is 2,560
    // pulses.
    double GetXPulseLength() const override { return 1.0 / 256; }
    double GetYPulseLength() const override { return 1.0 / 256; }
    double GetOverlapLength() const override { return 0.0; }
    technics::TwoAxisFields GetTwoAxisFields() const override {
        technics::TwoAxisFields fields;
        fields.spaceSpeed = 300.0;
        fields.workAcc2 = 1200.0;
        fields.startSpeed = 10.0;
        return fields;
    }
    const technics::CoordSystemView* FindById(std::int32_t id) const override { return id == 0 ? this : nullptr; }
    const technics::CoordSystemView* GetMain() const override { return this; }
    const technics::CoordSystemView* GetAt(std::int32_t index) const override { return index == 0 ? this : nullptr; }
};

}  // namespace bench_support
