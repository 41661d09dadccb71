/*
 * Implements the infinite line's setters, comparison, parallel offset and cutting, where a piece
 * is a ray or a segment depending on which of its ends are finite.
 */
#include "platform/ge/Line2d.h"

#include <cmath>

#include "platform/ge/LineSeg2d.h"
#include "platform/ge/Ray2d.h"

namespace ge {

const Line2d Line2d::kXAxis{Point2d::kOrigin, Vector2d::kXAxis};
const Line2d Line2d::kYAxis{Point2d::kOrigin, Vector2d::kYAxis};

Line2d& Line2d::set(const Point2d& point, const Vector2d& direction) {
    origin_ = point;
    vector_ = direction;
    return *this;
}

// The difference is stored without normalising, since its length sets the parameter scale: through
// (0, 0) and (4, 0), parameter 0.5 is (2, 0).
Line2d& Line2d::set(const Point2d& point1, const Point2d& point2) { return set(point1, point2 - point1); }

bool Line2d::isEqualTo(const Entity2d& other, const Tol& tol) const {
    if (other.type() != EntityId::kLine2d) return false;
    return isColinearTo(static_cast<const Line2d&>(other), tol);
}

void Line2d::getTrimmedOffset(double distance, std::vector<CurvePtr>& offsetCurveList, OffsetCrvExtType,
                              const Tol&) const {
    const Vector2d unit = direction();
    if (!std::isfinite(distance) || unit.isZeroLength() || !origin_.isFinite()) return;
    auto line = std::make_unique<Line2d>(*this);
    // Only the origin moves, so the offset line keeps the direction vector and its parameter
    // scale.
    line->origin_ += unit.perpVector() * distance;
    offsetCurveList.push_back(std::move(line));
}

std::unique_ptr<Curve2d> Line2d::subCurve(double fromParam, double toParam) const {
    // A line cut at a point gives two rays leaving that point.
    if (!std::isfinite(fromParam)) return std::make_unique<Ray2d>(evalPoint(toParam), -vector_);
    // An open upper end keeps the line's direction, whereas the open lower end above needs the
    // reversed vector to run away from the cut.
    if (!std::isfinite(toParam)) return std::make_unique<Ray2d>(evalPoint(fromParam), vector_);
    return std::make_unique<LineSeg2d>(evalPoint(fromParam), evalPoint(toParam));
}

}  // namespace ge
