/*
 * Turns each stroke into a geometry curve by visiting the variant, with one ToGeCurve overload per
 * stroke type. A stroke that yields no curve is left out of the list, which can therefore grow by
 * fewer entries than there are strokes.
 */
#include "commands/draw/shx/ShxOutlineCurves.h"

#include "platform/ge/CircArc2d.h"
#include "platform/ge/Polyline2d.h"

namespace kestrix {

namespace {

ge::Point2d ToGePoint(const ShxPoint& point) { return {point.x, point.y}; }

ge::CurvePtr ToGeCurve(const ShxPolylineStroke& polyline) {
    std::vector<ge::Point2d> points;
    points.reserve(polyline.points.size());
    for (const auto& point : polyline.points) points.push_back(ToGePoint(point));
    return std::make_unique<ge::Polyline2d>(std::move(points));
}

ge::CurvePtr ToGeCurve(const ShxArcStroke& arc) {
    auto curve = std::make_unique<ge::CircArc2d>();
    // Both angles are measured from the x axis; a refused arc becomes null, which
    // AppendOutlineCurves skips.
    if (!curve->set(ToGePoint(arc.center), arc.radius, arc.startAngle, arc.endAngle, ge::Vector2d::kXAxis, false))
        return nullptr;
    return curve;
}

}  // namespace

ge::CurvePtr ToOutlineCurve(const ShxStroke& stroke) {
    return std::visit([](const auto& s) { return ToGeCurve(s); }, stroke);
}

void AppendOutlineCurves(const std::vector<ShxStroke>& strokes, std::vector<ge::CurvePtr>& curves) {
    for (const auto& stroke : strokes)
        if (auto curve = ToOutlineCurve(stroke)) curves.push_back(std::move(curve));
}

}  // namespace kestrix
