/*
 * Turns the text of a drill program into curve items, one layer key per tool. ReadDrillLines feeds
 * each line to DrillSyntax, which keeps the modal state (mode, tool, last point), and after each
 * good line calls back into BuildGeometry, which turns that state into holes, arcs, circles or a
 * growing polyline. Straight cuts gather in pathPoints_ until FlushPolyline closes them off, so
 * whatever interrupts a run of cuts must flush first. The finished curves wait in curves_, with
 * their tool indexes in curveTools_, until ReadItems wraps them as items and, during Import, adds
 * the layer tables to the summary.
 */
#include "commands/formats/drill/DrillImporter.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>

#include "commands/base/geometry/ArcBuilders.h"
#include "commands/base/geometry/CurveDiscretization.h"
#include "commands/base/library/KestrixModule.h"
#include "commands/formats/io/PathInterpreter.h"
#include "commands/formats/io/ReadingProgress.h"
#include "commands/formats/model/AttribTable.h"
#include "commands/formats/model/ImportItems.h"
#include "platform/ge/CircArc2d.h"
#include "platform/ge/LineSeg2d.h"
#include "platform/ge/Polyline2d.h"
#include "shell/settings/NumberText.h"
#include "shell/settings/PathNames.h"

namespace kestrix {

namespace {

// Lines read between two pumps of the processing window.
constexpr int32_t kDrillPumpLines = 4096;

// Rounding can push a ratio of lengths just past 1 or -1, where acos gives NaN; the clamp turns
// such a value into an angle of 0 or π.
double DrillClampedAcos(double value) { return std::acos(std::clamp(value, -1.0, 1.0)); }

// The angle of the point about the centre in 0..2π, from its arc cosine.
double DrillAngle(const ge::Point2d& point, const ge::Point2d& centre, double radius) {
    const double angle = DrillClampedAcos((point.x - centre.x) / radius);
    return point.y < centre.y ? 2.0 * std::numbers::pi - angle : angle;
}

}  // namespace

bool ReadDrillLines(DrillSyntax& syntax, std::string_view text, const std::function<void()>& build,
                    int32_t& faultyLines) {
    ReadingProgress progress(kDrillLoadingText);
    // Runs over the whole text before the first line is parsed, because the zero format it settles
    // decides how every undotted coordinate is scaled.
    syntax.DetectCoordinateFormat(text);
    DrillLineReader reader(text);
    std::string line;
    std::vector<std::string> tokens;
    int32_t lines = 0;
    while (reader.Next(line)) {
        if (++lines % kDrillPumpLines == 0 && progress.Pump()) break;
        const std::string_view trimmed = TrimPathText(line);
        if (trimmed.empty() || !IsReadableDrillLine(trimmed)) continue;
        SplitDrillTokens(trimmed, tokens);
        // False means the program has ended: the rest of the text is not read, geometry on the
        // ending line is not built, and the read still counts as complete.
        if (!syntax.ParseBlock(tokens)) break;
        // A faulty line builds nothing, but the mode and tool changes it made stay in force for
        // the lines after it.
        if (syntax.LineFault())
            ++faultyLines;
        else
            build();
        // Set after build, so that build can compare the line's mode with the one before it. A
        // slot or hole circle has by then switched the mode to kDrillHit, and that is what is
        // remembered.
        syntax.previousMode = syntax.mode;
    }
    return !progress.Cancelled();
}

std::unique_ptr<ge::CircArc2d> MakeDrillArc(const DrillSyntax& syntax, const ge::Point2d& start, const ge::Point2d& end,
                                            double fullTurnTolerance, bool& fullCircle) {
    fullCircle = false;
    const bool clockwise = syntax.mode == kDrillClockwise;
    ge::Point2d centre;
    double radius = 0.0;
    if (syntax.rGiven) {
        const double chord = std::hypot(end.x - start.x, end.y - start.y);
        if (!(chord > 0.0)) return nullptr;
        double a = DrillClampedAcos((end.x - start.x) / chord);
        if (end.y < start.y) a = 2.0 * std::numbers::pi - a;
        const double r = syntax.r;
        // A chord longer than the diameter cannot fit the given R. The arc then becomes a half
        // circle about the chord's midpoint: R 0.5 over a chord of 2 gives radius 1.
        if (std::fabs(r) > chord / 2.0) {
            const double b = DrillClampedAcos(chord / (2.0 * r));
            // R and -R give the same centre, but the negative radius mirrors both angles in
            // DrillAngle, so the sweep becomes the rest of the turn. From (0,0) to (2,0)
            // counterclockwise, R 2 puts the centre at (1, 1.73) and sweeps 60 degrees; R -2 keeps
            // that centre, gets angles 300 and 240 degrees, and sweeps 300.
            const double phi = (clockwise == (r > 0.0)) ? a - b : a + b;
            centre = ge::Point2d(start.x + r * std::cos(phi), start.y + r * std::sin(phi));
            radius = r;
        } else {
            radius = chord / 2.0;
            centre = ge::Point2d((start.x + end.x) / 2.0, (start.y + end.y) / 2.0);
        }
    } else {
        centre = ge::Point2d(start.x + (syntax.iGiven ? syntax.i : 0.0), start.y + (syntax.jGiven ? syntax.j : 0.0));
        // Rounded coordinates can leave the two ends at slightly different distances from the
        // centre, so the radius is their mean.
        radius =
            (std::hypot(centre.x - start.x, centre.y - start.y) + std::hypot(centre.x - end.x, centre.y - end.y)) / 2.0;
    }
    // Written as a negated comparison so that NaN is rejected along with 0.
    if (!(std::fabs(radius) > 0.0) || !std::isfinite(radius)) return nullptr;
    const double startAngle = DrillAngle(start, centre, radius);
    double endAngle = DrillAngle(end, centre, radius);
    if (startAngle == 0.0 && endAngle == 0.0 && radius != 0.0) endAngle = 2.0 * std::numbers::pi;
    if (std::fabs(endAngle - startAngle - 2.0 * std::numbers::pi) >= fullTurnTolerance &&
        std::fabs(endAngle - startAngle) >= fullTurnTolerance) {
        double swept = (clockwise ? startAngle - endAngle : endAngle - startAngle) * 57.29577951308232;
        if (swept < 0.0) swept += 360.0;
        // The bulge is the tangent of a quarter of the sweep; the factor is π/720, which turns
        // degrees into radians and divides by 4. A sweep of 90 degrees gives tan(22.5°), about
        // 0.414, with a minus sign when clockwise.
        double bulge = std::tan(swept * 0.004363323129985824);
        if (clockwise) bulge = -bulge;
        return MakeArcFromBulge(start, end, bulge);
    }
    fullCircle = true;
    return std::make_unique<ge::CircArc2d>(centre, std::fabs(radius));
}

bool SampleDrillHoles(const DrillSyntax& syntax, double diameter, const ge::Curve2d& curve, PointArray& holes) {
    holes.clear();
    // A diameter of 0.9 with a pointSpace of 3 puts the holes 0.3 apart.
    double step = diameter / syntax.settings.pointSpace;
    // A tool without a diameter has an infinite step: the minimum of 6 holes.
    if (!(step > 0.0) || !std::isfinite(step)) step = std::numeric_limits<double>::max();
    // Tested before sampling, so a huge slot is refused without its points ever being allocated.
    if (curve.length() / step > kDrillMaxSamples) return false;
    // Failed sampling leaves no holes yet still answers true, so the caller does not count it as
    // refused.
    if (!SampleCurvePoints(curve, step, 6, holes)) holes.clear();
    return true;
}

// The summary owns the table, and the returned pointer stays valid when more tables are added.
// Since a known key answers null, the first curve on a key decides that table's values.
AttribTable* AddDrillLayerTable(ImportData& summary, int32_t key) {
    const bool known = std::any_of(summary.tables.begin(), summary.tables.end(),
                                   [&](const auto& table) { return table->colour == key; });
    if (known) return nullptr;
    auto table = std::make_unique<AttribTable>();
    table->colour = key;
    summary.tables.push_back(std::move(table));
    return summary.tables.back().get();
}

DrillFamilyImporter::DrillFamilyImporter(DrillSyntax::Dialect dialect) : syntax{dialect} { formatName = "PCB"; }

int DrillFamilyImporter::LoadSettings() {
    // Kept beside the syntax's own copy, because DrillImporter rebuilds its syntax from settings_
    // at every read.
    settings_ = LoadDrillSettings();
    maxCurveNumber = settings_.maxCurveNumber;
    syntax.Configure(settings_);
    return 1;
}

int DrillFamilyImporter::Import(ImportData* summary, GeoEntityList& items) {
    summary_ = summary;
    if (summary) summary->Reset();
    // ReadItems finds the summary through summary_, which is set only for this call.
    const int read = ReadItems(0, items);
    summary_ = nullptr;
    // A cancelled or failed read answers 0, whatever it read.
    if (!read) return 0;
    const int32_t length = FileLengthOf(filePath);
    if (length < 0) return 0;
    if (!summary) return 1;
    // The count and the bounds cover the whole list, including items that were in it before the
    // read.
    summary->itemCount = static_cast<int32_t>(items.size());
    summary->fileLength = length;
    for (auto item = items.rbegin(); item != items.rend(); ++item) TakeInItemBounds(**item, *summary);
    return 1;
}

int DrillFamilyImporter::ReadInfo(ImportData* summary) {
    if (!summary) return 0;
    summary->colours = {0};
    summary->xmin = summary->xmax = summary->ymin = summary->ymax = -9999999.0;
    summary->itemCount = 0;
    summary->fileLength = 1;
    GeoEntityList read;
    // summary_ is null here, so no layer tables are made, and the result is ignored: a failed read
    // is summarised from an empty list and still answers 1.
    ReadItems(0, read);
    SummariseReadItems(read, *summary);
    FreeGeoEntityList(read);
    return 1;
}

// Null is accepted so that the result of MakeDrillArc can be passed straight in. curves_ and
// curveTools_ must grow together, as ReadItems pairs them by position.
void DrillImporter::AppendCurve(std::unique_ptr<ge::Curve2d> curve) {
    if (!curve) return;
    curves_.push_back(std::move(curve));
    curveTools_.push_back(syntax.FindToolIndex(syntax.currentTool));
}

void DrillImporter::AppendHole(const ge::Point2d& at) { AppendCurve(std::make_unique<ge::Polyline2d>(PointArray{at})); }

void DrillImporter::FlushPolyline() {
    // A single point is no cut and is dropped. The clear below also puts the moved-from vector
    // back into a known empty state.
    if (pathPoints_.size() >= 2) {
        AppendCurve(std::make_unique<ge::Polyline2d>(std::move(pathPoints_)));
        if (syntax.currentTool != syntax.previousTool) syntax.previousTool = syntax.currentTool;
    }
    pathPoints_.clear();
}

void DrillImporter::AppendSampledHoles(const ge::Curve2d& curve) {
    PointArray samples;
    if (!SampleDrillHoles(syntax, syntax.ToolDiameter(syntax.currentTool), curve, samples)) {
        ++refusedElements_;
        return;
    }
    for (const ge::Point2d& p : samples) AppendHole(p);
}

void DrillImporter::BuildGeometry() {
    if (!syntax.LineMoves()) return;
    syntax.ResolveTarget();
    // Read only after ResolveTarget, which sets lastPoint itself when the program has no point
    // yet.
    const ge::Point2d start(syntax.lastPoint.x, syntax.lastPoint.y);
    const ge::Point2d target(syntax.x, syntax.y);
    if (syntax.mode == kDrillSlot || syntax.mode == kDrillHoleCircle) {
        FlushPolyline();
        if (syntax.mode == kDrillSlot) {
            AppendSampledHoles(ge::LineSeg2d(start, target));
        } else {
            // A target on the centre makes a circle of radius 0, whose samples all lie on the
            // centre: the holes are drilled there all the same, as the program asks.
            AppendSampledHoles(ge::CircArc2d(start, std::hypot(target.x - start.x, target.y - start.y)));
        }
        // The switch below therefore also drills the target, and later lines that give only
        // coordinates are plain hits.
        syntax.mode = kDrillHit;
    }
    switch (syntax.mode) {
    case kDrillHit:
        FlushPolyline();
        AppendHole(target);
        break;
    case kDrillMove:
        FlushPolyline();
        break;
    case kDrillCut:
        if (syntax.previousTool != syntax.currentTool) {
            FlushPolyline();
            // Needed although FlushPolyline updates previousTool too, since it does so only when
            // it emitted a polyline.
            syntax.previousTool = syntax.currentTool;
        }
        // The first cut after another mode brings its start along: G00 X0Y0 then G01 X10Y0 gives
        // (0,0),(10,0). If a flush emptied the path between two cuts, the new path begins at the
        // target, so no segment joins it to the old one.
        if (syntax.previousMode != kDrillCut && pathPoints_.empty()) pathPoints_.push_back(start);
        pathPoints_.push_back(target);
        break;
    case kDrillClockwise:
    case kDrillCounterClockwise:
        FlushPolyline();
        {
            bool fullCircle = false;
            // The tolerance is in radians, about 0.57 degrees.
            AppendCurve(MakeDrillArc(syntax, start, target, 0.01, fullCircle));
        }
        break;
    case kDrillCircle:
        FlushPolyline();
        // Without a diameter the circle is not drawn and the previous point stays in force.
        if (!syntax.rGiven) return;
        // A diameter of 0 still marks the point: a circle of radius 0 there.
        AppendCurve(std::make_unique<ge::CircArc2d>(target, std::fabs(syntax.r) * 0.5));
        break;
    case kDrillFlash:
        FlushPolyline();
        AppendHole(target);
        break;
    default:
        break;
    }
    syntax.lastPoint = {target.x, target.y};
}

bool DrillImporter::ReadText(std::string_view text) {
    // Every read starts from the settings: a second read of the handler (the summary, then the
    // items) finds the same tools and points as the first.
    syntax = DrillSyntax(DrillSyntax::Dialect::Drill);
    syntax.Configure(settings_);
    faultyLines_ = refusedElements_ = 0;
    // Called while a line is still being parsed, so the open path ends at the retract and not
    // after the line's moves.
    syntax.onRetract = [this] { FlushPolyline(); };
    const bool complete = ReadDrillLines(
        syntax, text, [this] { BuildGeometry(); }, faultyLines_);
    // A path still open at the end of the text has no later line to flush it.
    FlushPolyline();
    syntax.onRetract = nullptr;
    return complete;
}

int DrillImporter::ReadItems(int, GeoEntityList& items) {
    const std::optional<std::string> text = ReadWholeFile(filePath);
    if (!text) return 0;
    const bool complete = ReadText(*text);
    if (faultyLines_ > 0) ReportOnce(kDrillLineFaultText, std::to_string(faultyLines_));
    if (refusedElements_ > 0) ReportOnce(kDrillTooManyHolesText, std::to_string(refusedElements_));
    if (!complete) {
        curves_.clear();
        curveTools_.clear();
        return 0;
    }
    const std::string extension = shell::GetExtensionOfPath(filePath);
    // In these files every item takes the key of the first curve, whatever its tool.
    const bool oneLayer = strcasecmp(extension.c_str(), "NC") == 0 || strcasecmp(extension.c_str(), "GBR") == 0;
    int32_t firstKey = 0;
    for (size_t k = 0; k < curves_.size(); ++k) {
        const int32_t index = curveTools_[k];
        const int32_t key = DrillSyntax::LayerKey(index);
        if (k == 0) firstKey = key;
        int32_t toolNumber = 1;
        double diameter = 1.0;
        // The index is out of range when the program named no tool at all, as FindToolIndex
        // answers 0 for an empty list; number 1 and diameter 1.0 then stand.
        if (index >= 0 && index < static_cast<int32_t>(syntax.tools.size())) {
            toolNumber = syntax.tools[static_cast<size_t>(index)].number;
            diameter = syntax.tools[static_cast<size_t>(index)].diameter;
        }
        auto item = std::make_unique<GeoCurveEntity>(std::move(curves_[k]));
        item->colourKey = oneLayer ? firstKey : key;
        item->Analyse(0.1);
        items.push_back(std::move(item));
        AttribTable* table = summary_ ? AddDrillLayerTable(*summary_, key) : nullptr;
        if (!table) continue;
        table->SetValue("LAYER", "MACHINE_TOOL_RADIUS", shell::FormatFixed(oneLayer ? 0.8 : diameter, 2));
        table->SetValue("LAYER", "MACHINE_TOOL_NUMBER", std::to_string(oneLayer ? 1 : toolNumber));
    }
    curves_.clear();
    curveTools_.clear();
    return 1;
}

}  // namespace kestrix
