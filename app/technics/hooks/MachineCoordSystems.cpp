/*
 * Keeps one program-wide pointer to the installed view and answers with an empty view while it is
 * null, so callers get a valid reference either way.
 */
#include "app/technics/hooks/MachineCoordSystems.h"

namespace technics {

namespace {

class NoCoordSystems : public MachineCoordSystems {
public:
    const CoordSystemView* FindById(std::int32_t) const override { return nullptr; }
    const CoordSystemView* GetMain() const override { return nullptr; }
    const CoordSystemView* GetAt(std::int32_t) const override { return nullptr; }
};

const NoCoordSystems kNoCoordSystems;
const MachineCoordSystems* g_coordSystems = nullptr;

}  // namespace

void SetMachineCoordSystems(const MachineCoordSystems* systems) { g_coordSystems = systems; }

// Tested at each call: a reference kept across an install still names the earlier view.
const MachineCoordSystems& GetMachineCoordSystems() { return g_coordSystems ? *g_coordSystems : kNoCoordSystems; }

}  // namespace technics
