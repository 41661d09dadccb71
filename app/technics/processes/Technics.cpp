/*
 * Supplies the neutral answers a process type inherits, plus the shared steps for binding a layer
 * and loading the identity settings. Binding sets the settings file and layer number from which
 * later calls form their section, so it has to precede any layer read or write. The code must be
 * set before InitFromSettings, which uses it as the section name.
 */
#include "app/technics/processes/Technics.h"

#include <cstdlib>

#include "app/shell/program/ProgramResources.h"
#include "app/shell/program/ProgramSettings.h"
#include "shell/settings/IniFile.h"
#include "shell/widgets/COptionPage.h"

namespace technics {

std::string LayerSectionOf(std::int32_t layer) { return "TechnicsLayers_" + std::to_string(layer); }

Technics::~Technics() = default;

int Technics::Init(int) { return 1; }

int Technics::Exit() { return 1; }

void Technics::BindLayer(std::string_view twin, std::int32_t layerNumber) {
    settingsFile = twin;
    layer = layerNumber;
}

void Technics::BindLayerItem(std::string_view twin, const kestrix::AttribTable& layerItem) {
    settingsFile = twin;
    layer = layerItem.colour;
    // One object serves many layers, so without this the attributes of the previously bound item
    // would remain among the new ones.
    layerParams.entries.clear();
    for (const kestrix::AttribEntry& entry : layerItem.entries)
        layerParams.SetValue(entry.section, entry.key, entry.value);
}

int Technics::FormatValues(std::vector<std::string>&) { return 1; }

int Technics::ReadGlobalSettings() { return 1; }

int Technics::WriteGlobalSettings() { return 1; }

std::unique_ptr<shell::COptionPage> Technics::CreateParameterPage(int&) { return nullptr; }

int Technics::InitLayerSettings() {
    // Both calls are virtual: the override loads the program-wide values into the fields, and the
    // fields are then written to the bound layer's section.
    ReadGlobalSettings();
    WriteLayerSettings();
    return 1;
}

int Technics::ReadLayerSettings() { return 1; }

int Technics::WriteLayerSettings() { return 1; }

std::int16_t Technics::EditModal() { return 0; }

int Technics::GeneratePath(kestrix::GeoEntityList&, OutputRecordLists&) { return 1; }

int Technics::CheckLayerItems(kestrix::GeoEntityList&) { return 1; }

int Technics::InitFromSettings(std::string_view coordSystemKey, int captionText) {
    caption = orvane::ReadProfileString(code, "CreateTechnicsCodeName", "无名");
    // Text that is not a number counts as 0 here and for the coordinate system.
    cfgType = std::atoi(orvane::ReadProfileString(code, "TechnicsCfgType", "0").c_str());
    coordSystemId = static_cast<std::int16_t>(std::atoi(orvane::ReadProfileString(code, coordSystemKey, "0").c_str()));
    caption = orvane::ProgramText(captionText);
    ReadGlobalSettings();
    return 1;
}

void Technics::WriteTechnicsMode() const {
    shell::WriteIniString(settingsFile, LayerSection(), kTechnicsModeKey, code);
}

}  // namespace technics
