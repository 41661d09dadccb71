#pragma once
// Laser cutting along the contours of a layer ("TECHNICS_ORVANE").
//
// Settings: the program settings' section "TECHNICS_ORVANE" holds the defaults for new layers
// and the circle speed table; a layer's section of the work's settings twin holds its own values.
// Configuration types 0 and 1 take most values from the program and only the keys marked "both"
// from the layer; other types take every layer key (OrvaneTechnicsSettings.cpp has the table).
//
// Effective values: the machine side's one-shot corrections are folded into the powers (offset,
// then clamped to 0..100, the work power never below the corner power) and the speed (times the
// factor, at most the maximum speed). A factor that is not a positive number counts as 1.0.
//
// Path generation (GeneratePath) makes one block per layer: header, the four configuration
// records, the layer's gas and move-cut switching, and per contour in cutting order a travel, the
// switching of laser, gas, laser door and move-cut output around the cut, and the cut itself.
// Contour preparation (PrepareContour) decides each contour's start, direction, overlap or gap,
// approach point and circle speed. Every failure the operator must see is one message box per
// layer; a layer with a bad contour is still written up to its end, and its result is 0.
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "app/technics/hooks/InstalledWindows.h"
#include "app/technics/hooks/MachineCoordSystems.h"
#include "app/technics/planning/WorkPlacement.h"
#include "app/technics/processes/ContourSteps.h"
#include "app/technics/processes/Technics.h"
#include "app/technics/processes/TechnicsSettingsStore.h"
#include "commands/base/geometry/GeometryTypes.h"

namespace technics {

// The shortest dash or space of a dash line, in millimetres, that the machine still cuts as a
// piece of its own (the text that refuses shorter ones names it). Shorter ones would break a
// contour into billions of pieces.
inline constexpr double kShortestDashPiece = 0.01;

// True unless the two lengths make a dash line (both above 0) with a piece shorter than that.
inline bool DashLineCuttable(double dashLength, double dashSpace) {
    const bool dashed = dashLength > 0.0 && dashSpace > 0.0;
    return !dashed || (dashLength >= kShortestDashPiece && dashSpace >= kShortestDashPiece);
}

// Makes the technics manager create this class for "TECHNICS_ORVANE".
void RegisterOrvaneTechnics();

// The layer dialog and the settings page come from the dialogs (InstalledWindows).
class OrvaneTechnics : public Technics, public InstalledWindows<OrvaneTechnics> {
public:
    static constexpr int kParameterPageTemplate = 8046;

    OrvaneTechnics();
    ~OrvaneTechnics() override;

    int Init(int index) override;
    int FormatValues(std::vector<std::string>& values) override;
    int ReadGlobalSettings() override;
    int WriteGlobalSettings() override;
    std::unique_ptr<shell::COptionPage> CreateParameterPage(int& templateId) override;
    int ReadLayerSettings() override;
    int WriteLayerSettings() override;
    std::int16_t EditModal() override;
    int GeneratePath(kestrix::GeoEntityList& items, OutputRecordLists& lists) override;

    // The powers and speed with the machine side's corrections. Returns 1.
    int EffectiveValues(double& work, double& corner, double& effectiveSpeed) const;

    // One contour: cut points in cutting order, travel points from previousEnd to the first cut
    // point, and the contour's speed (in: the effective speed). 1, or 0 when the item gives no
    // usable contour (another kind, not exactly one polyline, no points).
    int PrepareContour(kestrix::GeoEntity& item, std::int16_t direction, kestrix::PointArray& cutPoints,
                       kestrix::PointArray& travelPoints, double& contourSpeed);
    // Closed contours (first point = last): the circle speed, start at the vertex nearest to
    // start, counter-clockwise. Leaves anything that is not a circle alone.
    void ApplyCircleSpeed(kestrix::PointArray& points, double& contourSpeed, const ge::Point2d& start);
    // Start of a contour: gap optimisation or the foot point of start. The approach point stays
    // unset unless an open contour gets one. Returns 1.
    int ChooseStart(kestrix::PointArray& points, const ge::Point2d& start, ge::Point2d& approach) const;

    // The dash line of the cut points, appended to the list. 0 for fewer than two points.
    int EmitDashedCut(OutputRecordList& list, const kestrix::PointArray& cutPoints);
    // Deletes single-point paths lying on the previous path's end. Returns 1.
    static int RemoveStrayPoints(OutputRecordList& list);

    // Fields after the base's coordSystemId, as the settings keys name them.
    double cornerPower = 0.0;            // OrvaneConnerPower
    double workPower = 0.0;              // OrvaneWorkPower
    double cornerPower2 = 0.0;           // OrvaneConnerPower2
    double workPower2 = 0.0;             // OrvaneWorkPower2
    std::int32_t frequency = 0;          // OrvaneFrequency
    std::int16_t orderType = 0;          // OrvaneOptimizePathType
    std::int32_t innerToOuter = 0;       // OrvaneInnerToOuter
    std::int32_t innerToOuter2 = 0;      // OrvaneInnerToOuter2
    std::int32_t downToUp = 0;           // OrvaneDownToUpper
    double blockHeight = 0.0;            // OrvaneBlockHeight
    std::int32_t autoDirection = 0;      // OrvaneAutoSetPathDir
    std::int16_t startPositionType = 0;  // OrvaneStartPosType
    std::int32_t startAtCorner = 0;      // AdjustStartPointToConner
    std::int32_t minimumPoints = 0;      // OrvaneCicleMinSegNumber
    double disperseLength = 0.0;         // OrvaneDisperseLength
    double closeGapLength = 0.0;         // OrvaneCloseGapLength
    double overlapLength = 0.0;          // OrvaneOverlapLength
    std::int32_t gapOptimisation = 0;    // OrvaneAdjustForClose
    double tangentApproachLength = 0.0;  // OrvaneQXEnterLength
    double dashLength = 0.0;             // OrvaneLineLength
    double dashSpace = 0.0;              // SpaceCutLineLength
    std::int32_t spaceFirst = 0;         // bSpaceLineFirst
    std::int32_t moveCut = 0;            // OrvaneAdjustMove
    double moveCutDelay = 0.0;           // OrvaneAdjustMoveDelay
    double liftLength = 0.0;             // OrvaneUpLen
    std::int16_t moveCutType = 0;        // AdjustMoveType
    std::int16_t inputWaitTimeout = 0;   // WaitInputIODelayTime
    double delayAfterLaserOn = 0.0;      // OrvaneDelayMoveTime
    double laserDoorDelay = 0.0;         // OrvaneOpenGZDelayTime
    double delayBeforeLaserOn = 0.0;     // OrvaneOpenLaserDelayTime
    double delayBeforeLaserOff = 0.0;    // OrvaneCloseLaserDelayTime
    double delayAfterLaserOff = 0.0;     // OrvaneDelayTimeAfterCloseLaser
    double xBacklash = 0.0;              // OrvaneOneAxisBackLashLength
    double yBacklash = 0.0;              // OrvaneTwoAxisBackLashLength
    double approachDistance = 0.0;       // OrvaneBackLashAddSpaceLength
    std::int16_t blowType = 0;           // OrvaneBlowGasType
    double gasLeadTime = 0.0;            // OrvaneAheadBlowGasTimes
    double gasHoldTime = 0.0;            // OrvaneNoCloseGasTimes
    double speed = 0.0;                  // OrvaneSpeed
    double maxSpeed = 0.0;               // OrvaneMaxSpeed
    std::vector<CircleSpeedRow> circleSpeeds;
    double cornerAcceleration = 0.0;  // OrvaneGWAcc
    double cornerTime = 0.0;          // OrvaneGWTime
    std::int32_t trackSize = 0;       // OrvaneTrackSize
    // End of the contour prepared last; the logic origin before the first one of a layer.
    ge::Point2d previousEnd{0.0, 0.0};

private:
    class PathWriter;

    // Orders the items for cutting, with one direction code per ordered item (1 as discretised,
    // 0 and 2 reversed). The ordering's result: 0 when it was cancelled.
    int OrderItems(kestrix::GeoEntityList& items, std::vector<kestrix::GeoEntity*>& ordered,
                   std::vector<std::int16_t>& directions);
    // The circle speed table from a settings section, and back.
    void ReadCircleSpeeds(bool fromLayer);
    void CloseGap(kestrix::PointArray& points);
};

// Where the ordering starts: the logic origin, or with start position type 0 per axis the end of
// the array extent farther from the logic origin (the minimum on a tie).
ge::Point2d OrderingStart(std::int16_t startPositionType, const WorkPlacement& placement);

// Where a point of the drawing lies on the layer's table in every copy of the job's array; no
// bound at all while the table's place in the drawing is not known.
struct DrawingOnTable {
    double xmin = -std::numeric_limits<double>::infinity();
    double xmax = std::numeric_limits<double>::infinity();
    double ymin = -std::numeric_limits<double>::infinity();
    double ymax = std::numeric_limits<double>::infinity();
};
DrawingOnTable TableInDrawing(const TwoAxisFields& axes, const WorkPlacement& placement);
// The tangent approach's length before a cut from `first` toward `second`: as set, or as much of
// it as keeps the approach on the table (0 when none does): the head runs in along the cut's
// first side and never leaves the table to do so.
double ApproachOnTable(const ge::Point2d& first, const ge::Point2d& second, double length, const DrawingOnTable& table);

}  // namespace technics
