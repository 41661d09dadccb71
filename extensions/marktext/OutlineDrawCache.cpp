#include "extensions/marktext/OutlineDrawCache.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <span>

#include "commands/base/geometry/CoreGeometryAccess.h"
#include "core/interfaces/UxIdentifiers.h"
#include "extensions/marktext/GlyphGeometry.h"

namespace marrowby {

using kestrix::Call;

namespace {

// How far a flattened chain may stray from the curve, in pixels: finer than the pixel snapping
// that follows, as fine as the display's own subdivision of a chain.
constexpr double kFlatnessInPixels = 0.2;
// A piece is halved at most this often; each halving makes it four times flatter.
constexpr int kMaxFlatteningDepth = 16;

ge::Point2d Midpoint(ge::Point2d a, ge::Point2d b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2}; }

// The chord of a cubic piece lies within 3/4 of its larger second difference of the curve.
bool IsFlatWithin(const ge::Point2d (&p)[4], double tolerance) {
    const double ax = p[0].x - 2 * p[1].x + p[2].x, ay = p[0].y - 2 * p[1].y + p[2].y;
    const double bx = p[1].x - 2 * p[2].x + p[3].x, by = p[1].y - 2 * p[2].y + p[3].y;
    const double limit = tolerance / 0.75;
    return std::max(ax * ax + ay * ay, bx * bx + by * by) <= limit * limit;
}

// Halves each cubic segment until its pieces are flat and appends the pieces' ends, first half
// first; the chain's start comes first.
void AppendFlattenedChain(std::span<const ge::Point2d> control, double tolerance, std::vector<ge::Point2d>& out) {
    struct Pending {
        ge::Point2d p[4];
        int depth;
    };
    if (control.size() < 4) return;
    out.push_back(control[0]);
    for (std::size_t k = 0; k + 3 < control.size(); k += 3) {
        Pending stack[kMaxFlatteningDepth + 2];
        int count = 0;
        stack[count++] = {{control[k], control[k + 1], control[k + 2], control[k + 3]}, 0};
        while (count > 0) {
            const Pending piece = stack[--count];
            const auto& q = piece.p;
            if (piece.depth >= kMaxFlatteningDepth || IsFlatWithin(q, tolerance)) {
                out.push_back(q[3]);
                continue;
            }
            const ge::Point2d p01 = Midpoint(q[0], q[1]), p12 = Midpoint(q[1], q[2]), p23 = Midpoint(q[2], q[3]);
            const ge::Point2d p012 = Midpoint(p01, p12), p123 = Midpoint(p12, p23), middle = Midpoint(p012, p123);
            stack[count++] = {{middle, p123, p23, q[3]}, piece.depth + 1};
            stack[count++] = {{q[0], p01, p012, middle}, piece.depth + 1};
        }
    }
}

// Device units per drawing unit along the coarser axis; none when the display tells no scale.
std::optional<double> DevicePerDrawingUnit(IDisplay* display) {
    com::ComPtr<IDisplayTransformation> transform;
    if (FAILED(display->get_DisplayTransform(transform.Put())) || !transform) return std::nullopt;
    LONG x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    double left = 0, right = 0, bottom = 0, top = 0;
    if (FAILED(transform->GetFrame(&x1, &x2, &y1, &y2)) ||
        FAILED(transform->GetFittedBounds(&left, &right, &bottom, &top)))
        return std::nullopt;
    const double scale = std::max(std::fabs((x2 - x1) / (right - left)), std::fabs((y2 - y1) / (top - bottom)));
    if (!std::isfinite(scale) || scale <= 0.0) return std::nullopt;
    return scale;
}

}  // namespace

const std::vector<OutlineDrawCache::Piece>* OutlineDrawCache::For(IDisplay* display,
                                                                  const std::vector<com::ComPtr<ISet>>& outlines) {
    const std::optional<double> scale = DevicePerDrawingUnit(display);
    if (!scale) return nullptr;
    // The power of two at or below the tolerance the scale asks for.
    int exponent = 0;
    std::frexp(kFlatnessInPixels / *scale, &exponent);
    --exponent;
    if (!kept_ || exponent != scaleExponent_) {
        Make(outlines, std::ldexp(1.0, exponent));
        scaleExponent_ = exponent;
        kept_ = true;
    }
    return &pieces_;
}

void OutlineDrawCache::Forget() {
    kept_ = false;
    pieces_.clear();
}

void OutlineDrawCache::Make(const std::vector<com::ComPtr<ISet>>& outlines, double tolerance) {
    pieces_.clear();
    std::vector<ge::Point2d> points;
    for (const auto& set : outlines) {
        const LONG count = CurveCount(set.Get());
        for (LONG i = 0; i < count; ++i) {
            const com::ComPtr<IUxGeEntity2d> curve = CurveAt(set.Get(), i);
            if (!curve) continue;
            if (kestrix::KindOf(curve.Get()) != UxBezierCurve2dType) {
                pieces_.push_back({nullptr, curve});
                continue;
            }
            points.clear();
            AppendFlattenedChain(kestrix::BezierPoints(kestrix::As<IUxGeBezier>(curve.Get()).Get()), tolerance, points);
            auto polyline = kestrix::CreateCoreObject<IUxGePolyline2d>(CLSID_UxGePolyline2d);
            for (const ge::Point2d& p : points) Call(polyline, &IUxGePolyline2d::Add, p.x, p.y);
            pieces_.push_back({std::move(polyline), nullptr});
        }
    }
}

}  // namespace marrowby
