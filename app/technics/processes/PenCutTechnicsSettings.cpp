// The pen settings: the key table, where each key is read from and written to, the scaled pen
// speed and the layer dialog.
#include <string_view>

#include "app/technics/processes/PenCutTechnics.h"
#include "app/technics/processes/TechnicsFactory.h"
#include "shell/settings/NumberText.h"
#include "shell/widgets/COptionPage.h"

namespace technics {

namespace {

constexpr int kPenCaptionText = 61503;
constexpr std::string_view kCoordSystemKey = "PenCutCoordSysOID";
constexpr std::string_view kCirclePrefix = "PenCutCircleSpeed";
// The knife's vertical speed lives with the knife.
constexpr std::string_view kKnifeSection = "TECHNICS_KNIFECUT";
constexpr std::string_view kKnifeSpeedKey = "KnifeCutDownSpeed";
constexpr std::string_view kKnifeSpeedDefault = "20";

using Field = SettingField<PenCutTechnics>;
using T = PenCutTechnics;
constexpr LayerSet kBoth = LayerSet::kBoth;
constexpr LayerSet kFull = LayerSet::kFull;

struct SettingKey {
    std::string_view key;
    std::string_view programDefault;
    std::string_view layerDefault;
    LayerSet layerSet;
    Field field;
};

// In the order in which a new settings file receives them.
const SettingKey kKeys[] = {
    {"PenCutOptimizePathType", "1", "1", kFull, &T::orderType},
    {"PenCutInnerToOuter", "1", "1", kFull, &T::innerToOuter},
    {"PenCutDownToUpper", "0", "0", kFull, &T::downToUp},
    {"PenCutBlockHeight", "150", "200", kFull, &T::blockHeight},
    {"PenCutAutoSetPathDir", "1", "1", kFull, &T::autoDirection},
    {"PenCutCicleMinSegNumber", "36", "36", kFull, &T::minimumPoints},
    {"PenCutDisperseLength", "0.05", "0.05", kFull, &T::disperseLength},
    {"PenCutCloseGapLength", "0", "0", kBoth, &T::closeGapLength},
    {"PenCutOverlapLength", "2.5", "0", kFull, &T::overlapLength},
    {"PenCutAdjustForClose", "0", "0", kFull, &T::adjustForClose},
    {"PenCutQXEnterLength", "1.0", "1.0", kFull, &T::entryLength},
    {"PenCutDelayDownTime", "0", "0", kFull, &T::delayDown},
    {"PenCutDelayUpTime", "0", "0", kFull, &T::delayUp},
    {"PenCutOneAxisBackLashLength", "0", "0", kFull, &T::xBacklash},
    {"PenCutTwoAxisBackLashLength", "0", "0", kFull, &T::yBacklash},
    {"PenCutSpeed", "75", "75", kBoth, &T::speed},
    {"PenCutGWAcc", "200", "200", kFull, &T::cornerAcceleration},
    {"PenCutGWTime", "0.01", "0.01", kFull, &T::cornerTime},
    {"PenCutTrackSize", "100", "100", kFull, &T::trackSize},
    {"PenCutOffsetX", "0", "0", kFull, &T::offsetX},
    {"PenCutOffsetY", "0", "0", kFull, &T::offsetY},
    {"PenCutCtrolMode", "0", "", LayerSet::kNone, &T::controlMode},
};

// Every key the layer keeps (all but the control mode, which is never written), then the circle
// table.
void WriteKeys(const PenCutTechnics& technics, const SettingsStore& store) {
    for (const SettingKey& entry : kKeys)
        if (entry.layerSet != LayerSet::kNone) store.WriteField(technics, entry.key, entry.field);
    store.WriteCircleSpeeds(kCirclePrefix, technics.circleSpeeds);
}

std::unique_ptr<Technics> MakePenCutTechnics() { return std::make_unique<PenCutTechnics>(); }

}  // namespace

std::unique_ptr<shell::COptionPage> PenCutTechnics::CreateParameterPage(int& templateId) {
    templateId = kParameterPageTemplate;
    return MakeInstalledPage(*this);
}

void RegisterPenCutTechnics() { RegisterTechnicsClass(kTechnicsPenCut, MakePenCutTechnics); }

PenCutTechnics::PenCutTechnics() {
    typeFlag = 8192;
    code = kTechnicsPenCut;
    caption = "粉笔画线";
    coordSystemId = 0;
}

int PenCutTechnics::Init(int) { return InitFromSettings(kCoordSystemKey, kPenCaptionText); }

int PenCutTechnics::FormatValues(std::vector<std::string>& values) {
    ReadLayerSettings();
    if (values.size() < 4) values.resize(4);
    values[1] = caption;
    values[2] = shell::FormatFixed(ScaledSpeed(), 2);
    values[3] = "--";
    return 1;
}

int PenCutTechnics::ReadGlobalSettings() {
    const SettingsStore program(code);
    ReadProgramKeys(*this, kKeys, program);
    knifeDownSpeed = shell::ParseDouble(SettingsStore(kKnifeSection).Read(kKnifeSpeedKey, kKnifeSpeedDefault));
    program.ReadCircleSpeeds(kCirclePrefix, circleSpeeds);
    // The program's overlap stays in the file but is never used: only a layer of its own sets one.
    overlapLength = 0.0;
    return 1;
}

int PenCutTechnics::WriteGlobalSettings() {
    WriteKeys(*this, SettingsStore(code));
    return 1;
}

int PenCutTechnics::ReadLayerSettings() {
    ReadGlobalSettings();
    const SettingsStore layerSection(settingsFile, LayerSection());
    const bool programConfigured = cfgType == 0 || cfgType == 1;
    ReadLayerKeys(*this, kKeys, layerSection, programConfigured);
    if (!programConfigured) layerSection.ReadCircleSpeeds(kCirclePrefix, circleSpeeds);
    return 1;
}

int PenCutTechnics::WriteLayerSettings() {
    WriteTechnicsMode();
    WriteKeys(*this, SettingsStore(settingsFile, LayerSection()));
    return 1;
}

double PenCutTechnics::ScaledSpeed() const { return speed * WorkSpeedFactor(); }

std::int16_t PenCutTechnics::EditModal() {
    ReadLayerSettings();
    if (cfgType != 0 && cfgType != 1) return 0;
    // The dialog shows the speed the machine will use; the layer keeps the operator's own.
    speed = ScaledSpeed();
    const std::int16_t changed = RunInstalledDialog(*this);
    speed /= WorkSpeedFactor();
    if (changed != 0) WriteLayerSettings();
    return changed;
}

}  // namespace technics
