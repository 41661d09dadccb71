#pragma once
// All coordinate systems of the machine: made from the settings file by type name (compared
// without case) through a creator table, so that further types register themselves; the current
// one, the main one, and look-ups by id or by list position. It is also the read-only view that
// planning gets of the machine's coordinate systems.
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "app/machine/coords/CoordSystem.h"
#include "app/technics/hooks/MachineCoordSystems.h"

namespace machine {

using CoordSystemCreator = std::unique_ptr<CoordSystem> (*)();

// Adds or replaces the creator of a type ("ONEAXIS" is there from the start).
void RegisterCoordSystemCreator(std::string_view typeName, CoordSystemCreator creator);

class CoordSystemManager : public technics::MachineCoordSystems {
public:
    CoordSystemManager() = default;
    ~CoordSystemManager() override;
    CoordSystemManager(const CoordSystemManager&) = delete;
    CoordSystemManager& operator=(const CoordSystemManager&) = delete;

    // Builds the list for the machine; the main system is the one at MainCoordSystemID when that is
    // a valid position, else the first; the current one is the first.
    int Create(Machine* machine);
    // Start of every system in order, then activates the main one.
    int StartAll();
    // Makes the system with that id current: the old one deactivated, the new one activated. An id
    // that is current or unknown changes nothing.
    void SetCurrent(std::int32_t id);
    CoordSystem* GetCurrent() const { return current_; }
    CoordSystem* GetMainCoordSystem() const { return main_; }
    CoordSystem* Find(std::int32_t id) const;
    CoordSystem* At(std::int32_t index) const;
    std::int32_t Count() const { return static_cast<std::int32_t>(list_.size()); }
    int CloseAll();
    int DeleteAll();

    const technics::CoordSystemView* FindById(std::int32_t id) const override { return Find(id); }
    const technics::CoordSystemView* GetMain() const override { return main_; }
    const technics::CoordSystemView* GetAt(std::int32_t index) const override { return At(index); }

private:
    CoordSystem* current_ = nullptr;
    CoordSystem* main_ = nullptr;
    std::vector<std::unique_ptr<CoordSystem>> list_;
};

}  // namespace machine
