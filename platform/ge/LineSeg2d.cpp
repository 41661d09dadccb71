/*
 * Stores a segment as its start and the vector to its end, so every change of end points must
 * update both. Pieces and primitives are built from evaluated points.
 */
#include "platform/ge/LineSeg2d.h"

#include "platform/ge/detail/PrimitiveChain.h"

namespace ge {

LineSeg2d& LineSeg2d::set(const Point2d& start, const Point2d& end) {
    origin_ = start;
    vector_ = end - start;
    return *this;
}

bool LineSeg2d::isEqualTo(const Entity2d& other, const Tol& tol) const {
    if (other.type() != EntityId::kLineSeg2d) return false;
    const LineSeg2d& seg = static_cast<const LineSeg2d&>(other);
    return startPoint().isEqualTo(seg.startPoint(), tol) && endPoint().isEqualTo(seg.endPoint(), tol);
}

void LineSeg2d::reverseParam() {
    // endPoint() reads both fields, so it must come before the negation. From (1, 0) to (3, 0),
    // the origin becomes (3, 0) and the vector (-2, 0).
    origin_ = endPoint();
    vector_ = -vector_;
}

void LineSeg2d::appendPrimitives(detail::PrimitiveChainBuilder& builder, double) const {
    builder.add(detail::Primitive::Line(startPoint(), endPoint()));
}

std::unique_ptr<Curve2d> LineSeg2d::subCurve(double fromParam, double toParam) const {
    return std::make_unique<LineSeg2d>(evalPoint(fromParam), evalPoint(toParam));
}

}  // namespace ge
