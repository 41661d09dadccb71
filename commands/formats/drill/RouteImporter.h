#pragma once
// The reader of route files (extension ROU) in the syntax of DrillSyntax.h. Consecutive straight
// and arc cuts of one tool form an open path; when the path ends (M16, a T selection, a move, a
// slot, a hole circle, a circle, the end of the file) its first and last segments are closed onto
// each other, the segments are joined into one contour, and the contour is offset by the tool
// radius on the side of the cutter compensation (G41 left, G42 right, G40 none). Each contour, and
// each full circle, becomes a machine-engrave entity holding the contour or the circle as its
// geometry (so that its box is its own) and the offset contour in its technics set, wrapped in an
// object item whose attributes say the compensation. Drill hits and
// the holes of slots and hole circles are one-point curve items. Import adds one layer table per
// key with the tool's C value, its number and, for ROU files, the format.
//
// Reported once per file with their counts: lines whose numbers do not fit a 32-bit float, slots
// or hole circles of more than 100,000 holes, contours that could not be joined into one core
// curve, and the tools without a diameter whose contours are compensated but have no offset.
#include <cstdint>
#include <memory>
#include <set>
#include <string_view>
#include <vector>

#include "commands/formats/drill/DrillImporter.h"
#include "commands/formats/drill/DrillSyntax.h"
#include "commands/formats/model/ImportModel.h"
#include "platform/ge/Curve2d.h"
#include "platform/ge/Polyline2d.h"

namespace kestrix {

inline constexpr int kRouteDroppedContourText = 518;
inline constexpr int kRouteToolWithoutDiameterText = 520;
// An end within this of the start closes the contour.
inline constexpr double kRouteCloseTolerance = 0.05;

class CurveOffset;

// One finished element of a route file: a contour, a full circle or a hole.
struct RoutePath {
    // The contour (a composite), a full circle or, for a hole, a one-point polyline.
    std::unique_ptr<ge::Curve2d> curve;
    // The contour offset by the tool radius; set by ComputeOffset.
    std::unique_ptr<ge::Polyline2d> offsetCurve;
    int16_t isHole = 0;
    // As the shared syntax holds tool numbers.
    int32_t toolNumber = 1;
    double toolDiameter = 1.0;
    // -1 left (G41), 0 none, +1 right (G42); 0 for holes.
    int16_t offsetDir = 0;
    // -1 no compensation; 1 the cutter on the inner side of the contour's winding, 2 the outer.
    int16_t modeType = 0;
    // Chord tolerances of the uncompensated contour and of the winding test.
    double OffsetTolerance = 0.2;
    double CalAreaTol = 10.0;

    // Fills offsetCurve and modeType with `engine` (which it sets up anew); a hole is left alone.
    void ComputeOffset(CurveOffset& engine);
};

// Closes the first and last of three or more path segments onto each other where they overshoot
// or fall short (line/line, line/arc, arc/line, arc/arc); a replaced segment keeps its place.
void CloseRouteContour(std::vector<ge::CurvePtr>& segments, double toolDiameter);

class RouteImporter final : public DrillFamilyImporter {
public:
    RouteImporter() : DrillFamilyImporter(DrillSyntax::Dialect::Route) {}

    // The mode is ignored. 0 when the file cannot be read or the operator cancelled the reading.
    int ReadItems(int mode, GeoEntityList& items) override;

    // Ends the open path: closes it, joins it into one contour and keeps it as a RoutePath.
    void FinishPath();

private:
    void BuildGeometry();
    void AppendHole(const ge::Point2d& at);
    void AppendSampledHoles(const ge::Curve2d& curve, double diameter);
    // A full circle as an element of its own.
    void AppendCircle(std::unique_ptr<ge::Curve2d> circle);
    // The C value of the tool, or `missing` when the table has no entry for it.
    double ToolDiameterOr(int32_t number, double missing) const;
    void MakeItem(RoutePath& path, CurveOffset& engine, GeoEntityList& items);

    std::vector<ge::CurvePtr> pathSegments_;
    std::vector<std::unique_ptr<RoutePath>> paths_;
    double offsetTolerance_ = 0.2;
    double calAreaTol_ = 10.0;
    int32_t faultyLines_ = 0;
    int32_t refusedElements_ = 0;
    int32_t droppedContours_ = 0;
    std::set<int32_t> toolsWithoutDiameter_;
};

}  // namespace kestrix
