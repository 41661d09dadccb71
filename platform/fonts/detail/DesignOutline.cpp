/*
 * Does the geometry of glyph contours in double precision: it expands, measures, slants, converts
 * and finally scales them. A contour stores its start once and each curve begins where the one
 * before ended, so the walks that need a curve's first point carry a `previous` point along.
 * Bounds come from expanding a contour into explicit segments and taking their ends and turning
 * points. ToNative rounds to fixed point, so changes of shape belong before it.
 */
#include "platform/fonts/detail/DesignOutline.h"

#include <algorithm>
#include <cmath>

namespace fonts::detail {
namespace {

DesignPoint Lerp(const DesignPoint& a, const DesignPoint& b, double t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

DesignPoint Midpoint(const DesignPoint& a, const DesignPoint& b) { return Lerp(a, b, 0.5); }

Segment LineSegment(const DesignPoint& from, const DesignPoint& to) { return {1, {from, to}}; }

// Two controls in a row imply an on-curve point halfway between them. From (0,0), the points
// (0,10), (10,10), (10,0) give one piece ending at (5,10) and a second from there to (10,0). A
// single point has no control, so it becomes a line; the loop below would drop it. An empty list
// adds nothing.
void AppendQuadraticSpline(std::vector<Segment>& out, DesignPoint& previous, const std::vector<DesignPoint>& points) {
    if (points.size() == 1) {
        out.push_back(LineSegment(previous, points.front()));
        previous = points.front();
        return;
    }
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        const bool last = i + 2 == points.size();
        const DesignPoint end = last ? points[i + 1] : Midpoint(points[i], points[i + 1]);
        out.push_back({2, {previous, points[i], end}});
        previous = end;
    }
}

void AppendRecord(std::vector<Segment>& out, DesignPoint& previous, const DesignCurve& curve) {
    switch (curve.type) {
    case CurveType::Line:
        for (const DesignPoint& point : curve.points) {
            out.push_back(LineSegment(previous, point));
            previous = point;
        }
        break;
    case CurveType::QuadraticSpline:
        AppendQuadraticSpline(out, previous, curve.points);
        break;
    case CurveType::CubicSpline:
        // Points are taken in threes, two controls and an end; one or two left over are ignored.
        for (std::size_t i = 0; i + 2 < curve.points.size(); i += 3) {
            out.push_back({3, {previous, curve.points[i], curve.points[i + 1], curve.points[i + 2]}});
            previous = curve.points[i + 2];
        }
        break;
    }
}

// Parameters in (0, 1) where a + b t + c t² has a root.
std::vector<double> RootsInUnitInterval(double a, double b, double c) {
    constexpr double kTiny = 1e-12;
    std::vector<double> roots;
    // Without the quadratic term the formula below would divide by nearly zero, so the equation is
    // solved as a linear one.
    if (std::abs(c) < kTiny) {
        if (std::abs(b) >= kTiny) roots.push_back(-a / b);
    } else {
        const double discriminant = b * b - 4.0 * a * c;
        if (discriminant >= 0.0) {
            const double root = std::sqrt(discriminant);
            roots.push_back((-b + root) / (2.0 * c));
            roots.push_back((-b - root) / (2.0 * c));
        }
    }
    // The ends 0 and 1 are left out because ExactBounds includes the end points itself. The
    // negated test also removes NaN.
    std::erase_if(roots, [](double t) { return !(t > 0.0 && t < 1.0); });
    return roots;
}

// Blends neighbouring points until one is left (de Casteljau). For (0,0), (5,10), (10,0) at t =
// 0.5 the first level gives (2.5,5) and (7.5,5), the second (5,5). Going upward in i lets the copy
// be overwritten in place, since points[i + 1] still holds the value of the level before.
DesignPoint PointOn(const Segment& segment, double t) {
    std::array<DesignPoint, 4> points = segment.points;
    for (int level = segment.degree; level > 0; --level)
        for (int i = 0; i < level; ++i) points[i] = Lerp(points[i], points[i + 1], t);
    return points[0];
}

// Parameters where one coordinate of the segment turns (derivative zero).
std::vector<double> TurningParameters(const Segment& segment, double DesignPoint::*axis) {
    // For a quadratic with y values 0, 10, 0 the equation is 10 - 20 t = 0, so it turns at t =
    // 0.5, where y is 5, half the control point's height. A line gets no parameters: its extremes
    // are its ends.
    const auto& p = segment.points;
    if (segment.degree == 2) {
        // B'(t)/2 = (p1 - p0) + (p0 - 2 p1 + p2) t
        return RootsInUnitInterval(p[1].*axis - p[0].*axis, p[0].*axis - 2 * p[1].*axis + p[2].*axis, 0.0);
    }
    if (segment.degree == 3) {
        // B'(t)/3 = (p1 - p0) + 2 (p0 - 2 p1 + p2) t + (p3 - 3 p2 + 3 p1 - p0) t²
        return RootsInUnitInterval(p[1].*axis - p[0].*axis, 2.0 * (p[0].*axis - 2 * p[1].*axis + p[2].*axis),
                                   p[3].*axis - 3 * p[2].*axis + 3 * p[1].*axis - p[0].*axis);
    }
    return {};
}

void Include(Bounds& bounds, const DesignPoint& point) {
    // The first point sets all four sides; otherwise the zeros of a fresh Bounds would pull the
    // origin into the box.
    if (bounds.empty) {
        bounds = {point.x, point.y, point.x, point.y, false};
        return;
    }
    bounds.xMin = std::min(bounds.xMin, point.x);
    bounds.yMin = std::min(bounds.yMin, point.y);
    bounds.xMax = std::max(bounds.xMax, point.x);
    bounds.yMax = std::max(bounds.yMax, point.y);
}

// Both halves share `middle` and together trace the same curve as the whole.
std::array<Segment, 2> SplitCubic(const Segment& cubic, double t) {
    const auto& p = cubic.points;
    const DesignPoint p01 = Lerp(p[0], p[1], t), p12 = Lerp(p[1], p[2], t), p23 = Lerp(p[2], p[3], t);
    const DesignPoint p012 = Lerp(p01, p12, t), p123 = Lerp(p12, p23, t);
    const DesignPoint middle = Lerp(p012, p123, t);
    return {Segment{3, {p[0], p01, p012, middle}}, Segment{3, {middle, p123, p23, p[3]}}};
}

// The number of equal parameter steps after which one quadratic per step stays within tolerance:
// the single-quadratic error of a cubic is √3/36 |p3 - 3 p2 + 3 p1 - p0|, and that third
// difference shrinks with the cube of the step.
int QuadraticPieceCount(const Segment& cubic, double tolerance) {
    constexpr int kMostPieces = 64;
    const auto& p = cubic.points;
    const double dx = p[3].x - 3 * p[2].x + 3 * p[1].x - p[0].x;
    const double dy = p[3].y - 3 * p[2].y + 3 * p[1].y - p[0].y;
    const double error = std::sqrt(3.0) / 36.0 * std::hypot(dx, dy);
    if (!(error > tolerance)) return 1;
    // Cutting into n steps divides the error by n³. An error of 2 against a tolerance of 0.1 is a
    // ratio of 20, whose cube root 2.71 rounds up to 3 pieces.
    return std::clamp(static_cast<int>(std::ceil(std::cbrt(error / tolerance))), 1, kMostPieces);
}

// Quadratic control point that matches the cubic's end tangents on average.
DesignPoint QuadraticControl(const Segment& cubic) {
    // A cubic that is really a quadratic gets its exact control back: (0,0), (2,4), (4,4), (6,0)
    // gives (3,6).
    const auto& p = cubic.points;
    return {(3.0 * (p[1].x + p[2].x) - p[0].x - p[3].x) / 4.0, (3.0 * (p[1].y + p[2].y) - p[0].y - p[3].y) / 4.0};
}

void AppendQuadraticPieces(std::vector<DesignCurve>& out, Segment cubic, double tolerance) {
    const int pieces = QuadraticPieceCount(cubic, tolerance);
    for (int k = 0; k < pieces; ++k) {
        Segment piece = cubic;
        if (k + 1 < pieces) {
            // The fraction applies to what is left of the cubic, which keeps the steps equal: four
            // pieces cut off 1/4, then 1/3, then 1/2, and the last takes the remainder.
            const auto halves = SplitCubic(cubic, 1.0 / (pieces - k));
            piece = halves[0];
            cubic = halves[1];
        }
        // Each piece is a record of its own. Joined into one spline record, the end points between
        // pieces would be read as controls.
        out.push_back({CurveType::QuadraticSpline, {QuadraticControl(piece), piece.points[3]}});
    }
}

std::vector<DesignCurve> QuadraticCurves(const DesignContour& contour, double tolerance) {
    std::vector<DesignCurve> out;
    DesignPoint previous = contour.start;
    for (const DesignCurve& curve : contour.curves) {
        if (curve.type == CurveType::CubicSpline) {
            for (std::size_t i = 0; i + 2 < curve.points.size(); i += 3) {
                const Segment cubic{3, {previous, curve.points[i], curve.points[i + 1], curve.points[i + 2]}};
                AppendQuadraticPieces(out, cubic, tolerance);
                previous = curve.points[i + 2];
            }
        } else {
            out.push_back(curve);
            if (!curve.points.empty()) previous = curve.points.back();
        }
    }
    return out;
}

}  // namespace

std::vector<Segment> ExplicitSegments(const DesignContour& contour) {
    std::vector<Segment> out;
    DesignPoint previous = contour.start;
    for (const DesignCurve& curve : contour.curves) AppendRecord(out, previous, curve);
    // The closing line is added just when the last point differs from the start. A contour without
    // curves yields no segments and so adds nothing to the bounds.
    if (!(previous == contour.start)) out.push_back(LineSegment(previous, contour.start));
    return out;
}

Bounds ExactBounds(const std::vector<DesignContour>& contours) {
    Bounds bounds;
    for (const DesignContour& contour : contours) {
        for (const Segment& segment : ExplicitSegments(contour)) {
            Include(bounds, segment.points[0]);
            Include(bounds, segment.points[segment.degree]);
            // x and y turn at different parameters, so each axis is solved separately.
            for (double DesignPoint::*axis : {&DesignPoint::x, &DesignPoint::y})
                for (double t : TurningParameters(segment, axis)) Include(bounds, PointOn(segment, t));
        }
    }
    return bounds;
}

void Shear(std::vector<DesignContour>& contours, double slope) {
    // Points on the baseline stay put; at slope 0.2 a point at y = 700 moves right by 140. Moving
    // the control points this way slants the curves exactly, as the mapping is linear.
    const auto shear = [slope](DesignPoint& point) { point.x += slope * point.y; };
    for (DesignContour& contour : contours) {
        shear(contour.start);
        for (DesignCurve& curve : contour.curves) std::for_each(curve.points.begin(), curve.points.end(), shear);
    }
}

void ConvertCubicsToQuadratics(std::vector<DesignContour>& contours, double tolerance) {
    for (DesignContour& contour : contours) {
        const bool hasCubic = std::any_of(contour.curves.begin(), contour.curves.end(), [](const DesignCurve& curve) {
            return curve.type == CurveType::CubicSpline;
        });
        if (hasCubic) contour.curves = QuadraticCurves(contour, tolerance);
    }
}

std::vector<NativeContour> ToNative(const std::vector<DesignContour>& contours, double scale) {
    // Each point is scaled from its own design coordinates, so rounding errors don't add up along
    // the contour.
    const auto toFixed = [scale](const DesignPoint& point) {
        return FixedPoint{FixedFromDouble(point.x * scale), FixedFromDouble(point.y * scale)};
    };
    std::vector<NativeContour> out;
    out.reserve(contours.size());
    for (const DesignContour& contour : contours) {
        NativeContour native{toFixed(contour.start), {}};
        native.curves.reserve(contour.curves.size());
        for (const DesignCurve& curve : contour.curves) {
            NativeCurve nativeCurve{curve.type, {}};
            nativeCurve.points.reserve(curve.points.size());
            for (const DesignPoint& point : curve.points) nativeCurve.points.push_back(toFixed(point));
            native.curves.push_back(std::move(nativeCurve));
        }
        out.push_back(std::move(native));
    }
    return out;
}

}  // namespace fonts::detail
