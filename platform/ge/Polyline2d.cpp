/*
 * Evaluates, measures, cuts and searches a chain of straight pieces. pieceOf clamps a parameter
 * and splits it into a piece index and a fraction; evaluation, derivative and length rest on it.
 * lengthTo sums from vertex 0, so the length between two parameters is a difference of two sums,
 * and paramAtLength walks the pieces to turn a length back into a parameter. Nothing is cached, so
 * a changed vertex needs no further step.
 */
#include "platform/ge/Polyline2d.h"

#include <algorithm>
#include <cmath>

#include "platform/ge/Matrix2d.h"
#include "platform/ge/detail/Numeric.h"
#include "platform/ge/detail/PrimitiveChain.h"
#include "platform/ge/detail/SlotArena.h"

namespace ge {

namespace {
using detail::kNaN;
}

void* Polyline2d::operator new(std::size_t bytes) { return detail::TakeObjectSlot<Polyline2d>(bytes); }

void Polyline2d::operator delete(void* polyline, std::size_t bytes) noexcept {
    detail::GiveObjectSlot<Polyline2d>(polyline, bytes);
}

Point2d Polyline2d::fitPointAt(int index) const {
    if (index < 0 || index >= numFitPoints()) return {kNaN, kNaN};
    return points_[index];
}

bool Polyline2d::setFitPointAt(int index, const Point2d& point) {
    if (index < 0 || index >= numFitPoints()) return false;
    points_[index] = point;
    return true;
}

bool Polyline2d::isEqualTo(const Entity2d& other, const Tol& tol) const {
    if (other.type() != EntityId::kPolyline2d) return false;
    const auto& theirs = static_cast<const Polyline2d&>(other).points_;
    if (theirs.size() != points_.size()) return false;
    for (size_t i = 0; i < points_.size(); ++i)
        if (!points_[i].isEqualTo(theirs[i], tol)) return false;
    return true;
}

bool Polyline2d::transformBy(const Matrix2d& xform) {
    // Tested before the loop, so a refused matrix leaves no vertex moved.
    if (!xform.isFinite()) return false;
    for (Point2d& p : points_) p = xform.transformPoint(p);
    return true;
}

Interval Polyline2d::getInterval() const {
    return Interval(0.0, points_.empty() ? 0.0 : static_cast<double>(points_.size() - 1));
}

bool Polyline2d::hasStartPoint(Point2d& point) const {
    if (points_.empty()) return false;
    point = points_.front();
    return true;
}

bool Polyline2d::hasEndPoint(Point2d& point) const {
    if (points_.empty()) return false;
    point = points_.back();
    return true;
}

// Returns -1 with fraction 0 when there is no piece (fewer than two vertices) or the parameter is
// NaN; callers must test for it before indexing.
int Polyline2d::pieceOf(double param, double& fraction) const {
    const int last = numFitPoints() - 2;
    if (last < 0 || std::isnan(param)) {
        fraction = 0.0;
        return -1;
    }
    const double t = std::clamp(param, 0.0, static_cast<double>(last + 1));
    // The end parameter belongs to the last piece at fraction 1, as no piece starts at the last
    // vertex. With three vertices, parameter 2 gives piece 1, fraction 1.
    const int i = std::min(static_cast<int>(std::floor(t)), last);
    fraction = t - i;
    return i;
}

Point2d Polyline2d::evalPoint(double param) const {
    // A single vertex has no piece, so it is answered before pieceOf would refuse it.
    if (points_.size() == 1) return points_.front();
    double f;
    const int i = pieceOf(param, f);
    if (i < 0) return {kNaN, kNaN};
    // Returns the vertex itself, since Lerp at 1 can differ from it by rounding.
    if (f == 1.0) return points_[i + 1];
    return Lerp(points_[i], points_[i + 1], f);
}

Vector2d Polyline2d::evalDerivative(double param) const {
    double f;
    const int i = pieceOf(param, f);
    if (i < 0) return {0.0, 0.0};
    // Each piece spans one unit of parameter, so its derivative is the whole edge vector. At an
    // inner vertex this is the edge that leaves it.
    return points_[i + 1] - points_[i];
}

double Polyline2d::lengthTo(double param) const {
    double f;
    const int i = pieceOf(param, f);
    if (i < 0) return 0.0;
    double total = 0.0;
    for (int k = 0; k < i; ++k) total += points_[k].distanceTo(points_[k + 1]);
    return total + f * points_[i].distanceTo(points_[i + 1]);
}

double Polyline2d::length(double fromParam, double toParam, double) const {
    // lengthTo returns 0 for NaN, which would pass for a real length without this test.
    if (std::isnan(fromParam) || std::isnan(toParam)) return kNaN;
    return std::fabs(lengthTo(toParam) - lengthTo(fromParam));
}

double Polyline2d::paramAtLength(double datumParam, double len, bool posParamDir, double) const {
    if (!std::isfinite(datumParam) || !std::isfinite(len)) return kNaN;
    if (numFitPoints() < 2) return 0.0;
    // A negative length means the same distance in the opposite direction.
    if (len < 0.0) {
        len = -len;
        posParamDir = !posParamDir;
    }
    const double last = numFitPoints() - 1;
    // The target is measured from vertex 0, so one forward walk serves both directions. With
    // pieces 3 and 4 long, datum 0 and length 5, the walk passes 3 and returns 1 + 2 / 4 = 1.5.
    const double target = lengthTo(datumParam) + (posParamDir ? len : -len);
    if (target <= 0.0) return 0.0;
    double walked = 0.0;
    for (int k = 0; k + 1 < numFitPoints(); ++k) {
        const double piece = points_[k].distanceTo(points_[k + 1]);
        // Zero-length pieces are passed over, which keeps the division defined.
        if (walked + piece >= target && piece > 0.0) return k + (target - walked) / piece;
        walked += piece;
    }
    // A target beyond the total length stops at the last vertex.
    return last;
}

void Polyline2d::reverseParam() { std::reverse(points_.begin(), points_.end()); }

BoundBlock2d Polyline2d::orthoBoundBlock() const {
    // The box that BoundBlock2d::extend makes a point at a time, without a call per point: the
    // exporters ask it of every polyline of a drawing. The corners start at the first finite point
    // and move only to points strictly beyond them, as extend's do, so that the box made from the
    // two corners is the same to the bit (a corner equal on an axis is that first point's value).
    const auto finite = [](const Point2d& p) { return std::isfinite(p.x) && std::isfinite(p.y); };
    auto p = std::find_if(points_.begin(), points_.end(), finite);
    if (p == points_.end()) return BoundBlock2d();
    Point2d low = *p, high = *p;
    for (++p; p != points_.end(); ++p) {
        if (!finite(*p)) continue;
        low.x = std::min(low.x, p->x), low.y = std::min(low.y, p->y);
        high.x = std::max(high.x, p->x), high.y = std::max(high.y, p->y);
    }
    return BoundBlock2d(low, high);
}

void Polyline2d::appendPrimitives(detail::PrimitiveChainBuilder& builder, double) const {
    // Written as k + 1 < size because size - 1 would wrap around for an empty list.
    for (size_t k = 0; k + 1 < points_.size(); ++k) builder.add(detail::Primitive::Line(points_[k], points_[k + 1]));
}

std::unique_ptr<Curve2d> Polyline2d::subCurve(double fromParam, double toParam) const {
    std::vector<Point2d> part{evalPoint(fromParam)};
    // Copies the vertices strictly between the two parameters; the ends are evaluated. From 0.5 to
    // 2 the part holds the point at 0.5, vertex 1 and vertex 2, without repeating vertex 2.
    for (int k = static_cast<int>(std::floor(fromParam)) + 1; k < toParam && k < numFitPoints(); ++k)
        part.push_back(points_[k]);
    part.push_back(evalPoint(toParam));
    return std::make_unique<Polyline2d>(std::move(part));
}

double Polyline2d::closestParam(const Point2d& point) const {
    if (!point.isFinite() || points_.empty()) return kNaN;
    if (points_.size() == 1) return 0.0;
    double best = 0.0, bestDist = INFINITY;
    for (size_t k = 0; k + 1 < points_.size(); ++k) {
        const Vector2d d = points_[k + 1] - points_[k];
        const double lenSq = d.lengthSqrd();
        // The perpendicular foot as a fraction, held to the piece's ends; a zero-length piece uses
        // its start vertex.
        const double f = lenSq > 0.0 ? std::clamp((point - points_[k]).dotProduct(d) / lenSq, 0.0, 1.0) : 0.0;
        const double dist = (Lerp(points_[k], points_[k + 1], f) - point).lengthSqrd();
        // Squared distances order the same as distances and need no root. On a tie the earlier
        // piece wins.
        if (dist < bestDist) {
            bestDist = dist;
            best = k + f;
        }
    }
    return best;
}

}  // namespace ge
