/*
 * Builds the machine's coordinate systems from the settings and owns them in one list, while the
 * current and main pointers merely point into it. Create empties the list first and then makes,
 * numbers and initialises each system; StartAll follows once the list stands. SetCurrent hands
 * over between systems, and DeleteAll, which the destructor also runs, ends them.
 */
#include "app/machine/coords/CoordSystemManager.h"

#include <string>

#include "app/machine/base/MachineSettings.h"
#include "app/machine/base/NamedCreators.h"
#include "app/machine/coords/OneAxisCoordSystem.h"

namespace machine {

namespace {

NamedCreators<CoordSystemCreator>& CoordSystemCreators() {
    // Built on first use, so a type can register itself during static initialisation, whatever the
    // order of the source files.
    static NamedCreators<CoordSystemCreator> table({
        {OneAxisCoordSystem::kTypeName,
         []() -> std::unique_ptr<CoordSystem> { return std::make_unique<OneAxisCoordSystem>(); }},
    });
    return table;
}

}  // namespace

void RegisterCoordSystemCreator(std::string_view typeName, CoordSystemCreator creator) {
    CoordSystemCreators().Register(typeName, creator);
}

CoordSystemManager::~CoordSystemManager() { DeleteAll(); }

int CoordSystemManager::Create(Machine* machine) {
    DeleteAll();
    const int count = ReadCountSetting(kMachineControlSection, "CoordSystemNumber");
    for (int n = 0; n < count; ++n) {
        const std::string typeName = ReadTextSetting(NumberedSection("CoordSystem", n), "CoordSystem_Type", "TWOAXIS");
        const auto* entry = CoordSystemCreators().Find(typeName);
        // From here on ids and list positions can differ: if section 0 has an unknown type, the
        // system with id 1 sits at position 0.
        if (!entry) continue;  // an unknown type makes no system
        auto system = entry->creator();
        // The id comes before Init, because Init may read the settings section numbered with it.
        system->SetId(n);
        system->Init(machine);
        list_.push_back(std::move(system));
    }
    const int mainId = ReadIntSetting(kMachineControlSection, "MainCoordSystemID", "0");
    // The setting is used as a list position here, not as an id.
    main_ = At(mainId) ? At(mainId) : At(0);
    current_ = At(0);
    return 1;
}

int CoordSystemManager::StartAll() {
    for (auto& system : list_) system->Start();
    if (main_) main_->Activate();
    return 1;
}

void CoordSystemManager::SetCurrent(std::int32_t id) {
    if (current_ && current_->GetId() == id) return;
    auto* found = Find(id);
    if (!found) return;
    // The old system saves its position and switches its outputs before the new one takes over.
    if (current_) current_->Deactivate();
    current_ = found;
    current_->Activate();
}

CoordSystem* CoordSystemManager::Find(std::int32_t id) const {
    for (const auto& system : list_)
        if (system->GetId() == id) return system.get();
    return nullptr;
}

CoordSystem* CoordSystemManager::At(std::int32_t index) const {
    if (index < 0 || index >= Count()) return nullptr;
    return list_[static_cast<std::size_t>(index)].get();
}

int CoordSystemManager::CloseAll() {
    for (auto& system : list_) system->Close();
    return 1;
}

int CoordSystemManager::DeleteAll() {
    for (auto& system : list_) system->Release();
    // Both pointers refer into the list, so they are cleared before it destroys the systems.
    current_ = nullptr;
    main_ = nullptr;
    list_.clear();
    return 1;
}

}  // namespace machine
