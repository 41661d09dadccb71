/*
 * Owns the process-type objects and routes each layer operation to one of them. The layer's mode
 * is read from the settings file, matched against the objects' codes, and the object found is
 * bound to the layer before it works. The objects are shared between layers, so a binding lasts
 * only until the next one.
 */
#include "app/technics/processes/TechnicsManager.h"

#include <cstdlib>

#include "app/shell/program/ProgramSettings.h"
#include "app/technics/processes/TechnicsFactory.h"
#include "platform/win/AsciiText.h"
#include "shell/settings/IniFile.h"

namespace technics {

namespace {

constexpr std::string_view kTechnicsSection = "Technics";
// Entries of the layer panel's value list.
constexpr std::size_t kLayerValueCount = 10;

// The program setting that names the default process type of a layer whose geometry is of the
// type; an empty text for a layer of any other type.
std::string DefaultModeKeyOf(const std::string& geometryType) {
    // The comparison is exact, so "line" in lower case gets no key of its own.
    for (const char* type : {"POINT", "LINE", "IMAGE"})
        if (geometryType == type) return std::string("CreateTechnicsCodeDefaultMode_") + type;
    return {};
}

}  // namespace

TechnicsManager::~TechnicsManager() { DeleteAll(); }

int TechnicsManager::CreateTechnics() {
    // The cast keeps the low 16 bits: 70000 becomes 4464, and 40000 turns negative, so the loop
    // creates nothing.
    const auto count = static_cast<std::int16_t>(
        std::atoi(orvane::ReadProfileString(kTechnicsSection, "CreateTechnicsCodeNumber", "1").c_str()));
    for (int i = 0; i < count; ++i) {
        const std::string identifier = orvane::ReadProfileString("CreateTechnicsCode_" + std::to_string(i),
                                                                 "CreateTechnicsCodeName", kTechnicsOrvane);
        std::unique_ptr<Technics> technics = CreateTechnicsOfType(identifier);
        if (!technics) continue;
        // Init gets the configuration entry number, not the position in the list: if entry 1
        // creates nothing, entry 2 still gets 2 although it is stored second.
        technics->Init(i);
        technics_.push_back(std::move(technics));
    }
    MarkModified(kOutputUpToDate);
    return 1;
}

void TechnicsManager::DeleteAll() {
    // Every Exit runs while all the objects still exist; deletion starts afterwards.
    for (const auto& technics : technics_) technics->Exit();
    technics_.clear();
}

// The pointer stays owned by the list and is invalid after DeleteAll.
Technics* TechnicsManager::FindTechnics(std::string_view mode) const {
    for (const auto& technics : technics_)
        if (win::detail::EqualsIgnoreCaseAscii(technics->code, mode)) return technics.get();
    return nullptr;
}

std::string TechnicsManager::LayerMode(std::int32_t layer, std::string_view defaultMode) const {
    return shell::ReadIniString(settingsFile_, LayerSectionOf(layer), kTechnicsModeKey, defaultMode);
}

Technics* TechnicsManager::BoundLayerTechnics(std::int32_t layer) {
    Technics* technics = FindTechnics(LayerMode(layer, kTechnicsOrvane));
    if (technics) technics->BindLayer(settingsFile_, layer);
    return technics;
}

bool TechnicsManager::GetLayerSettings(std::int32_t layer, std::vector<std::string>& values) {
    values.assign(kLayerValueCount, std::string());
    Technics* technics = FindTechnics(LayerMode(layer, kTechnicsOrvane));
    // Read before the null check, so the output flag is filled in even for a layer without a
    // process type.
    values[0] = shell::ReadIniString(settingsFile_, LayerSectionOf(layer), kTechnicsNeedOutputKey, "1");
    if (!technics) return false;
    technics->BindLayer(settingsFile_, layer);
    technics->FormatValues(values);
    return true;
}

int TechnicsManager::EnsureLayerTechnics(kestrix::AttribTable& layerItem) {
    std::string mode = LayerMode(layerItem.colour, kTechnicsUnknown);
    // Any other stored mode answers 1, without checking that an object with that code exists.
    if (!win::detail::EqualsIgnoreCaseAscii(mode, kTechnicsUnknown)) return 1;
    mode = orvane::ReadProfileString(kTechnicsSection, "CreateTechnicsCodeDefaultMode", kTechnicsUnknown);
    const std::string geometryKey = DefaultModeKeyOf(layerItem.GetValue("LAYER", "GEO_TYPE", ""));
    // The geometry's own setting replaces the general default even when it is missing: a LINE
    // layer without it gets the unknown mode, not the general default.
    if (!geometryKey.empty()) mode = orvane::ReadProfileString(kTechnicsSection, geometryKey, kTechnicsUnknown);
    Technics* technics = FindTechnics(mode);
    if (!technics) return 0;
    technics->BindLayerItem(settingsFile_, layerItem);
    // Needs the binding above, which decides the section that is written.
    technics->InitLayerSettings();
    return 1;
}

bool TechnicsManager::CheckLayer(std::int32_t layer, kestrix::GeoEntityList& items) {
    Technics* technics = BoundLayerTechnics(layer);
    return !technics || technics->CheckLayerItems(items) != 0;
}

bool TechnicsManager::GenerateLayer(std::int32_t layer, kestrix::GeoEntityList& items, OutputRecordLists& lists) {
    Technics* technics = BoundLayerTechnics(layer);
    return !technics || technics->GeneratePath(items, lists) != 0;
}

void TechnicsManager::MarkModified(int level) {
    // After level 2, marking 1 leaves 2; only marking 0 brings it down.
    if (level == kOutputUpToDate || level > changeLevel_) changeLevel_ = level;
}

}  // namespace technics
