// The cut settings: the key table, where each key is read from and written to, the effective
// values and the layer dialog.
#include <string_view>

#include "app/technics/hooks/MachineSideHooks.h"
#include "app/technics/processes/OrvaneTechnics.h"
#include "app/technics/processes/TechnicsFactory.h"
#include "app/technics/processes/TechnicsSettingsStore.h"
#include "shell/settings/NumberText.h"
#include "shell/widgets/COptionPage.h"

namespace technics {

namespace {

// Loads, stores and evaluates the settings of the cut technics, driven by one table that ties each
// key to its defaults, its storage rules and a field. A layer read starts with a program read and
// then overlays the layer's section, so fields hold program values wherever the layer supplies
// none. The writers walk the same table but choose and order the rows by their flags. Speed and
// powers are stored as the operator set them; the machine side's power offset and work-speed
// factor come in through EffectiveValues, which the layer list and the dialog both use.
constexpr int kCutCaptionText = 145;
// Not a row of the key table: it is handed to InitFromSettings, so the read and write methods here
// leave it alone.
constexpr std::string_view kCoordSystemKey = "OrvaneCoordSysOID";
// Shared by the program section and the layer sections, so both keep the circle speed table under
// the same key names.
constexpr std::string_view kCirclePrefix = "OrvaneCircleSpeed";
// The gap optimisation key goes after the overlap length in a layer section.
constexpr std::string_view kGapOptimisationKey = "OrvaneAdjustForClose";
// Named because WriteLayerSettings compares against it to place the gap optimisation key.
constexpr std::string_view kOverlapKey = "OrvaneOverlapLength";

// When WriteGlobalSettings writes a key.
enum class ProgramWrite { kAlways, kType2, kNever };

using Field = SettingField<OrvaneTechnics>;

// One row serves reading and writing alike, so a new setting needs only a field and a row here.
struct SettingKey {
    // Stored settings are found by this exact text, so the odd spellings have to stay.
    std::string_view key;
    std::string_view programDefault;
    // Can differ from the program default: the work power has 50 there and 80 here. Empty in the
    // kNone rows, which no layer supplies.
    std::string_view layerDefault;
    // kBoth rows come from the layer's section under every configuration type, kFull rows only
    // when the type is neither 0 nor 1, and kNone rows keep the program's value.
    LayerSet layerSet;
    ProgramWrite programWrite;
    // Separate from layerSet: OrvaneMaxSpeed is read from a full layer section, yet
    // WriteLayerSettings does not write it.
    bool layerWrite;
    // Refers to a member, not to a value, so the one constant table works for every OrvaneTechnics
    // object.
    Field field;
};

using T = OrvaneTechnics;
constexpr LayerSet kBoth = LayerSet::kBoth;
constexpr LayerSet kFull = LayerSet::kFull;
constexpr LayerSet kNone = LayerSet::kNone;
constexpr ProgramWrite kAlways = ProgramWrite::kAlways;
constexpr ProgramWrite kType2 = ProgramWrite::kType2;
constexpr ProgramWrite kNever = ProgramWrite::kNever;

// In the order in which a new settings file receives them.
const SettingKey kKeys[] = {
    {"OrvaneConnerPower", "30", "10", kBoth, kAlways, true, &T::cornerPower},
    {"OrvaneWorkPower", "50", "80", kBoth, kAlways, true, &T::workPower},
    {"OrvaneConnerPower2", "30", "10", kBoth, kAlways, true, &T::cornerPower2},
    {"OrvaneWorkPower2", "50", "80", kBoth, kAlways, true, &T::workPower2},
    {"OrvaneFrequency", "25000", "25000", kBoth, kType2, true, &T::frequency},
    {"OrvaneOptimizePathType", "1", "1", kBoth, kType2, true, &T::orderType},
    {"OrvaneInnerToOuter", "1", "1", kBoth, kType2, true, &T::innerToOuter},
    {"OrvaneInnerToOuter2", "0", "0", kBoth, kType2, true, &T::innerToOuter2},
    {"OrvaneDownToUpper", "0", "0", kBoth, kType2, true, &T::downToUp},
    {"OrvaneBlockHeight", "150", "200", kBoth, kType2, true, &T::blockHeight},
    {"OrvaneAutoSetPathDir", "1", "1", kBoth, kType2, true, &T::autoDirection},
    {"OrvaneStartPosType", "0", "", kNone, kNever, false, &T::startPositionType},
    {kGapOptimisationKey, "0", "0", kBoth, kType2, true, &T::gapOptimisation},
    {"OrvaneCicleMinSegNumber", "36", "36", kFull, kAlways, true, &T::minimumPoints},
    {"OrvaneDisperseLength", "0.05", "0.05", kFull, kAlways, true, &T::disperseLength},
    {"OrvaneCloseGapLength", "0", "0", kBoth, kAlways, true, &T::closeGapLength},
    {kOverlapKey, "0.0", "0", kFull, kAlways, true, &T::overlapLength},
    {"OrvaneQXEnterLength", "1.0", "1.0", kFull, kAlways, true, &T::tangentApproachLength},
    {"OrvaneDelayMoveTime", "0", "0", kBoth, kAlways, true, &T::delayAfterLaserOn},
    {"OrvaneOpenGZDelayTime", "0", "0", kBoth, kAlways, true, &T::laserDoorDelay},
    {"OrvaneOpenLaserDelayTime", "0", "0", kBoth, kAlways, true, &T::delayBeforeLaserOn},
    {"OrvaneCloseLaserDelayTime", "0", "0", kBoth, kAlways, true, &T::delayBeforeLaserOff},
    {"OrvaneDelayTimeAfterCloseLaser", "0", "0", kBoth, kAlways, true, &T::delayAfterLaserOff},
    {"OrvaneOneAxisBackLashLength", "0", "0", kFull, kAlways, true, &T::xBacklash},
    {"OrvaneTwoAxisBackLashLength", "0", "0", kFull, kAlways, true, &T::yBacklash},
    {"OrvaneBackLashAddSpaceLength", "8.0", "8.0", kFull, kAlways, true, &T::approachDistance},
    {"OrvaneBlowGasType", "0", "0", kBoth, kAlways, true, &T::blowType},
    {"OrvaneAheadBlowGasTimes", "0", "0.01", kFull, kAlways, true, &T::gasLeadTime},
    {"OrvaneNoCloseGasTimes", "0", "0.01", kFull, kAlways, true, &T::gasHoldTime},
    {"OrvaneSpeed", "75", "75", kBoth, kAlways, true, &T::speed},
    {"OrvaneGWAcc", "200", "200", kBoth, kType2, true, &T::cornerAcceleration},
    {"OrvaneMaxSpeed", "400", "400", kFull, kAlways, false, &T::maxSpeed},
    {"OrvaneGWTime", "0.01", "0.01", kFull, kAlways, true, &T::cornerTime},
    {"OrvaneTrackSize", "100", "100", kFull, kAlways, true, &T::trackSize},
    {"OrvaneLineLength", "0", "0", kBoth, kAlways, true, &T::dashLength},
    {"SpaceCutLineLength", "0", "0", kBoth, kAlways, true, &T::dashSpace},
    {"bSpaceLineFirst", "0", "0", kBoth, kAlways, true, &T::spaceFirst},
    {"OrvaneAdjustMove", "0", "0", kFull, kAlways, true, &T::moveCut},
    {"OrvaneAdjustMoveDelay", "0", "0", kFull, kAlways, true, &T::moveCutDelay},
    {"OrvaneUpLen", "0", "0", kFull, kAlways, true, &T::liftLength},
    {"AdjustMoveType", "0", "", kNone, kNever, false, &T::moveCutType},
    {"WaitInputIODelayTime", "5", "", kNone, kNever, false, &T::inputWaitTimeout},
    {"AdjustStartPointToConner", "0", "", kNone, kNever, false, &T::startAtCorner},
};

// The first four keys are the powers, which WriteGlobalSettings writes first.
constexpr std::size_t kPowerKeyCount = 4;

// Limits a power to 0 to 100: 110 gives 100 and -5 gives 0.
double ClampPercent(double value) { return value > 100.0 ? 100.0 : (value < 0.0 ? 0.0 : value); }

std::unique_ptr<Technics> MakeOrvaneTechnics() { return std::make_unique<OrvaneTechnics>(); }

}  // namespace

std::unique_ptr<shell::COptionPage> OrvaneTechnics::CreateParameterPage(int& templateId) {
    templateId = kParameterPageTemplate;
    return MakeInstalledPage(*this);
}

void RegisterOrvaneTechnics() { RegisterTechnicsClass(kTechnicsOrvane, MakeOrvaneTechnics); }

OrvaneTechnics::OrvaneTechnics() {
    typeFlag = 1;
    // Also names the program settings' section, since the global read and write open their store
    // with it.
    code = kTechnicsOrvane;
    caption = "激光切割";
    coordSystemId = 0;
}

OrvaneTechnics::~OrvaneTechnics() = default;

int OrvaneTechnics::Init(int) { return InitFromSettings(kCoordSystemKey, kCutCaptionText); }

int OrvaneTechnics::FormatValues(std::vector<std::string>& values) {
    ReadLayerSettings();
    // Only ever grows the row; entry 0 is left to the caller.
    if (values.size() < 4) values.resize(4);
    values[1] = caption;
    double work = 0.0, corner = 0.0, effectiveSpeed = 0.0;
    EffectiveValues(work, corner, effectiveSpeed);
    values[2] = shell::FormatFixed(effectiveSpeed, 2);
    values[3] = shell::FormatFixed(work, 1);
    return 1;
}

int OrvaneTechnics::ReadGlobalSettings() {
    const SettingsStore program(code);
    ReadProgramKeys(*this, kKeys, program);
    program.ReadCircleSpeeds(kCirclePrefix, circleSpeeds);
    return 1;
}

// What reaches the file depends on cfgType: the kType2 rows are written for type 2 alone, and
// otherwise their stored values stay as they are.
int OrvaneTechnics::WriteGlobalSettings() {
    const SettingsStore program(code);
    // Ignores programWrite, so the table has to keep the four powers as its first rows.
    for (std::size_t i = 0; i < kPowerKeyCount; ++i) program.WriteField(*this, kKeys[i].key, kKeys[i].field);
    if (cfgType == 2)
        for (const SettingKey& entry : kKeys)
            if (entry.programWrite == ProgramWrite::kType2) program.WriteField(*this, entry.key, entry.field);
    // Starts behind the powers so that they are not written a second time.
    for (std::size_t i = kPowerKeyCount; i < std::size(kKeys); ++i)
        if (kKeys[i].programWrite == ProgramWrite::kAlways) program.WriteField(*this, kKeys[i].key, kKeys[i].field);
    program.WriteCircleSpeeds(kCirclePrefix, circleSpeeds);
    return 1;
}

int OrvaneTechnics::ReadLayerSettings() {
    // Has to come first: it fills every table field, and a later program read would overwrite the
    // layer's values.
    ReadGlobalSettings();
    const SettingsStore layerSection(settingsFile, LayerSection());
    const bool programConfigured = cfgType == 0 || cfgType == 1;
    ReadLayerKeys(*this, kKeys, layerSection, programConfigured);
    // With types 0 and 1 the circle table just read from the program settings stays in force.
    if (!programConfigured) layerSection.ReadCircleSpeeds(kCirclePrefix, circleSpeeds);
    return 1;
}

int OrvaneTechnics::WriteLayerSettings() {
    std::vector<std::string> reserved;
    ReservedA(reserved);
    WriteTechnicsMode();
    const SettingsStore layerSection(settingsFile, LayerSection());
    const SettingKey* gapOptimisation = nullptr;
    for (const SettingKey& entry : kKeys) {
        if (!entry.layerWrite) continue;
        // Held back until the overlap length is written. This relies on the table listing gap
        // optimisation before overlap; in the reverse order the key would never be written.
        if (entry.key == kGapOptimisationKey) {
            gapOptimisation = &entry;
            continue;
        }
        layerSection.WriteField(*this, entry.key, entry.field);
        if (entry.key == kOverlapKey && gapOptimisation)
            layerSection.WriteField(*this, gapOptimisation->key, gapOptimisation->field);
    }
    layerSection.WriteCircleSpeeds(kCirclePrefix, circleSpeeds);
    return 1;
}

// Changes no field itself. With work power 50, corner power 30 and an offset of 10 it gives 60 and
// 40; a speed of 300 with a factor of 1.5 makes 450, which a maximum of 400 cuts to 400.
int OrvaneTechnics::EffectiveValues(double& work, double& corner, double& effectiveSpeed) const {
    const double offset = GetMachineSideHooks().OffsetLaserPower();
    work = ClampPercent(workPower + offset);
    corner = ClampPercent(cornerPower + offset);
    // The work power never ends up below the corner power: 20 against 30 becomes 30.
    if (work < corner) work = corner;
    effectiveSpeed = speed * WorkSpeedFactor();
    if (effectiveSpeed > maxSpeed) effectiveSpeed = maxSpeed;
    return 1;
}

std::int16_t OrvaneTechnics::EditModal() {
    ReadLayerSettings();
    // Other types get no dialog here, but their fields have already been refreshed from the
    // settings.
    if (cfgType != 0 && cfgType != 1) return 0;
    // The outputs are the object's own fields. That works because EffectiveValues reads each of
    // them before overwriting it; reordering its lines could apply a correction twice.
    EffectiveValues(workPower, cornerPower, speed);
    const std::int16_t changed = RunInstalledDialog(*this);
    // The dialog shows the effective values; what goes back into the layer is the operator's own
    // setting, without the one-shot corrections.
    if (speed > maxSpeed) speed = maxSpeed;
    const double offset = GetMachineSideHooks().OffsetLaserPower();
    cornerPower -= offset;
    workPower -= offset;
    // Undoes the factor: 75 with a factor of 1.2 is shown as 90 and goes back to 75. It must
    // precede the write, or the factor would be stored and applied again at the next read.
    speed /= WorkSpeedFactor();
    if (changed != 0) WriteLayerSettings();
    return changed;
}

}  // namespace technics
