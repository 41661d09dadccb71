// Pen and knife paths: the pen offset, each outline's approach, closing and circle start, and the
// layer's block with the tool lowered and raised around every outline.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "app/technics/planning/PlanningGeometry.h"
#include "app/technics/planning/PlanningSupport.h"
#include "app/technics/processes/PenCutTechnics.h"
#include "shell/settings/NumberText.h"

namespace technics {

namespace {

constexpr int kPenItemErrorText = 124;
// Progress counters of the steps before the items.
constexpr int kStartProgress = 2;
constexpr int kOrderedProgress = 5;

constexpr std::int16_t kPowerCommand = 1;
// The tool moved by the one-axis system: its point records carry this parameter.
constexpr std::string_view kToolGroup = "TECHCODE";
constexpr std::string_view kToolKey = "PEN_CONTROL_TYPE";

// First and last point closer than this: the outline is closed.
constexpr double kClosedGap = 0.1;
// Before the first outline of a layer the tool stands this far back on its first segment's line.
constexpr double kFirstRunUp = 100.0;
// The overlap walk ends when less than this is left.
constexpr double kWalkRest = 0.01;
// Circles: how far L² / (4π|A|) may stray from 1.
constexpr double kCircleTolerance = 0.05;

// What the setting records carry, in controller units.
struct SettingPulses {
    std::int32_t xBacklash = 0;
    std::int32_t yBacklash = 0;
    std::int32_t cornerAcceleration = 0;
    std::int32_t spaceSpeed = 0;
    std::int32_t workAcceleration = 0;
    std::int32_t startSpeed = 0;
    std::int32_t penSpeed = 0;
};

// The corner of the bounds a circle starts at, by the quadrant in which the tool stands.
ge::Point2d StartCorner(double xmin, double xmax, double ymin, double ymax, const ge::Point2d& tool) {
    const double dx = tool.x - (xmin + xmax) / 2.0;
    const double dy = tool.y - (ymin + ymax) / 2.0;
    if (dx > 0.0 && dy > 0.0) return {xmin, ymax};
    if (dx < 0.0 && dy > 0.0) return {xmin, ymin};
    if (dx < 0.0 && dy < 0.0) return {xmax, ymin};
    if (dx > 0.0 && dy < 0.0) return {xmax, ymax};
    return {xmax, ymin};
}

}  // namespace

// Appends the records of one layer to its block, as the technics' fields ask for them.
class PenCutTechnics::PathWriter : public RecordWriter {
public:
    PathWriter(const PenCutTechnics& technics, OutputRecordList& list) : RecordWriter(list), t_(technics) {}

    void Settings(const SettingPulses& pulses) {
        Parameters(kBacklashSet, {{"BACKLASH_ONEAXIS", std::to_string(pulses.xBacklash)},
                                  {"BACKLASH_TWOAXIS", std::to_string(pulses.yBacklash)}});
        Parameters(kSpeedChangeSet, {{"CHANGSPEED_CFG_GWACC", std::to_string(pulses.cornerAcceleration)},
                                     {"CHANGSPEED_CFG_MAXSPACESPEED", std::to_string(pulses.spaceSpeed)},
                                     {"CHANGSPEED_CFG_WORKACC", std::to_string(pulses.workAcceleration)},
                                     {"CHANGSPEED_CFG_STARTSPEED", std::to_string(pulses.startSpeed)}});
        Command(kPowerCommand, 0);
        LastParams().SetParam(kLaserGroup, "LASERPOWER_LSTARTSPEED", std::to_string(pulses.startSpeed));
        LastParams().SetParam(kLaserGroup, "LASERPOWER_LWORKSPEED", std::to_string(pulses.penSpeed));
    }
    // A travel record to every point after the first.
    void Travel(const kestrix::PointArray& points) {
        for (std::size_t i = 1; i < points.size(); ++i) Path(kTravelSpeed, {points[i]}, false);
    }
    // Down: output 8, or the one-axis system moved down (y unset) at the knife's speed.
    void Tool(bool down) {
        if (t_.controlMode == 0)
            Command(kPenToolOutput, down ? 1 : 0);
        else
            Point(t_.knifeDownSpeed, down ? kUnsetCoordinate : 0.0, kToolGroup, kToolKey, down ? "1" : "0");
        DelayWhenSet(down ? t_.delayDown : t_.delayUp);
    }

private:
    const PenCutTechnics& t_;
};

void PenCutTechnics::ApplyPenOffset(kestrix::GeoEntityList& items) const {
    if (offsetX == 0.0 && offsetY == 0.0) return;
    for (const auto& item : items) {
        if (item->itemKind != kestrix::kGeoCurveItem && item->itemKind != kestrix::kGeoVertexListItem) continue;
        // Bounds never computed stay unset rather than becoming a bogus box.
        const bool unset = item->BoundsUnset();
        item->Translate(offsetX, offsetY);
        if (unset)
            item->SetBounds(kestrix::kUnsetBound, kestrix::kUnsetBound, kestrix::kUnsetBound, kestrix::kUnsetBound);
    }
}

int PenCutTechnics::CircleStart(kestrix::PointArray& points, double& itemSpeed) const {
    itemSpeed = speed;
    if (points.size() < 4 || circleSpeeds.empty()) return 0;
    double area = 0.0, perimeter = 0.0;
    AreaAndPerimeter(points, area, perimeter);
    const auto [left, right] = std::minmax_element(
        points.begin(), points.end(), [](const ge::Point2d& a, const ge::Point2d& b) { return a.x < b.x; });
    const auto [bottom, top] = std::minmax_element(
        points.begin(), points.end(), [](const ge::Point2d& a, const ge::Point2d& b) { return a.y < b.y; });
    const double width = right->x - left->x;
    if (width > 2.0 * circleSpeeds.back().maxR) return 0;
    if (!(std::fabs(perimeter * perimeter / (std::fabs(area) * 4.0 * std::numbers::pi) - 1.0) < kCircleTolerance))
        return 0;
    double rowSpeed = speed;
    CircleRowSpeed(circleSpeeds, width / 2.0, rowSpeed);
    const ge::Point2d corner = StartCorner(left->x, right->x, bottom->y, top->y, lastToolPosition);
    RotateClosed(points, ExtremeIndex(points, corner, false));
    if (area >= 0.0) std::reverse(points.begin(), points.end());
    itemSpeed = std::min(rowSpeed, speed);
    return 1;
}

void PenCutTechnics::AppendOverlapApproach(const kestrix::PointArray& outline, kestrix::PointArray& travel) const {
    kestrix::PointArray walked{outline.back()};
    double remaining = overlapLength;
    for (std::size_t i = outline.size() - 1; i > 0; --i) {
        const double d = outline[i].distanceTo(outline[i - 1]);
        if (d >= remaining) {
            walked.push_back(AlongLine(outline[i], outline[i - 1], remaining, 0));
            break;
        }
        walked.push_back(outline[i - 1]);
        remaining -= d;
        if (remaining < kWalkRest) break;
    }
    travel.insert(travel.end(), walked.rbegin(), walked.rend());
}

int PenCutTechnics::ItemPath(kestrix::GeoEntity& item, std::int16_t direction, kestrix::PointArray& outline,
                             kestrix::PointArray& travel, double& itemSpeed) {
    travel.clear();
    if (!ItemOutline(item, disperseLength, minimumPoints, direction, outline)) return 0;
    if (outline.empty()) return 1;
    // A single point has no line to stand back on: the tool comes straight to it.
    if (IsUnsetPoint(lastToolPosition))
        lastToolPosition = outline.size() > 1 ? AlongLine(outline[0], outline[1], kFirstRunUp, -1) : outline[0];
    travel.push_back(lastToolPosition);
    if (outline.front().distanceTo(outline.back()) >= kClosedGap) {
        travel.push_back(outline.front());
    } else {
        const auto* start = dynamic_cast<const kestrix::MachiningStart*>(&item);
        if (!CircleStart(outline, itemSpeed) && start) RestartAt(outline, {start->importPointX, start->importPointY});
        if (overlapLength > 0.0)
            AppendOverlapApproach(outline, travel);
        else
            travel.push_back(outline.front());
        TraceCloseGap(outline, closeGapLength);
    }
    lastToolPosition = outline.back();
    return 1;
}

int PenCutTechnics::GeneratePath(kestrix::GeoEntityList& items, OutputRecordLists& lists) {
    PlanningProgress progress;
    progress.Show(kStartProgress);
    ReadLayerSettings();
    const CoordSystemView* system = FindTwoAxisSystem(coordSystemId);
    if (!system) return progress.Refuse(kWrongCoordSystemText, kOutputCaptionText);
    // Nothing that is not a number may reach the controller: refuse the layer before any record
    // or settings change.
    const double scaled = ScaledSpeed();
    const TwoAxisFields axes = system->GetTwoAxisFields();
    const double xPulse = system->GetXPulseLength(), yPulse = system->GetYPulseLength();
    SettingPulses pulses;
    bool valid =
        AllFinite({knifeDownSpeed, delayDown, delayUp, offsetX, offsetY, entryLength, overlapLength, closeGapLength}) &&
        ToPulses(xBacklash, xPulse, pulses.xBacklash) && ToPulses(yBacklash, yPulse, pulses.yBacklash) &&
        ToPulses(cornerAcceleration, xPulse, pulses.cornerAcceleration) &&
        ToPulses(axes.spaceSpeed, xPulse, pulses.spaceSpeed) &&
        ToPulses(axes.workAcc2, xPulse, pulses.workAcceleration) &&
        ToPulses(axes.startSpeed, xPulse, pulses.startSpeed) && ToPulses(scaled, xPulse, pulses.penSpeed);
    for (const CircleSpeedRow& row : circleSpeeds) valid = valid && std::isfinite(row.speed);
    if (!valid) return progress.Refuse(kParameterErrorText, kMessageCaptionText);
    // The machine side resets its factor after each output, so the factor is applied once.
    if (scaled != speed) {
        speed = scaled;
        WriteLayerSettings();
    }
    ApplyPenOffset(items);
    std::vector<kestrix::GeoEntity*> ordered;
    std::vector<std::int16_t> directions;
    bool cancelled = OrderFromLogicOrigin(items, {orderType, innerToOuter, downToUp, blockHeight, autoDirection},
                                          ordered, directions) == 0;
    progress.Show(kOrderedProgress);

    auto list = NewTrackingBlock(coordSystemId);
    list->header.SetParam(kLaserGroup, "TECHPATH_LAYERCOLORKEY", std::to_string(layer));
    list->header.SetParam(kLaserGroup, "TECHPATH_PENOFFSETX", shell::FormatFixed(offsetX, 2));
    list->header.SetParam(kLaserGroup, "TECHPATH_PENOFFSETY", shell::FormatFixed(offsetY, 2));
    list->header.SetParam(kLaserGroup, "TECHPATH_REF_FSPEED", shell::FormatFixed(speed, 2));
    PathWriter writer(*this, *list);
    writer.Settings(pulses);
    lastToolPosition = {kUnsetCoordinate, kUnsetCoordinate};

    kestrix::PointArray outline, travel;
    const std::size_t failed =
        PlanOrderedItems(ordered, directions, progress, 0, cancelled,
                         [&](kestrix::GeoEntity& item, std::int16_t direction, std::size_t) {
                             double itemSpeed = speed;
                             if (!ItemPath(item, direction, outline, travel, itemSpeed)) return false;
                             RemoveRepeatedPoints(outline);
                             if (outline.size() < 2) return true;
                             if (entryLength > 0.0 && travel.size() == 2)
                                 travel.insert(travel.end() - 1, AlongLine(outline[0], outline[1], entryLength, -1));
                             writer.Travel(travel);
                             writer.Tool(true);
                             writer.Path(itemSpeed, outline, true);
                             writer.Tool(false);
                             return true;
                         });
    lists.push_back(std::move(list));
    progress.Close();
    if (failed > 0) ShowItemsLeftOut(kPenItemErrorText, failed);
    return cancelled || failed > 0 ? 0 : 1;
}

}  // namespace technics
