/*
 * Reads Tajima DST stitch files into polylines and simplifies them on request. ReadItems checks
 * the file, has DstStitchDecoder split it into runs and makes a curve item of each run long
 * enough; ReadInfo takes the extents from the header alone. ShowOptions later works on the items
 * already read, passing each polyline through SmoothDstPolyline. SmoothTol and MustCloseBlock link
 * the steps: LoadSettings fills them, and the dialog changes and stores them.
 */
#include "commands/formats/stitches/DstImporter.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "commands/base/library/LibrarySettings.h"
#include "commands/formats/stitches/DstOptionsDlg.h"
#include "commands/formats/stitches/DstStitchDecoder.h"
#include "platform/base/Angles.h"
#include "platform/ge/Polyline2d.h"
#include "shell/settings/NumberText.h"

namespace kestrix {

namespace {

// Stitch positions are whole numbers of 0.1 mm: 125 becomes 12.5 mm.
constexpr double kDstUnit = 0.1;
constexpr double kDstAnalyseTolerance = 0.1;
// Degrees to radians as the options have always turned them (3.1415 / 180).
constexpr double kDegreeFactor = 0.01745277777777778;
constexpr double kHalfTurn = platform::kPi;
// In millimetres. Points straight from a file lie on a 0.1 mm grid, so among them only repeated
// positions fall below this.
constexpr double kShortestStep = 0.05;
constexpr double kCloseFactor = 10.0;

double Direction(const ge::Point2d& from, const ge::Point2d& to) { return std::atan2(to.y - from.y, to.x - from.x); }

// Into (-pi, pi], so that a run heading along -x, whose directions jump between -pi and pi, turns
// by as little as it really does.
double WrappedTurn(double turn) {
    while (turn > kHalfTurn) turn -= 2 * kHalfTurn;
    while (turn <= -kHalfTurn) turn += 2 * kHalfTurn;
    // For a direction of 3.1 followed by -3.1, the plain difference of -6.2 becomes about 0.083.
    return turn;
}

void DropCollinearPoints(std::vector<ge::Point2d>& points, double smoothTol) {
    // Besides saving work, this keeps size() - 2 from wrapping round to a huge index for fewer
    // than two points.
    if (points.size() <= 3) return;
    // Going backwards, an erasure moves only points already dealt with, and points[k + 1] is the
    // next point that was kept. Stopping at 2 spares the first two points.
    for (size_t k = points.size() - 2; k >= 2; --k) {
        const double turn = WrappedTurn(Direction(points[k], points[k + 1]) - Direction(points[k - 1], points[k]));
        // A tolerance of 0.05 degrees is about 0.00087 radians, so a turn of 0.0005 drops the
        // point. The comparison is strict: tolerance 0 drops nothing.
        if (smoothTol * kDegreeFactor > std::fabs(turn)) points.erase(points.begin() + static_cast<std::ptrdiff_t>(k));
    }
}

void DropCoincidentPoints(std::vector<ge::Point2d>& points) {
    if (points.size() <= 2) return;
    // The later point of a close pair goes, so the start always stays but the end may not. Each
    // point is compared with its original predecessor: x = 0, 0.04 and 0.08 shrink to the start
    // alone, though the ends are 0.08 apart.
    for (size_t k = points.size() - 1; k >= 1; --k)
        if (points[k].distanceTo(points[k - 1]) < kShortestStep)
            points.erase(points.begin() + static_cast<std::ptrdiff_t>(k));
}

void ReportDamage(const std::string& detail) { ShowImportMessage(kInvalidFileText, "(" + detail + ")"); }

}  // namespace

std::optional<std::vector<ge::Point2d>> SmoothDstPolyline(std::vector<ge::Point2d> points, double smoothTol,
                                                          int32_t mustClose) {
    DropCollinearPoints(points, smoothTol);
    DropCoincidentPoints(points);
    // Counted before closing, so the added start point cannot save a run that became too short.
    if (points.size() <= 2) return std::nullopt;
    // The first step is measured after simplifying. If it is 2 mm, a gap of 15 mm between the ends
    // is closed and one of 25 mm stays open.
    if (mustClose && points.front().distanceTo(points.back()) < kCloseFactor * points.front().distanceTo(points[1]))
        points.push_back(points.front());
    return points;
}

DstImporter::DstImporter() { formatName = "dst"; }

int DstImporter::LoadSettings() {
    LoadMaxCurveNumber();
    const std::string section = FormatSettingsSection(formatName);
    // Without a stored value closing is on, although the member is 0 until this runs.
    MustCloseBlock = shell::ParseInt(LibrarySettings().ReadProfileString(section, "MustCloseBlock", "1"));
    SmoothTol = shell::ParseDouble(LibrarySettings().ReadProfileString(section, "SmoothTol", "0.05"));
    return 1;
}

int DstImporter::CheckFile() {
    const std::optional<std::string> file = ReadWholeFile(filePath);
    if (!file) return 0;
    if (file->starts_with("LA")) return 1;
    ShowImportMessage(kInvalidFileText);
    return 0;
}

int DstImporter::ReadInfo(ImportData* summary) {
    if (!summary) return 0;
    // Set before the header is read, so that a failure below still leaves the summary with defined
    // values.
    summary->colours = {0};
    summary->ResetBounds();
    summary->itemCount = 1;
    summary->fileLength = 1;
    DstExtents extents;
    bool extentsRead = false;
    if (!DstStitchDecoder().ReadHeaderExtents(filePath, extents, extentsRead) || !extentsRead) return 0;
    summary->xmin = extents.xMin;
    summary->xmax = extents.xMax;
    summary->ymin = extents.yMin;
    summary->ymax = extents.yMax;
    return 1;
}

int DstImporter::ReadItems(int mode, GeoEntityList& items) {
    const std::optional<std::string> file = ReadWholeFile(filePath);
    if (!file) return 0;
    // The length comes first, as the header and the stitch records are looked for in the bytes
    // after it. Every refusal happens before an item is added, so the caller's list stays as it
    // was.
    if (file->size() < DstStitchDecoder::kShortestFile) {
        ReportDamage("byte " + std::to_string(file->size()));
        return 0;
    }
    if (!DstStitchDecoder::ReadHeaderExtents(*file)) {
        ReportDamage("byte 41");
        return 0;
    }
    DstStitchDecoder decoder;
    decoder.ReadStitches(std::string_view(*file));
    if (decoder.undecodableRecords > 0) {
        ReportDamage(std::to_string(decoder.undecodableRecords) + " undecodable records");
        return 0;
    }
    // A file without runs gives 0 and no message; one whose runs are all too short gives 1 and no
    // items.
    if (decoder.runs.empty()) return 0;
    for (const StitchRun& run : decoder.runs) {
        // A single stitch has no segment to draw.
        if (run.size() < 2) continue;
        std::vector<ge::Point2d> points;
        points.reserve(run.size());
        for (const StitchPoint& stitch : run)
            points.push_back({static_cast<double>(stitch.x) * kDstUnit, static_cast<double>(stitch.y) * kDstUnit});
        auto item = std::make_unique<GeoCurveEntity>(std::make_unique<ge::Polyline2d>(std::move(points)));
        item->colourKey = mode;
        item->Analyse(kDstAnalyseTolerance);
        items.push_back(std::move(item));
    }
    return 1;
}

int DstImporter::Import(ImportData* summary, GeoEntityList& items) {
    if (!ImportWithMode(summary, items, 0)) return 0;
    auto& colours = summary->colours;
    // Removing every 0 before inserting one puts it first without a duplicate: 5, 0, 7 becomes 0,
    // 5, 7.
    colours.erase(std::remove(colours.begin(), colours.end(), 0), colours.end());
    colours.insert(colours.begin(), 0);
    return 1;
}

int DstImporter::ShowOptions(GeoEntityList& items, double*, double*, double*, double*) {
    DstOptionsDlg dialog;
    dialog.smoothPrecision = SmoothTol;
    dialog.selfClosed = MustCloseBlock;
    dialog.Ask();
    SmoothTol = dialog.smoothPrecision;
    MustCloseBlock = dialog.selfClosed;
    const std::string section = FormatSettingsSection(formatName);
    LibrarySettings().WriteProfileInt(section, "MustCloseBlock", MustCloseBlock);
    LibrarySettings().WriteProfileDouble(section, "SmoothTol", SmoothTol);
    // Backwards, so that erasing an item does not shift those still to be visited.
    for (size_t index = items.size(); index-- > 0;) {
        auto* item = dynamic_cast<GeoCurveEntity*>(items[index].get());
        // Items that are not curves, or whose curve is not a polyline, are left alone; the type
        // test also makes the static_cast below valid.
        if (!item || !item->geoCurve || item->geoCurve->type() != ge::EntityId::kPolyline2d) continue;
        const auto& polyline = static_cast<const ge::Polyline2d&>(*item->geoCurve);
        auto smoothed = SmoothDstPolyline(polyline.points(), SmoothTol, MustCloseBlock);
        if (!smoothed) {
            items.erase(items.begin() + static_cast<std::ptrdiff_t>(index));
            continue;
        }
        // The simplified curve replaces the old one, so polyline must not be used after this.
        // Points dropped here do not return when the options are shown again with a smaller
        // tolerance.
        item->geoCurve = std::make_unique<ge::Polyline2d>(std::move(*smoothed));
        // The item was last analysed with its old points, so this is repeated for the new curve.
        item->Analyse(kDstAnalyseTolerance);
    }
    return 1;
}

}  // namespace kestrix
