/*
 * Measures, checks, scales and places the strokes of a shape, each of which is either a polyline
 * or a circular arc. The variant is taken apart first, then each kind gets its own arithmetic.
 * PointOnArc is the one place where an angle becomes a point, shared by the extent and by the
 * chords of a stretched arc. ScaleStroke changes its stroke in place, while PlaceStroke leaves its
 * input alone and returns a new one.
 */
#include "commands/draw/shx/ShxStroke.h"
#include "platform/base/Angles.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kestrix {

namespace {

constexpr double kFullTurn = platform::kTwoPi;
// An ellipse that an arc becomes under unequal scales is followed with this many chords per
// full turn: about a thousandth of the radius away from the true curve.
constexpr int kChordsPerTurn = 64;

// Whether the direction `angle` is passed by the counter-clockwise sweep of the arc.
bool SweepPasses(const ShxArcStroke& arc, double angle) {
    // fmod keeps the sign of its first operand, so a negative offset gets one turn added. For an
    // arc from 3π/2 to 5π/2 and the angle 0, -3π/2 becomes π/2, which is within the sweep of π, so
    // the direction is passed.
    double offset = std::fmod(angle - arc.startAngle, kFullTurn);
    if (offset < 0.0) offset += kFullTurn;
    return offset <= arc.endAngle - arc.startAngle;
}

void TakeMaxima(ShxExtentMaxima& extent, const ShxPoint& point) {
    extent.maxX = std::max(extent.maxX, point.x);
    extent.maxY = std::max(extent.maxY, point.y);
}

void TakeMaxima(ShxExtentMaxima& extent, const ShxPolylineStroke& polyline) {
    for (const auto& point : polyline.points) TakeMaxima(extent, point);
}

// An arc peaks at its ends, or at directions 0 and π/2 where it passes them. With radius 2 about
// the origin from π/4 to 3π/4, the ends reach y = 1.41, but π/2 is passed and maxY becomes 2.
void TakeMaxima(ShxExtentMaxima& extent, const ShxArcStroke& arc) {
    TakeMaxima(extent, PointOnArc(arc, arc.startAngle));
    TakeMaxima(extent, PointOnArc(arc, arc.endAngle));
    if (SweepPasses(arc, 0.0)) extent.maxX = std::max(extent.maxX, arc.center.x + arc.radius);
    if (SweepPasses(arc, std::numbers::pi / 2.0)) extent.maxY = std::max(extent.maxY, arc.center.y + arc.radius);
}

bool IsFinite(const ShxPoint& point) { return std::isfinite(point.x) && std::isfinite(point.y); }

ShxPoint Place(const ShxPoint& point, const ShxCellPlacement& placement) {
    return {placement.xScale * point.x + placement.xOffset, placement.yScale * point.y + placement.yOffset};
}

ShxPolylineStroke PlacePolyline(const ShxPolylineStroke& polyline, const ShxCellPlacement& placement) {
    ShxPolylineStroke placed;
    placed.points.reserve(polyline.points.size());
    for (const auto& point : polyline.points) placed.points.push_back(Place(point, placement));
    return placed;
}

ShxPolylineStroke ArcAsPlacedPolyline(const ShxArcStroke& arc, const ShxCellPlacement& placement) {
    const double sweep = arc.endAngle - arc.startAngle;
    // A quarter turn gives 16 chords and 17 points. At least two chords keep a middle point even
    // in a tiny arc.
    const int chords = std::max(2, static_cast<int>(std::ceil(sweep / kFullTurn * kChordsPerTurn)));
    ShxPolylineStroke placed;
    placed.points.reserve(chords + 1);
    for (int i = 0; i <= chords; ++i) {
        // The last point takes endAngle itself, so rounding in the division cannot move the end of
        // the stroke.
        const double angle = i == chords ? arc.endAngle : arc.startAngle + sweep * i / chords;
        placed.points.push_back(Place(PointOnArc(arc, angle), placement));
    }
    return placed;
}

}  // namespace

ShxPoint PointOnArc(const ShxArcStroke& arc, double angle) {
    return {arc.center.x + arc.radius * std::cos(angle), arc.center.y + arc.radius * std::sin(angle)};
}

ShxExtentMaxima LargestExtent(const std::vector<ShxStroke>& strokes) {
    ShxExtentMaxima extent;
    for (const auto& stroke : strokes) std::visit([&](const auto& s) { TakeMaxima(extent, s); }, stroke);
    return extent;
}

bool IsFinite(const ShxStroke& stroke) {
    if (const auto* polyline = std::get_if<ShxPolylineStroke>(&stroke))
        return std::all_of(polyline->points.begin(), polyline->points.end(),
                           [](const ShxPoint& p) { return IsFinite(p); });
    const auto& arc = std::get<ShxArcStroke>(stroke);
    return IsFinite(arc.center) && std::isfinite(arc.radius) && std::isfinite(arc.startAngle) &&
           std::isfinite(arc.endAngle);
}

void ScaleStroke(ShxStroke& stroke, double factor) {
    if (auto* polyline = std::get_if<ShxPolylineStroke>(&stroke)) {
        for (auto& point : polyline->points) point = {point.x * factor, point.y * factor};
        return;
    }
    auto& arc = std::get<ShxArcStroke>(stroke);
    arc.center = {arc.center.x * factor, arc.center.y * factor};
    arc.radius *= factor;
}

ShxStroke PlaceStroke(const ShxStroke& stroke, const ShxCellPlacement& placement) {
    if (const auto* polyline = std::get_if<ShxPolylineStroke>(&stroke)) return PlacePolyline(*polyline, placement);
    const auto& arc = std::get<ShxArcStroke>(stroke);
    // Equal scales keep the circle, so xScale alone serves the radius and the angles stay as they
    // are.
    if (placement.xScale != placement.yScale) return ArcAsPlacedPolyline(arc, placement);
    ShxArcStroke placed = arc;
    placed.center = Place(arc.center, placement);
    placed.radius = arc.radius * placement.xScale;
    return placed;
}

}  // namespace kestrix
