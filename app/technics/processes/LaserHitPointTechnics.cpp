// Hit points: the settings with their two layer readings, the shots along an outline and the
// layer's block.
#include "app/technics/processes/LaserHitPointTechnics.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "app/shell/program/ProgramSettings.h"
#include "app/technics/planning/PlanningGeometry.h"
#include "app/technics/planning/PlanningSupport.h"
#include "app/technics/processes/ContourSteps.h"
#include "app/technics/processes/TechnicsFactory.h"
#include "app/technics/processes/TechnicsSettingsStore.h"
#include "shell/settings/NumberText.h"
#include "shell/widgets/COptionPage.h"

namespace technics {

namespace {

constexpr int kHitPointCaptionText = 8007;
constexpr int kHitPointErrorText = 125;
constexpr std::string_view kCoordSystemKey = "LaserHitPointCoordSysOID";
// The corner acceleration comes from the cut's settings.
constexpr std::string_view kCornerAccelerationKey = "OrvaneGWAcc";
constexpr std::string_view kCornerAccelerationDefault = "200";
// Progress counters of the steps before the items; the items count from here.
constexpr int kStartProgress = 2;
constexpr int kOrderedProgress = 5;
constexpr int kFirstItemProgress = 3;

constexpr std::int16_t kLaserCommand = 0;
constexpr std::int16_t kPowerCommand = 1;
constexpr std::int16_t kGasCommand = 2;
// Blow type that keeps the gas on for the whole layer.
constexpr std::int16_t kGasForLayer = 1;
// Outlines are discretised into at least this many points.
constexpr std::int32_t kMinimumOutlinePoints = 36;
// First and last point this close on both axes: the outline is closed.
constexpr double kClosedOutline = 0.01;
// A shot this close past a segment's end still counts as on its end: positions are sums of
// steps, and rounding must not lose the shot on an outline's last point.
constexpr double kSegmentEndSlack = 1e-9;
// More shots than this on one outline means a gap far too small for any machine.
constexpr double kMostShotsPerOutline = 1e8;

using Field = SettingField<LaserHitPointTechnics>;
using T = LaserHitPointTechnics;

struct SettingKey {
    std::string_view key;
    std::string_view programDefault;
    // With configuration types other than 0 and 1.
    std::string_view fullDefault;
    // With types 0 and 1; empty when the key is not read from the layer then.
    std::string_view overrideDefault;
    Field field;
};

// In the order in which a new program settings file receives them.
const SettingKey kKeys[] = {
    {"LaserHitPointWorkPower", "50", "80", "80", &T::workPower},
    {"LaserHitPointWorkPower2", "50", "80", "80", &T::workPower2},
    {"LaserHitPointFrequency", "25000", "25000", "", &T::frequency},
    {"LaserHitPointOptimizePathType", "1", "1", "", &T::orderType},
    {"LaserHitPointInnerToOuter", "1", "1", "", &T::innerToOuter},
    {"LaserHitPointDownToUpper", "0", "0", "", &T::downToUp},
    {"LaserHitPointBlockHeight", "200", "200", "", &T::blockHeight},
    {"LaserHitPointAutoSetPathDir", "1", "1", "", &T::autoDirection},
    {"LaserHitPointDisperseLength", "0.05", "0.05", "", &T::disperseLength},
    {"LaserHitPointType", "0", "0", "0", &T::hitType},
    {"LaserHitPointGapLength", "3.0", "0", "2.5", &T::gapLength},
    {"LaserHitPointDelayTime", "1.5", "0", "1.5", &T::delayTime},
    {"LaserHitPointBlowGasType", "0", "0", "", &T::blowType},
};

// The writers put down-to-upper before inner-to-outer.
constexpr std::size_t kWriteOrder[] = {0, 1, 2, 3, 5, 4, 6, 7, 8, 9, 10, 11, 12};
static_assert(std::size(kWriteOrder) == std::size(kKeys));

void WriteKeys(const LaserHitPointTechnics& technics, const SettingsStore& store) {
    for (const std::size_t i : kWriteOrder) store.WriteField(technics, kKeys[i].key, kKeys[i].field);
}

std::unique_ptr<Technics> MakeLaserHitPointTechnics() { return std::make_unique<LaserHitPointTechnics>(); }

// What the setting records carry, in controller units; false when a value is no usable number.
struct SettingPulses {
    std::int32_t cornerAcceleration = 0;
    std::int32_t spaceSpeed = 0;
    std::int32_t workAcceleration = 0;
    std::int32_t startSpeed = 0;
    std::int32_t power = 0;

    bool Convert(const CoordSystemView& system, double cornerAcc, double workPower) {
        const TwoAxisFields axes = system.GetTwoAxisFields();
        const double pulse = system.GetXPulseLength();
        return ToPulses(cornerAcc, pulse, cornerAcceleration) && ToPulses(axes.spaceSpeed, pulse, spaceSpeed) &&
               ToPulses(axes.workAcc2, pulse, workAcceleration) && ToPulses(axes.startSpeed, pulse, startSpeed) &&
               ToPulses(workPower, 1.0, power);
    }
};

// The point at `at` along the segment a-b of length d, never past b.
ge::Point2d PointOnSegment(const ge::Point2d& a, const ge::Point2d& b, double d, double at) {
    if (d <= 0.0 || at >= d) return b;
    const double t = at / d;
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

}  // namespace

std::unique_ptr<shell::COptionPage> LaserHitPointTechnics::CreateParameterPage(int& templateId) {
    templateId = kParameterPageTemplate;
    return MakeInstalledPage(*this);
}

void RegisterLaserHitPointTechnics() { RegisterTechnicsClass(kTechnicsLaserHitPoint, MakeLaserHitPointTechnics); }

LaserHitPointTechnics::LaserHitPointTechnics() {
    typeFlag = 4;
    code = kTechnicsLaserHitPoint;
    caption = "激光打孔";
    coordSystemId = 0;
}

int LaserHitPointTechnics::Init(int) { return InitFromSettings(kCoordSystemKey, kHitPointCaptionText); }

int LaserHitPointTechnics::FormatValues(std::vector<std::string>& values) {
    ReadLayerSettings();
    if (values.size() < 4) values.resize(4);
    values[1] = caption;
    values[2] = "--";
    values[3] = shell::FormatFixed(workPower, 1);
    return 1;
}

int LaserHitPointTechnics::ReadGlobalSettings() {
    ReadProgramKeys(*this, kKeys, SettingsStore(code));
    return 1;
}

int LaserHitPointTechnics::WriteGlobalSettings() {
    WriteKeys(*this, SettingsStore(code));
    return 1;
}

int LaserHitPointTechnics::ReadLayerSettings() {
    const bool programConfigured = cfgType == 0 || cfgType == 1;
    if (programConfigured) ReadGlobalSettings();
    const SettingsStore layerSection(settingsFile, LayerSection());
    for (const SettingKey& entry : kKeys) {
        const std::string_view defaultValue = programConfigured ? entry.overrideDefault : entry.fullDefault;
        if (!defaultValue.empty()) StoreSettingText(*this, entry.field, layerSection.Read(entry.key, defaultValue));
    }
    return 1;
}

int LaserHitPointTechnics::WriteLayerSettings() {
    WriteTechnicsMode();
    WriteKeys(*this, SettingsStore(settingsFile, LayerSection()));
    return 1;
}

std::int16_t LaserHitPointTechnics::EditModal() {
    ReadLayerSettings();
    if (cfgType != 0 && cfgType != 1) return 0;
    const std::int16_t changed = RunInstalledDialog(*this);
    if (changed != 0) WriteLayerSettings();
    return changed;
}

int LaserHitPointTechnics::ItemPoints(kestrix::GeoEntity& item, std::int16_t direction,
                                      kestrix::PointArray& points) const {
    return ItemOutline(item, disperseLength, kMinimumOutlinePoints, direction, points);
}

int LaserHitPointTechnics::SpaceHitPoints(const kestrix::PointArray& points, double gap, kestrix::PointArray& shots) {
    shots.clear();
    if (!(gap > 0.0) || !std::isfinite(gap)) return 0;
    if (points.size() < 2) return 1;
    const double length = PointListLength(points);
    const double k = std::trunc(length / gap);
    if (!(k <= kMostShotsPerOutline)) return 0;
    shots.push_back(points.front());
    if (k < 1.0) return 1;
    const double step = length / k;
    double run = 0.0;  // walked since the last shot
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        const ge::Point2d& a = points[i];
        const ge::Point2d& b = points[i + 1];
        const double d = a.distanceTo(b);
        if (run + d < step - kSegmentEndSlack) {
            run += d;
            continue;
        }
        const double first = step - run;
        double last = 0.0;
        for (double m = 0.0, at = first; at <= d + kSegmentEndSlack; m += 1.0, at = first + m * step) {
            shots.push_back(PointOnSegment(a, b, d, at));
            last = at;
        }
        run = d - last;
    }
    const bool closed = std::fabs(points.front().x - points.back().x) <= kClosedOutline &&
                        std::fabs(points.front().y - points.back().y) <= kClosedOutline;
    if (closed && shots.size() >= 2 && shots.back().distanceTo(shots.front()) < step / 2.0) shots.pop_back();
    return 1;
}

bool LaserHitPointTechnics::ItemShots(kestrix::GeoEntity& item, std::int16_t direction,
                                      kestrix::PointArray& shots) const {
    shots.clear();
    if (hitType != 0) {
        if (item.BoundsUnset()) item.Analyse(disperseLength);
        if (item.BoundsUnset()) return false;
        // As for an outline (ItemOutline): bounds beyond any drawing give no centre to shoot at.
        const ge::Point2d corners[] = {{item.xMin, item.yMin}, {item.xMax, item.yMax}};
        if (!WithinLargestCoordinates(corners)) return false;
        shots.push_back({(item.xMin + item.xMax) / 2.0, (item.yMin + item.yMax) / 2.0});
        return true;
    }
    kestrix::PointArray points;
    if (!ItemPoints(item, direction, points)) return false;
    RemoveRepeatedPoints(points);
    return SpaceHitPoints(points, gapLength, shots) == 1;
}

int LaserHitPointTechnics::GeneratePath(kestrix::GeoEntityList& items, OutputRecordLists& lists) {
    PlanningProgress progress;
    progress.Show(kStartProgress);
    ReadLayerSettings();
    const CoordSystemView* system = FindTwoAxisSystem(coordSystemId);
    if (!system) return progress.Refuse(kWrongCoordSystemText, kOutputCaptionText);
    // Nothing that is not a number may reach the controller, and a gap that is not positive
    // cannot space shots: refuse the layer before any record.
    const double cornerAcc = shell::ParseDouble(
        orvane::ReadProfileString(kTechnicsOrvane, kCornerAccelerationKey, kCornerAccelerationDefault));
    SettingPulses pulses;
    const bool valid = pulses.Convert(*system, cornerAcc, workPower) && AllFinite({workPower2, delayTime}) &&
                       (hitType != 0 || (gapLength > 0.0 && std::isfinite(gapLength)));
    if (!valid) return progress.Refuse(kParameterErrorText, kMessageCaptionText);

    std::vector<kestrix::GeoEntity*> ordered;
    std::vector<std::int16_t> directions;
    bool cancelled = OrderFromLogicOrigin(items, {orderType, innerToOuter, downToUp, blockHeight, autoDirection},
                                          ordered, directions) == 0;
    progress.Show(kOrderedProgress);

    auto list = NewTrackingBlock(coordSystemId);
    list->header.SetParam(kLaserGroup, "TECHPATH_OUTPUTMODE_EX", "OUTPUTMODE_XYTRACKPOINT");
    list->header.SetParam(kLaserGroup, "TECHPATH_LAYERCOLORKEY", std::to_string(layer));
    list->header.SetParam(kLaserGroup, "TECHPATH_REF_FSPEED",
                          shell::FormatFixed(system->GetTwoAxisFields().spaceSpeed, 2));
    RecordWriter writer(*list);
    writer.Parameters(kSpeedChangeSet, {{"CHANGSPEED_CFG_GWACC", std::to_string(pulses.cornerAcceleration)},
                                        {"CHANGSPEED_CFG_MAXSPACESPEED", std::to_string(pulses.spaceSpeed)},
                                        {"CHANGSPEED_CFG_WORKACC", std::to_string(pulses.workAcceleration)},
                                        {"CHANGSPEED_CFG_STARTSPEED", std::to_string(pulses.startSpeed)}});
    writer.Parameters(kPwmFrequencySet, {{"LASERPOWER_PWMFRQ", std::to_string(frequency)}});
    writer.Command(kPowerCommand, pulses.power);
    // The cards read this as a power, as from every other process type. A card that follows the
    // path speed fires at the corner power where the head stands still, and a shot stands still
    // for its whole dwell: the corner powers are the work powers, or the shots would take the
    // card's default corner power instead of the layer's.
    auto& power = writer.LastParams();
    for (const char* key : {"LASERPOWER_CONNERPOWER", "LASERPOWER_WORKPOWER"})
        power.SetParam(kLaserGroup, key, shell::FormatFixed(workPower, 3));
    for (const char* key : {"LASERPOWER_CONNERPOWER2", "LASERPOWER_WORKPOWER2"})
        power.SetParam(kLaserGroup, key, shell::FormatFixed(workPower2, 3));
    // A million shots are four million records without parameters.
    writer.KeepCompact();
    if (blowType == kGasForLayer) writer.Command(kGasCommand, 1);

    kestrix::PointArray shots;
    kestrix::PointArray travel(1);
    const std::size_t failed = PlanOrderedItems(ordered, directions, progress, kFirstItemProgress, cancelled,
                                                [&](kestrix::GeoEntity& item, std::int16_t direction, std::size_t) {
                                                    if (!ItemShots(item, direction, shots)) return false;
                                                    for (const ge::Point2d& shot : shots) {
                                                        travel[0] = shot;
                                                        writer.Path(kTravelSpeed, travel, false);
                                                        writer.Command(kLaserCommand, 1);
                                                        writer.Delay(delayTime);
                                                        writer.Command(kLaserCommand, 0);
                                                    }
                                                    return true;
                                                });
    if (blowType == kGasForLayer) writer.Command(kGasCommand, 0);
    lists.push_back(std::move(list));
    progress.Close();
    if (failed > 0) ShowItemsLeftOut(kHitPointErrorText, failed);
    return cancelled || failed > 0 ? 0 : 1;
}

}  // namespace technics
