#include "core/model/drawing/DeviceMapping.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace ux {

namespace {

constexpr double kLow = -kSafeDeviceLimit;
constexpr double kHigh = kSafeDeviceLimit;

bool IsFinite(ge::Point2d p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// Liang-Barsky: the parameter range [t0, t1] of the segment inside the safe square.
bool ClipSegment(ge::Point2d a, ge::Point2d b, double& t0, double& t1) {
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    if (!std::isfinite(dx) || !std::isfinite(dy)) return false;
    const std::array<double, 4> p{-dx, dx, -dy, dy};
    const std::array<double, 4> q{a.x - kLow, kHigh - a.x, a.y - kLow, kHigh - a.y};
    t0 = 0.0;
    t1 = 1.0;
    for (size_t i = 0; i < 4; ++i) {
        if (p[i] == 0.0) {
            if (q[i] < 0.0) return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0.0) {
            t0 = std::max(t0, t);
        } else {
            t1 = std::min(t1, t);
        }
        if (t0 > t1) return false;
    }
    return true;
}

ge::Point2d At(ge::Point2d a, ge::Point2d b, double t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }

// One side of the safe square for Sutherland-Hodgman: the inside test and the crossing point.
struct Edge {
    bool vertical;  // x = limit
    double limit;
    bool keepBelow;

    bool Inside(ge::Point2d p) const { return keepBelow ? Coordinate(p) <= limit : Coordinate(p) >= limit; }
    double Coordinate(ge::Point2d p) const { return vertical ? p.x : p.y; }
    ge::Point2d Crossing(ge::Point2d a, ge::Point2d b) const {
        const double t = (limit - Coordinate(a)) / (Coordinate(b) - Coordinate(a));
        ge::Point2d p = At(a, b, t);
        (vertical ? p.x : p.y) = limit;
        return p;
    }
};

constexpr std::array<Edge, 4> kEdges{
    {{true, kLow, false}, {true, kHigh, true}, {false, kLow, false}, {false, kHigh, true}}};

void ClipRingToEdge(const Edge& edge, const std::vector<ge::Point2d>& in, std::vector<ge::Point2d>& out) {
    out.clear();
    for (size_t i = 0; i < in.size(); ++i) {
        const ge::Point2d current = in[i];
        const ge::Point2d previous = in[(i + in.size() - 1) % in.size()];
        const bool currentIn = edge.Inside(current);
        if (currentIn != edge.Inside(previous)) out.push_back(edge.Crossing(previous, current));
        if (currentIn) out.push_back(current);
    }
}

// De Casteljau at t = 1/2.
void SplitAtHalf(const std::array<ge::Point2d, 4>& p, std::array<ge::Point2d, 4>& left,
                 std::array<ge::Point2d, 4>& right) {
    const auto mid = [](ge::Point2d a, ge::Point2d b) { return ge::Point2d{(a.x + b.x) / 2, (a.y + b.y) / 2}; };
    const ge::Point2d m01 = mid(p[0], p[1]), m12 = mid(p[1], p[2]), m23 = mid(p[2], p[3]);
    const ge::Point2d m012 = mid(m01, m12), m123 = mid(m12, m23), m = mid(m012, m123);
    left = {p[0], m01, m012, m};
    right = {m, m123, m23, p[3]};
}

// The curve lies within its control points' hull: all four beyond one side means nothing to draw.
bool WhollyBeyondOneSide(const std::array<ge::Point2d, 4>& p) {
    const auto all = [&](auto test) { return std::all_of(p.begin(), p.end(), test); };
    return all([](ge::Point2d q) { return q.x < kLow; }) || all([](ge::Point2d q) { return q.x > kHigh; }) ||
           all([](ge::Point2d q) { return q.y < kLow; }) || all([](ge::Point2d q) { return q.y > kHigh; });
}

class BezierClipper {
public:
    BezierClipper(DevicePaths& chains, DevicePaths& chords) : chains_(chains), chords_(chords) {}

    void Piece(const std::array<ge::Point2d, 4>& p, int depth) {
        if (!std::all_of(p.begin(), p.end(), IsFinite)) return Break();
        if (std::all_of(p.begin(), p.end(), IsSafeDevicePoint)) return Keep(p);
        if (WhollyBeyondOneSide(p)) return Break();
        if (depth >= kMaxDepth || splits_ >= kMaxSplits) {
            Break();
            const std::array<ge::Point2d, 2> chord{p[0], p[3]};
            return ClipPolyline(chord, chords_);
        }
        ++splits_;
        std::array<ge::Point2d, 4> left, right;
        SplitAtHalf(p, left, right);
        Piece(left, depth + 1);
        Piece(right, depth + 1);
    }

    void Break() { open_ = false; }

private:
    // Halving 64 times brings any finite piece that crosses the limit down to the limit's scale;
    // the split budget bounds the work for curves that run along the limit.
    static constexpr int kMaxDepth = 64;
    static constexpr int kMaxSplits = 4096;

    void Keep(const std::array<ge::Point2d, 4>& p) {
        if (!open_) {
            chains_.points.push_back(ToDevicePoint(p[0]));
            chains_.counts.push_back(1);
            open_ = true;
        }
        for (size_t i = 1; i < 4; ++i) chains_.points.push_back(ToDevicePoint(p[i]));
        chains_.counts.back() += 3;
    }

    DevicePaths& chains_;
    DevicePaths& chords_;
    bool open_ = false;
    int splits_ = 0;
};

}  // namespace

// A redraw maps thousands of small figures that lie well inside the range, ten points or so each:
// x and y are mapped side by side, and the truncation, the range check and the conversion to
// integers are one step. trunc(v) lies within ±kSafeDeviceLimit exactly when v lies strictly within
// ±(kSafeDeviceLimit + 1), and a value in that range converts to the integer trunc(v) gives; not a
// number fails the comparisons. Each lane rounds as the scalar operations do, so the pixels are
// those of ToDevice.
bool DeviceMapping::ToSafePixels(std::span<const ge::Point2d> points, gdi::POINT* out) const {
    using Pair = double __attribute__((vector_size(16)));
    using Mask = long long __attribute__((vector_size(16)));
    using Pixel = std::int32_t __attribute__((vector_size(8)));
    const Pair origin{xWorldLB, yWorldLB}, perDevice{xWorldPerDev, yWorldPerDev}, device{xDevLB, yDevLB};
    const Pair low{kLow - 1, kLow - 1}, high{kHigh + 1, kHigh + 1};
    for (const ge::Point2d& p : points) {
        const Pair value = (Pair{p.x, p.y} - origin) / perDevice + device;
        const Mask inside = (value > low) & (value < high);
        if (!(inside[0] & inside[1])) return false;
        const Pixel pixel = __builtin_convertvector(value, Pixel);
        *out++ = gdi::POINT{pixel[0], pixel[1]};
    }
    return true;
}

bool IsSafeDevicePoint(ge::Point2d point) {
    return point.x >= kLow && point.x <= kHigh && point.y >= kLow && point.y <= kHigh;
}

gdi::POINT ToDevicePoint(ge::Point2d point) {
    // Mapped points are whole already; only points cut at the limit have fractions.
    return {static_cast<int32_t>(std::floor(point.x + 0.5)), static_cast<int32_t>(std::floor(point.y + 0.5))};
}

std::span<const gdi::POINT> DevicePaths::Figure(std::size_t index) const {
    std::size_t start = 0;
    for (std::size_t i = 0; i < index; ++i) start += static_cast<std::size_t>(counts[i]);
    return std::span<const gdi::POINT>(points).subspan(start, static_cast<std::size_t>(counts[index]));
}

void ClipPolyline(std::span<const ge::Point2d> points, DevicePaths& runs) {
    bool open = false;
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        double t0 = 0, t1 = 1;
        if (!IsFinite(points[i]) || !IsFinite(points[i + 1]) || !ClipSegment(points[i], points[i + 1], t0, t1)) {
            open = false;
            continue;
        }
        if (!open || t0 > 0.0) {
            runs.points.push_back(ToDevicePoint(t0 > 0.0 ? At(points[i], points[i + 1], t0) : points[i]));
            runs.counts.push_back(1);
        }
        runs.points.push_back(ToDevicePoint(t1 < 1.0 ? At(points[i], points[i + 1], t1) : points[i + 1]));
        ++runs.counts.back();
        open = t1 >= 1.0;
    }
}

void ClipRing(std::span<const ge::Point2d> ring, DevicePaths& rings) {
    std::vector<ge::Point2d> current;
    current.reserve(ring.size());
    std::copy_if(ring.begin(), ring.end(), std::back_inserter(current), IsFinite);
    if (!std::all_of(current.begin(), current.end(), IsSafeDevicePoint)) {
        std::vector<ge::Point2d> next;
        for (const Edge& edge : kEdges) {
            ClipRingToEdge(edge, current, next);
            current.swap(next);
        }
    }
    if (current.size() < 2) return;
    for (const ge::Point2d& p : current) rings.points.push_back(ToDevicePoint(p));
    rings.counts.push_back(static_cast<int32_t>(current.size()));
}

void ClipBezierChain(std::span<const ge::Point2d> control, DevicePaths& chains, DevicePaths& chords) {
    BezierClipper clipper(chains, chords);
    for (size_t i = 0; i + 3 < control.size(); i += 3) {
        clipper.Piece({control[i], control[i + 1], control[i + 2], control[i + 3]}, 0);
    }
}

}  // namespace ux
