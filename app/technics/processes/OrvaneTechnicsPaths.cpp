// Cut path generation: the block of one cut layer, its configuration records, the switching of
// laser, gas, laser door and move-cut output around every contour, travels, dash lines.
#include <cmath>
#include <memory>
#include <string>

#include "app/technics/planning/PlanningGeometry.h"
#include "app/technics/planning/PlanningSupport.h"
#include "app/technics/processes/OrvaneTechnics.h"
#include "commands/base/geometry/PointMath.h"
#include "platform/ge/Polyline2d.h"
#include "shell/settings/NumberText.h"

namespace technics {

namespace {

constexpr int kContourErrorText = 124;
constexpr int kMoveCutNeedsAxisText = 61522;
constexpr int kDashTooShortText = 61951;
// Progress counters of the steps before the contours.
constexpr int kStartProgress = 2;
constexpr int kOrderedProgress = 5;

// Output codes of the command records.
constexpr std::int16_t kLaserCommand = 0;
constexpr std::int16_t kPowerCommand = 1;
constexpr std::int16_t kGasCommand = 2;
constexpr std::int16_t kMoveCutCommand = 4;
constexpr std::int16_t kLaserDoorCommand = 7;
constexpr std::int16_t kMoveCutInput = 15;
// The laser door opens this long before the laser.
constexpr double kDoorOpenDelay = 0.2;
// Gas lead times and move-cut delays below the first become the second at the layer start.
constexpr double kShortestDelay = 0.001;
constexpr double kDelayUsedInstead = 0.1;
// RemoveStrayPoints: the end before the first path, and how close a stray point lies.
constexpr double kNoPathEnd = -10000.0;
constexpr double kStrayDistance = 0.001;
// The tangent approach starts this side of the first cut point.
constexpr std::int32_t kBeforeFirstPoint = -1;

// What the configuration records carry, in controller units.
struct ConfigPulses {
    std::int32_t xBacklash = 0;
    std::int32_t yBacklash = 0;
    std::int32_t cornerAcceleration = 0;
    std::int32_t spaceSpeed = 0;
    std::int32_t workAcceleration = 0;
    std::int32_t startSpeed = 0;
    std::int32_t workSpeed = 0;
};

const CoordSystemView* FirstOneAxisSystem() {
    const MachineCoordSystems& systems = GetMachineCoordSystems();
    for (std::int32_t i = 0; const CoordSystemView* system = systems.GetAt(i); ++i)
        if (system->GetType() == kOneAxisSystem) return system;
    return nullptr;
}

}  // namespace

// Appends the records of one layer to its block, as the technics' fields ask for them.
class OrvaneTechnics::PathWriter : public RecordWriter {
public:
    // travelSpeed: the two-axis system's SpaceSpeed; liftSpeed: the one-axis system's.
    PathWriter(OrvaneTechnics& technics, OutputRecordList& list, double travelSpeed = 0.0, double liftSpeed = 0.0)
        : RecordWriter(list), t_(technics), travelSpeed_(travelSpeed), liftSpeed_(liftSpeed) {}

    void Lift(double distance) { Point(liftSpeed_, distance, "Orvane", "UpLen", "1"); }
    void WaitForMoveCutInput() {
        auto record = std::make_unique<OutputCommand2Record>();
        record->code = kMoveCutInput;
        record->value1 = 1;
        record->value2 = t_.inputWaitTimeout;
        list_.records.push_back(std::move(record));
    }

    void Configuration(const ConfigPulses& pulses) {
        Parameters(kPwmFrequencySet, {{"LASERPOWER_PWMFRQ", std::to_string(t_.frequency)}});
        Parameters(kBacklashSet, {{"BACKLASH_ONEAXIS", std::to_string(pulses.xBacklash)},
                                  {"BACKLASH_TWOAXIS", std::to_string(pulses.yBacklash)}});
        Parameters(kSpeedChangeSet, {{"CHANGSPEED_CFG_GWACC", std::to_string(pulses.cornerAcceleration)},
                                     {"CHANGSPEED_CFG_MAXSPACESPEED", std::to_string(pulses.spaceSpeed)},
                                     {"CHANGSPEED_CFG_WORKACC", std::to_string(pulses.workAcceleration)},
                                     {"CHANGSPEED_CFG_STARTSPEED", std::to_string(pulses.startSpeed)}});
        Command(kPowerCommand, 0);
        ParamList& power = LastParams();
        power.SetParam(kLaserGroup, "LASERPOWER_CONNERPOWER", shell::FormatFixed(t_.cornerPower, 3));
        power.SetParam(kLaserGroup, "LASERPOWER_WORKPOWER", shell::FormatFixed(t_.workPower, 3));
        power.SetParam(kLaserGroup, "LASERPOWER_CONNERPOWER2", shell::FormatFixed(t_.cornerPower2, 3));
        power.SetParam(kLaserGroup, "LASERPOWER_WORKPOWER2", shell::FormatFixed(t_.workPower2, 3));
        power.SetParam(kLaserGroup, "LASERPOWER_LSTARTSPEED", std::to_string(pulses.startSpeed));
        power.SetParam(kLaserGroup, "LASERPOWER_LWORKSPEED", std::to_string(pulses.workSpeed));
    }

    bool MoveCut() const { return t_.moveCut != 0; }
    // Move-cut with the lifting axis following the cut (type 0), or switched per contour and
    // awaited at input 15 (type 1, unless the gas runs for the whole layer).
    bool MoveCutFollows() const { return t_.moveCutType == 0 && MoveCut(); }
    bool MoveCutPerContour() const { return t_.moveCutType == 1 && MoveCut() && t_.blowType != 2; }

    void LayerStart() {
        if (t_.blowType != 2) return;
        Command(kGasCommand, 1);
        if (t_.moveCutType != 1 || !MoveCut()) return;
        if (t_.gasLeadTime < kShortestDelay) t_.gasLeadTime = kDelayUsedInstead;
        DelayWhenSet(t_.gasLeadTime);
        Command(kMoveCutCommand, 1);
        if (t_.moveCutDelay < kShortestDelay) t_.moveCutDelay = kDelayUsedInstead;
        DelayWhenSet(t_.moveCutDelay);
        WaitForMoveCutInput();
    }
    void LayerEnd() {
        if (t_.blowType != 2) return;
        Command(kGasCommand, 0);
        if (t_.moveCutType != 1 || !MoveCut()) return;
        Command(kMoveCutCommand, 0);
        DelayWhenSet(t_.moveCutDelay);
        if (t_.liftLength != 0.0) Lift(t_.liftLength);
    }

    // The travel along the points, with the gas switched as the blow type asks. 0 for fewer than
    // two points.
    int Travel(const kestrix::PointArray& points, bool firstContour) {
        if (points.size() < 2) return 0;
        const bool gasPerContour = t_.blowType != 0 && t_.blowType != 2;
        const bool longTravel = points[1].distanceTo(points[0]) > travelSpeed_ * t_.gasHoldTime;
        const bool switchGas = gasPerContour && (firstContour || longTravel);
        if (switchGas && !firstContour) Command(kGasCommand, 0);
        for (std::size_t i = 1; i < points.size(); ++i) Path(kTravelSpeed, {points[i - 1], points[i]}, false);
        if (switchGas) {
            Command(kGasCommand, 1);
            DelayWhenSet(t_.gasLeadTime);
        }
        return 1;
    }

    // The switching before a cut. Around a dash line the laser is switched per dash, but door,
    // move-cut and lifting axis are switched as around any other cut.
    void BeforeCut(bool dashed) {
        if (t_.laserDoorDelay > 0.0) {
            Command(kLaserDoorCommand, 1);
            Delay(kDoorOpenDelay);
        }
        if (MoveCutPerContour()) {
            Command(kMoveCutCommand, 1);
            DelayWhenSet(t_.moveCutDelay);
            WaitForMoveCutInput();
        }
        if (!dashed) DelayWhenSet(t_.delayBeforeLaserOn);
        if (MoveCutFollows() && t_.liftLength != 0.0) Lift(t_.liftLength);
        if (!dashed) Command(kLaserCommand, 1);
        if (t_.laserDoorDelay > 0.0) {
            Delay(t_.laserDoorDelay);
            Command(kLaserDoorCommand, 0);
        }
        if (!dashed) DelayWhenSet(t_.delayAfterLaserOn);
        if (MoveCutFollows()) {
            Command(kMoveCutCommand, 1);
            DelayWhenSet(t_.moveCutDelay);
        }
    }
    // The switching after a cut; gas and move-cut also after a dash line.
    void AfterCut(bool dashed) {
        if (!dashed) {
            DelayWhenSet(t_.delayBeforeLaserOff);
            Command(kLaserCommand, 0);
        }
        if (t_.blowType == 1) Command(kGasCommand, 0);
        if (!dashed) DelayWhenSet(t_.delayAfterLaserOff);
        if (MoveCutFollows() || MoveCutPerContour()) {
            Command(kMoveCutCommand, 0);
            DelayWhenSet(t_.moveCutDelay);
            if (t_.moveCutType == 1 && t_.liftLength != 0.0) Lift(t_.liftLength);
        }
    }
    // One dash of a dash line, or the travel over one of its spaces.
    void DashPiece(const kestrix::PointArray& piece, bool dash) {
        if (!dash) {
            Path(kTravelSpeed, piece, false);
            return;
        }
        DelayWhenSet(t_.delayBeforeLaserOn);
        Command(kLaserCommand, 1);
        DelayWhenSet(t_.delayAfterLaserOn);
        Path(t_.speed, piece, false);
        DelayWhenSet(t_.delayBeforeLaserOff);
        Command(kLaserCommand, 0);
        DelayWhenSet(t_.delayAfterLaserOff);
    }

private:
    OrvaneTechnics& t_;
    double travelSpeed_;
    double liftSpeed_;
};

DrawingOnTable TableInDrawing(const TwoAxisFields& axes, const WorkPlacement& placement) {
    DrawingOnTable table;
    if (!placement.placed || !(axes.oneAxisTableMaxPosition > axes.oneAxisTableMinPosition) ||
        !(axes.twoAxisTableMaxPosition > axes.twoAxisTableMinPosition))
        return table;
    table.xmin = axes.oneAxisTableMinPosition + placement.tableZeroX - placement.copyMinX;
    table.xmax = axes.oneAxisTableMaxPosition + placement.tableZeroX - placement.copyMaxX;
    table.ymin = axes.twoAxisTableMinPosition + placement.tableZeroY - placement.copyMinY;
    table.ymax = axes.twoAxisTableMaxPosition + placement.tableZeroY - placement.copyMaxY;
    return table;
}

double ApproachOnTable(const ge::Point2d& first, const ge::Point2d& second, double length,
                       const DrawingOnTable& table) {
    const double run = first.distanceTo(second);
    if (!(length > 0.0) || !(run > 0.0)) return 0.0;
    // The approach runs from the first point away from the second.
    const double ux = (first.x - second.x) / run, uy = (first.y - second.y) / run;
    double allowed = length;
    const auto bound = [&allowed](double from, double step, double low, double high) {
        if (step > 0.0) allowed = std::min(allowed, (high - from) / step);
        if (step < 0.0) allowed = std::min(allowed, (low - from) / step);
    };
    bound(first.x, ux, table.xmin, table.xmax);
    bound(first.y, uy, table.ymin, table.ymax);
    return std::max(allowed, 0.0);
}

ge::Point2d OrderingStart(std::int16_t startPositionType, const WorkPlacement& placement) {
    if (startPositionType != 0) return {placement.logicOrgX, placement.logicOrgY};
    auto fartherEnd = [](double origin, double minimum, double maximum) {
        return std::fabs(maximum - origin) > std::fabs(minimum - origin) ? maximum : minimum;
    };
    return {fartherEnd(placement.logicOrgX, placement.arrayMinX, placement.arrayMaxX),
            fartherEnd(placement.logicOrgY, placement.arrayMinY, placement.arrayMaxY)};
}

int OrvaneTechnics::EmitDashedCut(OutputRecordList& list, const kestrix::PointArray& cutPoints) {
    if (cutPoints.size() < 2) return 0;
    PathWriter writer(*this, list);
    writer.KeepCompact();
    bool dash = !spaceFirst;
    double target = dash ? dashLength : dashSpace;
    kestrix::PointArray piece{cutPoints.front()};
    double done = 0.0;
    for (std::size_t i = 1; i < cutPoints.size(); ++i) {
        const ge::Point2d& p = cutPoints[i];
        ge::Point2d a = piece.back();
        if (done + p.distanceTo(a) > target) {
            // Split off pieces while the rest of the segment holds at least one more whole one.
            do {
                ge::Point2d split = a;
                kestrix::PointOnLineAtDistance(a.x, a.y, p.x, p.y, target - done, 0, split);
                piece.push_back(split);
                writer.DashPiece(piece, dash);
                dash = !dash;
                target = dash ? dashLength : dashSpace;
                piece.assign({split});
                done = 0.0;
                a = split;
            } while (p.distanceTo(a) >= target);
        }
        piece.push_back(p);
        done += p.distanceTo(a);
    }
    writer.DashPiece(piece, dash);
    return 1;
}

int OrvaneTechnics::RemoveStrayPoints(OutputRecordList& list) {
    ge::Point2d end{kNoPathEnd, kNoPathEnd};
    // The paths are read where they lie: a layer's compact records stay compact unless one is
    // stray.
    std::vector<std::size_t> stray;
    list.records.VisitPaths([&](std::size_t i, const ge::Point2d& front, const ge::Point2d& back, std::size_t points) {
        const bool first = end.x == kNoPathEnd && end.y == kNoPathEnd;
        if (!first && points == 1 && front.distanceTo(end) < kStrayDistance) stray.push_back(i);
        end = back;
    });
    for (auto i = stray.rbegin(); i != stray.rend(); ++i)
        list.records.erase(list.records.begin() + static_cast<std::ptrdiff_t>(*i));
    return 1;
}

int OrvaneTechnics::GeneratePath(kestrix::GeoEntityList& items, OutputRecordLists& lists) {
    PlanningProgress progress;
    progress.Show(kStartProgress);
    ReadLayerSettings();
    const CoordSystemView* cs = FindTwoAxisSystem(coordSystemId);
    if (!cs) return progress.Refuse(kWrongCoordSystemText, kOutputCaptionText);
    const CoordSystemView* oneAxis = FirstOneAxisSystem();
    if (moveCut && !oneAxis) return progress.Refuse(kMoveCutNeedsAxisText, kOutputCaptionText);
    const TwoAxisFields axes = cs->GetTwoAxisFields();
    double work = 0.0, corner = 0.0, effectiveSpeed = 0.0;
    EffectiveValues(work, corner, effectiveSpeed);
    // Nothing that is not a number may reach the controller: refuse the layer before any record
    // or settings change.
    bool valid = AllFinite({work, corner, cornerPower2, workPower2, effectiveSpeed, axes.spaceSpeed, axes.startSpeed,
                            axes.workAcc2, cornerAcceleration, oneAxis ? oneAxis->GetSpaceSpeed() : 0.0});
    for (const CircleSpeedRow& row : circleSpeeds) valid = valid && std::isfinite(row.speed);
    ConfigPulses pulses;
    const double xPulse = cs->GetXPulseLength(), yPulse = cs->GetYPulseLength();
    valid = valid && ToPulses(xBacklash, xPulse, pulses.xBacklash) && ToPulses(yBacklash, yPulse, pulses.yBacklash) &&
            ToPulses(cornerAcceleration, xPulse, pulses.cornerAcceleration) &&
            ToPulses(axes.spaceSpeed, xPulse, pulses.spaceSpeed) &&
            ToPulses(axes.workAcc2, xPulse, pulses.workAcceleration) &&
            ToPulses(axes.startSpeed, xPulse, pulses.startSpeed) && ToPulses(effectiveSpeed, xPulse, pulses.workSpeed);
    if (!valid) return progress.Refuse(kParameterErrorText, kMessageCaptionText);
    if (!DashLineCuttable(dashLength, dashSpace)) return progress.Refuse(kDashTooShortText, kMessageCaptionText);
    const bool changed = work != workPower || corner != cornerPower || effectiveSpeed != speed;
    workPower = work;
    cornerPower = corner;
    speed = effectiveSpeed;
    if (changed) WriteLayerSettings();

    std::vector<kestrix::GeoEntity*> ordered;
    std::vector<std::int16_t> directions;
    bool cancelled = OrderItems(items, ordered, directions) == 0;
    progress.Show(kOrderedProgress);

    auto list = NewTrackingBlock(coordSystemId);
    list->header.SetParam(kLaserGroup, "TECHPATH_LAYERCOLORKEY", std::to_string(layer));
    list->header.SetParam(kLaserGroup, "TECHPATH_REF_FSPEED", shell::FormatFixed(speed, 2));
    PathWriter writer(*this, *list, axes.spaceSpeed, oneAxis ? oneAxis->GetSpaceSpeed() : 0.0);
    writer.Configuration(pulses);
    // A layer's contours make a handful of records each, millions for a large array: from here on
    // the commands, delays and paths go to the compact store.
    writer.KeepCompact();
    writer.LayerStart();
    const WorkPlacement placement = GetWorkPlacement();
    previousEnd = {placement.logicOrgX, placement.logicOrgY};
    const DrawingOnTable table = TableInDrawing(axes, placement);

    const bool dashed = dashSpace > 0.0 && dashLength > 0.0;
    kestrix::PointArray cutPoints, travelPoints;
    bool cutAny = false;
    const std::size_t badContours = PlanOrderedItems(
        ordered, directions, progress, 0, cancelled,
        [&](kestrix::GeoEntity& item, std::int16_t direction, std::size_t j) {
            double contourSpeed = speed;
            if (!PrepareContour(item, direction, cutPoints, travelPoints, contourSpeed)) return false;
            RemoveRepeatedPoints(cutPoints);
            if (cutPoints.size() < 2) return true;
            const double approach = ApproachOnTable(cutPoints[0], cutPoints[1], tangentApproachLength, table);
            if (approach > 0.0 && travelPoints.size() == 2) {
                ge::Point2d tangent = cutPoints[0];
                kestrix::PointOnLineAtDistance(cutPoints[0].x, cutPoints[0].y, cutPoints[1].x, cutPoints[1].y, approach,
                                               kBeforeFirstPoint, tangent);
                travelPoints.insert(travelPoints.end() - 1, tangent);
            }
            if (writer.MoveCutFollows() && liftLength != 0.0) writer.Lift(-liftLength);
            writer.Travel(travelPoints, j == 0);
            writer.BeforeCut(dashed);
            if (dashed)
                EmitDashedCut(*list, cutPoints);
            else
                writer.Path(contourSpeed, cutPoints, true);
            writer.AfterCut(dashed);
            cutAny = true;
            return true;
        });
    // After the last contour cut, which need not be the last one ordered: a contour left out
    // must not leave the gas on.
    if (cutAny && !cancelled) writer.Command(kGasCommand, 0);
    writer.LayerEnd();
    if (!cancelled) RemoveStrayPoints(*list);
    lists.push_back(std::move(list));
    progress.Close();
    if (badContours > 0) ShowItemsLeftOut(kContourErrorText, badContours);
    return cancelled || badContours > 0 ? 0 : 1;
}

}  // namespace technics
