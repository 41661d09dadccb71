#pragma once
// Drawing with a pen or cutting with a drag knife ("TECHNICS_PENCUT"): the tool is lowered onto
// each outline of a layer, the outline is traced at the pen speed, and the tool is raised again.
//
// Settings: the program settings' section "TECHNICS_PENCUT" holds the defaults for new layers and
// the circle speed table; configuration types 0 and 1 take them and only the close gap and the
// pen speed from the layer's section, other types every key the layer keeps. The control mode
// and the knife's vertical speed (section "TECHNICS_KNIFECUT") are only ever read. The overlap
// length read from the program settings is set to 0: only a layer of its own gives it a value.
//
// Path generation makes one block per layer for the tracking output: the pen speed with the
// machine side's work-speed factor (stored in the layer when it changes), the pen offset added
// to the items before they are ordered, header and setting records, then per outline the travel
// (ending on the outline's own line: along its last stretch with an overlap, or from the entry
// point before its start), the tool lowered (output 8, or with a control mode other than 0 the
// one-axis system's point records), the outline at its speed and the tool raised. Closed outlines
// are restarted at the item's start point, traced past their start or stopped short of it by the
// close gap; circles of the speed table start at the corner facing the tool and run clockwise.
// A layer is refused with a message and no block when its coordinate system is missing or not
// two-axis, or a value it needs is no usable number. Items that give no outline are passed over
// and reported in one message; the layer's result is then 0.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/technics/hooks/InstalledWindows.h"
#include "app/technics/processes/ContourSteps.h"
#include "app/technics/processes/Technics.h"
#include "app/technics/processes/TechnicsSettingsStore.h"
#include "commands/base/geometry/GeometryTypes.h"

namespace technics {

// Makes the technics manager create this class for "TECHNICS_PENCUT".
void RegisterPenCutTechnics();

// The output that lowers the tool (value 1) and raises it (0), in control mode 0.
inline constexpr std::int16_t kPenToolOutput = 8;

// The layer dialog and the settings page come from the dialogs (InstalledWindows).
class PenCutTechnics : public Technics, public InstalledWindows<PenCutTechnics> {
public:
    static constexpr int kParameterPageTemplate = 610;

    PenCutTechnics();

    int Init(int index) override;
    int FormatValues(std::vector<std::string>& values) override;
    int ReadGlobalSettings() override;
    int WriteGlobalSettings() override;
    std::unique_ptr<shell::COptionPage> CreateParameterPage(int& templateId) override;
    int ReadLayerSettings() override;
    int WriteLayerSettings() override;
    std::int16_t EditModal() override;
    int GeneratePath(kestrix::GeoEntityList& items, OutputRecordLists& lists) override;

    // The pen speed times the machine side's work-speed factor.
    double ScaledSpeed() const;
    // Moves the curve and vertex-list items (bounds, start point, geometry) by the pen offset.
    void ApplyPenOffset(kestrix::GeoEntityList& items) const;
    // One item: the outline in tracing order, the travel points from the last tool position to
    // the outline's first point, and the item's speed (in: the pen speed). Moves the last tool
    // position to the outline's end. 0 when the item does not give exactly one polyline; an
    // empty polyline gives 1 and no points.
    int ItemPath(kestrix::GeoEntity& item, std::int16_t direction, kestrix::PointArray& outline,
                 kestrix::PointArray& travel, double& itemSpeed);
    // A closed outline that the circle speed table takes for a circle: the row's speed (at most
    // the pen speed), restarted at its point nearest to the corner of its bounds that faces the
    // last tool position, clockwise. 0, speed the pen speed and points untouched, otherwise.
    int CircleStart(kestrix::PointArray& points, double& itemSpeed) const;
    // A closed outline restarted at its point nearest to start.
    static void RestartAt(kestrix::PointArray& points, const ge::Point2d& start) { RestartAtFoot(points, start); }

    // Fields after the base's coordSystemId, as the settings keys name them.
    std::int16_t orderType = 0;       // PenCutOptimizePathType
    std::int32_t innerToOuter = 0;    // PenCutInnerToOuter
    std::int32_t downToUp = 0;        // PenCutDownToUpper
    double blockHeight = 0.0;         // PenCutBlockHeight
    std::int32_t autoDirection = 0;   // PenCutAutoSetPathDir
    std::int32_t minimumPoints = 0;   // PenCutCicleMinSegNumber
    double disperseLength = 0.0;      // PenCutDisperseLength
    double closeGapLength = 0.0;      // PenCutCloseGapLength
    double overlapLength = 0.0;       // PenCutOverlapLength
    std::int32_t adjustForClose = 0;  // PenCutAdjustForClose
    double entryLength = 0.0;         // PenCutQXEnterLength
    double delayDown = 0.0;           // PenCutDelayDownTime
    double delayUp = 0.0;             // PenCutDelayUpTime
    double offsetX = 0.0;             // PenCutOffsetX
    double offsetY = 0.0;             // PenCutOffsetY
    std::int16_t controlMode = 0;     // PenCutCtrolMode
    double knifeDownSpeed = 0.0;      // KnifeCutDownSpeed of "TECHNICS_KNIFECUT"
    double xBacklash = 0.0;           // PenCutOneAxisBackLashLength
    double yBacklash = 0.0;           // PenCutTwoAxisBackLashLength
    double speed = 0.0;               // PenCutSpeed
    std::vector<CircleSpeedRow> circleSpeeds;
    double cornerAcceleration = 0.0;  // PenCutGWAcc
    double cornerTime = 0.0;          // PenCutGWTime
    std::int32_t trackSize = 0;       // PenCutTrackSize
    // Where the previous outline ended; unset before the first of a layer.
    ge::Point2d lastToolPosition{kUnsetCoordinate, kUnsetCoordinate};

private:
    class PathWriter;

    // The approach along the outline's last stretch of the overlap length, appended to travel.
    void AppendOverlapApproach(const kestrix::PointArray& outline, kestrix::PointArray& travel) const;
};

}  // namespace technics
