/*
 * Strings space curves together into one curve, measured by the summed lengths of its members. No
 * offsets are cached: evalPoint and length ask the members for their lengths on each call, so
 * changing the members leaves nothing to refresh. The constructor drops null entries, which lets
 * the other methods use the members without testing them.
 */
#include "platform/ge/CompositeCurve3d.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ge {

CompositeCurve3d::CompositeCurve3d(std::vector<Curve3dPtr> curves) {
    for (Curve3dPtr& c : curves)
        if (c) curves_.push_back(std::move(c));
}

CompositeCurve3d::CompositeCurve3d(const CompositeCurve3d& other) : Curve3d(other) {
    for (const Curve3dPtr& c : other.curves_) curves_.push_back(c->copyCurve());
}

CompositeCurve3d& CompositeCurve3d::operator=(const CompositeCurve3d& other) {
    // Clones into a temporary and takes over its members, so the old ones are released only once
    // the cloning has succeeded.
    if (this != &other) curves_ = CompositeCurve3d(other).takeCurves();
    return *this;
}

void CompositeCurve3d::getCurveList(std::vector<const Curve3d*>& curves) const {
    curves.clear();
    for (const Curve3dPtr& c : curves_) curves.push_back(c.get());
}

bool CompositeCurve3d::isEqualTo(const Entity3d& other, const Tol& tol) const {
    if (other.type() != EntityId::kCompositeCrv3d) return false;
    const auto& theirs = static_cast<const CompositeCurve3d&>(other).curves_;
    if (theirs.size() != curves_.size()) return false;
    for (size_t i = 0; i < curves_.size(); ++i)
        if (!curves_[i]->isEqualTo(*theirs[i], tol)) return false;
    return true;
}

bool CompositeCurve3d::translateBy(const Vector3d& offset) {
    // Checked before the first member moves, so a refused offset shifts none of them.
    if (!offset.isFinite()) return false;
    for (Curve3dPtr& c : curves_) c->translateBy(offset);
    return true;
}

bool CompositeCurve3d::hasStartPoint(Point3d& point) const {
    return !curves_.empty() && curves_.front()->hasStartPoint(point);
}

bool CompositeCurve3d::hasEndPoint(Point3d& point) const {
    return !curves_.empty() && curves_.back()->hasEndPoint(point);
}

Point3d CompositeCurve3d::evalPoint(double param) const {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    if (curves_.empty() || std::isnan(param)) return {nan, nan, nan};
    // Holds the length still to go as the loop passes members; a negative parameter counts as the
    // start.
    double remaining = std::max(param, 0.0);
    for (size_t i = 0; i < curves_.size(); ++i) {
        const double len = curves_[i]->length();
        const Interval own = curves_[i]->getInterval();
        // The last member takes whatever is left, so a parameter past the end gives the end of the
        // chain. A join belongs to the earlier member.
        if (remaining <= len || i + 1 == curves_.size()) {
            // With lengths 2 and 3, parameter 3.5 leaves 1.5 for the second member, so f is 0.5. A
            // member without length is evaluated at its lower bound.
            const double f = len > 0.0 ? std::min(remaining / len, 1.0) : 0.0;
            return curves_[i]->evalPoint(own.lowerBound() + f * own.length());
        }
        remaining -= len;
    }
    return {nan, nan, nan};
}

double CompositeCurve3d::length() const {
    double total = 0.0;
    for (const Curve3dPtr& c : curves_) total += c->length();
    return total;
}

Point3d CompositeCurve3d::closestPointTo(const Point3d& point, const Tol& tol) const {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Stays NaN when there are no members or no distance compares as smaller.
    Point3d best{nan, nan, nan};
    double bestDist = INFINITY;
    for (const Curve3dPtr& c : curves_) {
        const Point3d p = c->closestPointTo(point, tol);
        const double dist = p.distanceTo(point);
        if (dist < bestDist) {
            best = p;
            bestDist = dist;
        }
    }
    return best;
}

void CompositeCurve3d::reverseParam() {
    std::reverse(curves_.begin(), curves_.end());
    // Order and direction must both turn, or neighbouring members would no longer meet end to
    // start.
    for (Curve3dPtr& c : curves_) c->reverseParam();
}

BoundBlock3d CompositeCurve3d::orthoBoundBlock() const {
    BoundBlock3d box;
    for (const Curve3dPtr& c : curves_) box.extend(c->orthoBoundBlock());
    return box;
}

std::unique_ptr<Curve3d> CompositeCurve3d::project(const Plane& plane, const Vector3d& direction,
                                                   const Tol& tol) const {
    std::vector<Curve3dPtr> moved;
    for (const Curve3dPtr& c : curves_) {
        moved.push_back(c->project(plane, direction, tol));
        // One member that cannot be projected, such as an arc tilted against the plane, makes the
        // whole result null; a chain with gaps is never returned.
        if (!moved.back()) return nullptr;
    }
    return std::make_unique<CompositeCurve3d>(std::move(moved));
}

}  // namespace ge
