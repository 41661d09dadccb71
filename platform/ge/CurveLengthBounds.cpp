#include "platform/ge/CurveLengthBounds.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "platform/ge/LineSeg2d.h"
#include "platform/ge/NurbCurve2d.h"
#include "platform/ge/Polyline2d.h"

namespace ge {

namespace {

// The defining points of the curves these bounds know, read one by one.
class DefiningPoints {
public:
    explicit DefiningPoints(const Curve2d& curve) {
        switch (curve.type()) {
        case EntityId::kLineSeg2d: {
            const auto& line = static_cast<const LineSeg2d&>(curve);
            ends_[0] = line.startPoint();
            ends_[1] = line.endPoint();
            list_ = ends_;
            known_ = true;
            break;
        }
        case EntityId::kPolyline2d:
            list_ = static_cast<const Polyline2d&>(curve).points();
            known_ = true;
            break;
        case EntityId::kNurbCurve2d:
            spline_ = static_cast<const NurbCurve2d*>(&curve);
            known_ = spline_->isValid();
            break;
        default:
            break;
        }
    }

    bool known() const { return known_; }
    bool weighted() const { return spline_ && spline_->isRational(); }
    int count() const { return spline_ ? spline_->numControlPoints() : static_cast<int>(list_.size()); }
    Point2d at(int i) const { return spline_ ? spline_->controlPointAt(i) : list_[static_cast<size_t>(i)]; }

private:
    Point2d ends_[2];
    std::span<const Point2d> list_;
    const NurbCurve2d* spline_ = nullptr;
    bool known_ = false;
};

// The distance without hypot's care for overflow: a bound that overflows is no bound, and the
// callers allow for rounding.
double QuickDistance(const Point2d& a, const Point2d& b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    return std::sqrt(dx * dx + dy * dy);
}

}  // namespace

std::optional<double> LengthUpperBound(const Curve2d& curve) {
    const DefiningPoints points(curve);
    if (!points.known() || points.weighted()) return std::nullopt;
    double total = 0.0;
    for (int i = 1; i < points.count(); ++i) total += QuickDistance(points.at(i - 1), points.at(i));
    if (!std::isfinite(total)) return std::nullopt;
    return total;
}

std::optional<double> DistanceLowerBound(const Curve2d& curve, const Point2d& point) {
    const DefiningPoints points(curve);
    if (!points.known() || points.count() == 0 || !point.isFinite()) return std::nullopt;
    // The distance to the box around the defining points (0 inside it).
    Point2d low = points.at(0), high = low;
    for (int i = 1; i < points.count(); ++i) {
        const Point2d p = points.at(i);
        if (!p.isFinite()) return std::nullopt;
        low = {std::min(low.x, p.x), std::min(low.y, p.y)};
        high = {std::max(high.x, p.x), std::max(high.y, p.y)};
    }
    if (!low.isFinite() || !high.isFinite()) return std::nullopt;
    const double dx = std::max({low.x - point.x, 0.0, point.x - high.x});
    const double dy = std::max({low.y - point.y, 0.0, point.y - high.y});
    return std::sqrt(dx * dx + dy * dy);
}

}  // namespace ge
