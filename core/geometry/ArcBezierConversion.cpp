/*
 * Turns an arc's values into one chain of cubic Bezier control points and wraps that chain in a
 * curve object. The two Convert functions read the arc, have the chain built and pass it to
 * UxGeBezier::Create. Both kinds of arc share ChainAlong, which cuts the extent into equal angles
 * and knows the arc by a callback from angle to point. An empty optional carries a rejected arc
 * back, where it becomes E_INVALIDARG.
 */
#include "core/geometry/ArcBezierConversion.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/geometry/SplineMath.h"
#include "core/geometry/UxGeBezier.h"
#include "core/geometry/UxGeEllipArc2d.h"

namespace ux {

namespace {

constexpr double kPiecesPerHalfTurn = 6.0;  // one piece per 30 degrees
constexpr double kSpanSlack = 0.01;         // radians a span may fall short of a whole piece count
constexpr double kTinyRadius = 1e-10;

bool IsFinite(ge::Point2d p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// The pieces of the extent, each fitted through the points that `pointAt` gives at its start,
// a quarter and three quarters of the way along, and its end.
template <class PointAt>
std::optional<std::vector<ge::Point2d>> ChainAlong(const arc::Extent& extent, PointAt&& pointAt) {
    const double span = extent.Sweep();
    // Converting a NaN or infinite piece count to int would be undefined.
    if (!std::isfinite(span)) return std::nullopt;
    // The cast rounds down, so a piece can exceed 30 degrees: 100 degrees gives 3.35, hence 3
    // pieces of 33.3 degrees. The slack lifts 59.5 degrees to 2.002, hence 2 pieces.
    const int pieces =
        std::max(1, static_cast<int>((std::fabs(span) + kSpanSlack) / std::numbers::pi * kPiecesPerHalfTurn));
    const double delta = span / pieces;
    std::vector<ge::Point2d> chain;
    chain.reserve(3 * static_cast<size_t>(pieces) + 1);
    for (int i = 0; i < pieces; ++i) {
        const double a = extent.start + i * delta;
        const auto fitted = FitCubicBezierThrough4Points(pointAt(a), pointAt(a + delta), 0.25, pointAt(a + delta / 4),
                                                         0.75, pointAt(a + 3 * delta / 4));
        // Later pieces drop their first point, on which the previous piece ended: 3 pieces give 4
        // + 3 + 3 = 10 points.
        chain.insert(chain.end(), fitted->begin() + (i == 0 ? 0 : 1), fitted->end());
    }
    // The span test covers the angles alone; a centre that is not finite shows up here.
    if (!std::all_of(chain.begin(), chain.end(), IsFinite)) return std::nullopt;
    return chain;
}

}  // namespace

std::optional<std::vector<ge::Point2d>> CircArcBezierPoints(const CircArcValues& values) {
    if (std::fabs(values.radius) < kTinyRadius) {
        // This branch bypasses ChainAlong and its check of the points.
        if (!IsFinite(values.center)) return std::nullopt;
        return std::vector<ge::Point2d>(4, values.center);
    }
    return ChainAlong(values.Extent(), [&](double angle) { return values.PointAt(angle); });
}

std::optional<std::vector<ge::Point2d>> EllipArcBezierPoints(const EllipArcValues& values) {
    return ChainAlong(values.Extent(), [&](double angle) { return values.PointAt(angle); });
}

HRESULT ConvertCircArcToBezier(IUxGeCircArc2d* arc, IUxGeBezier** result) {
    if (!result) return E_POINTER;
    *result = nullptr;
    if (!arc) return S_OK;
    return com::GuardCall([&] {
        CircArcValues values;
        const HRESULT hr = ReadCircArc(arc, &values);
        if (FAILED(hr)) return hr;
        const auto chain = CircArcBezierPoints(values);
        return chain ? UxGeBezier::Create(*chain, result) : E_INVALIDARG;
    });
}

HRESULT ConvertEllipArcToBezier(IUxGeEllipArc2d* arc, IUxGeBezier** result) {
    if (!result) return E_POINTER;
    *result = nullptr;
    if (!arc) return S_OK;
    return com::GuardCall([&] {
        EllipArcValues values;
        const HRESULT hr = ReadEllipArc(arc, &values);
        if (FAILED(hr)) return hr;
        const auto chain = EllipArcBezierPoints(values);
        return chain ? UxGeBezier::Create(*chain, result) : E_INVALIDARG;
    });
}

}  // namespace ux
