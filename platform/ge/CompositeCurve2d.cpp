/*
 * Strings curves together into one curve whose parameter is shared out among the members by their
 * lengths. offsets() sums those lengths on first use and keeps them in offsets_, so the methods
 * here that replace, move or reverse the members must clear that cache. Evaluation, length and
 * cutting first ask memberOf for the member and its own parameter, then hand the work to that
 * member; toComposite leads back the other way. Closedness is first tried with cheap bounds on the
 * members before the full test of the base class is run.
 */
#include "platform/ge/CompositeCurve2d.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/ge/CurveLengthBounds.h"
#include "platform/ge/Matrix2d.h"
#include "platform/ge/detail/Numeric.h"

namespace ge {

namespace {
using detail::kNaN;

// Filtered in place: a glyph outline's list, reserved for its spans by the caller, is kept as it
// is rather than grown again element by element.
std::vector<CurvePtr> BoundedOnly(std::vector<CurvePtr> curves) {
    // The null test must come first, as the interval is read through the pointer. An unbounded
    // member would have no finite stretch to take on the composite's parameter.
    std::erase_if(curves, [](const CurvePtr& c) { return !c || !c->getInterval().isBounded(); });
    return curves;
}
}  // namespace

CompositeCurve2d::CompositeCurve2d(std::vector<CurvePtr> curves) : curves_(BoundedOnly(std::move(curves))) {}

CompositeCurve2d::CompositeCurve2d(const CompositeCurve2d& other) : Curve2d(other) {
    // Members are cloned, since each composite owns its own. The cached offsets are not copied;
    // they are summed again on first use.
    for (const CurvePtr& c : other.curves_) curves_.push_back(c->copyCurve());
}

CompositeCurve2d& CompositeCurve2d::operator=(const CompositeCurve2d& other) {
    if (this != &other) {
        // The copy is finished before curves_ is touched, so an exception while cloning leaves
        // this composite as it was.
        CompositeCurve2d copy(other);
        curves_ = std::move(copy.curves_);
        offsets_.clear();
    }
    return *this;
}

void CompositeCurve2d::setCurveList(std::vector<CurvePtr> curves) {
    curves_ = BoundedOnly(std::move(curves));
    offsets_.clear();
}

void CompositeCurve2d::getCurveList(std::vector<const Curve2d*>& curves) const {
    curves.clear();
    for (const CurvePtr& c : curves_) curves.push_back(c.get());
}

std::vector<CurvePtr> CompositeCurve2d::takeCurves() {
    // Without this the emptied composite would still report its old parameter interval.
    offsets_.clear();
    return std::move(curves_);
}

// Compares member by member in order, so the same path divided differently counts as unequal.
bool CompositeCurve2d::isEqualTo(const Entity2d& other, const Tol& tol) const {
    if (other.type() != EntityId::kCompositeCrv2d) return false;
    const auto& theirs = static_cast<const CompositeCurve2d&>(other).curves_;
    if (theirs.size() != curves_.size()) return false;
    for (size_t i = 0; i < curves_.size(); ++i)
        if (!curves_[i]->isEqualTo(*theirs[i], tol)) return false;
    return true;
}

bool CompositeCurve2d::transformBy(const Matrix2d& xform) {
    if (!xform.isFinite()) return false;
    // The transform is applied to clones, which replace the members only after the last one has
    // accepted it. The lengths may have changed by then, hence the cleared offsets.
    std::vector<CurvePtr> moved;
    for (const CurvePtr& c : curves_) {
        moved.push_back(c->copyCurve());
        if (!moved.back()->transformBy(xform)) return false;
    }
    curves_ = std::move(moved);
    offsets_.clear();
    return true;
}

const std::vector<double>& CompositeCurve2d::offsets() const {
    if (offsets_.empty()) {
        // Members of length 2 and 3 give {0, 2, 5}. An empty composite gives {0}, so back() is
        // valid and the interval is [0, 0].
        offsets_.push_back(0.0);
        for (const CurvePtr& c : curves_) {
            const double len = c->length();
            // A length that is not finite counts as zero; otherwise it would spoil the offsets of
            // every later member.
            offsets_.push_back(offsets_.back() + (std::isfinite(len) ? len : 0.0));
        }
    }
    return offsets_;
}

Interval CompositeCurve2d::getInterval() const { return Interval(0.0, offsets().back()); }

// The answer of Curve2d::isClosed, without the members' arc lengths (an integration each) when
// their defining points already show it: a closed outline of a glyph or a shape is decided from
// its control points alone.
bool CompositeCurve2d::isClosed(const Tol& tol) const {
    const Point2d start = startPoint(), end = endPoint();
    if (!start.isFinite() || !start.isEqualTo(end, tol)) return false;
    // Meeting ends are not enough, as a curve that stays within tolerance of its start meets them
    // too. A false from surelyLeaves only means undecided, so the full test then has the last
    // word.
    return surelyLeaves(start, tol) || Curve2d::isClosed(tol);
}

// Whether one of the points a quarter, a half and three quarters along is surely farther than the
// tolerance from the start. Each member's length lies between its chord and an upper bound, so
// each of those points lies on one of a few members; when all of them keep away from the start,
// so does the point.
bool CompositeCurve2d::surelyLeaves(const Point2d& start, const Tol& tol) const {
    // Slack for the rounding of the integrated lengths and of the evaluated points.
    constexpr double kRelativeSlack = 1e-6;
    constexpr double kAbsoluteSlack = 1e-9;
    struct Reach {
        double lowEnd = 0.0;   // the least the composite's length can be at the member's end
        double highEnd = 0.0;  // the most it can be
        double nearest = 0.0;  // the least distance of the member's points from the start
    };
    std::vector<Reach> members;
    members.reserve(curves_.size());
    Reach sum;
    for (const CurvePtr& member : curves_) {
        const std::optional<double> longest = LengthUpperBound(*member);
        const std::optional<double> nearest = DistanceLowerBound(*member, start);
        Point2d a, b;
        // Without both bounds and both end points of each member nothing can be proved.
        if (!longest || !nearest || !member->hasStartPoint(a) || !member->hasEndPoint(b)) return false;
        // No curve is shorter than its chord. The slack lowers this bound and raises the next one,
        // so rounding cannot push the true length outside them.
        sum.lowEnd += std::max(0.0, a.distanceTo(b) * (1.0 - kRelativeSlack) - kAbsoluteSlack);
        sum.highEnd += *longest * (1.0 + kRelativeSlack) + kAbsoluteSlack;
        // Unlike the two running sums, this belongs to the current member alone.
        sum.nearest = *nearest;
        members.push_back(sum);
    }
    if (!std::isfinite(sum.highEnd)) return false;
    const double away = tol.pointTolerance() * (1.0 + kRelativeSlack) + kAbsoluteSlack;
    for (double f : {0.5, 0.25, 0.75}) {
        // The total length lies between the two sums, so the point at fraction f lies between
        // these two lengths from the start.
        const double from = f * sum.lowEnd, to = f * sum.highEnd;
        bool surely = true;
        double lowStart = 0.0;
        for (const Reach& member : members) {
            // A member may hold the point if its earliest possible start is not past the range and
            // its latest possible end is not before it. For a unit square with tight bounds and f
            // = 0.5 the range is about 2, so only the second and third sides qualify; both stay 1
            // away from the starting corner, which settles it.
            const bool mayHold = lowStart <= to && member.highEnd >= from;
            if (mayHold && member.nearest <= away) {
                surely = false;
                break;
            }
            lowStart = member.lowEnd;
        }
        if (surely) return true;
    }
    return false;
}

bool CompositeCurve2d::hasStartPoint(Point2d& point) const {
    return !curves_.empty() && curves_.front()->hasStartPoint(point);
}

bool CompositeCurve2d::hasEndPoint(Point2d& point) const {
    return !curves_.empty() && curves_.back()->hasEndPoint(point);
}

int CompositeCurve2d::memberOf(double param, double& memberParam) const {
    const std::vector<double>& off = offsets();
    const int n = numCurves();
    // memberParam is left unset here, so callers must test the index before using it.
    if (n == 0 || std::isnan(param)) return -1;
    const double t = std::clamp(param, 0.0, off.back());
    // Picks the last member that begins at or before t, so a join belongs to the later member.
    // With offsets {0, 2, 5}, t = 2 gives member 1; t = 5 would give 2, which the clamp below
    // brings back to 1.
    int i = static_cast<int>(std::upper_bound(off.begin(), off.end(), t) - off.begin()) - 1;
    i = std::clamp(i, 0, n - 1);
    const Interval own = curves_[i]->getInterval();
    const double len = off[i + 1] - off[i];
    // With the same offsets, t = 3.5 lies (3.5 − 2) / 3 = 0.5 of the way through member 1's
    // interval. A member without length is represented by its lower bound.
    memberParam = len > 0.0 ? own.lowerBound() + (t - off[i]) / len * own.length() : own.lowerBound();
    memberParam = own.clamp(memberParam);
    return i;
}

// The inverse of the mapping in memberOf. A member whose interval has no extent maps to its
// beginning, which avoids a division by zero.
double CompositeCurve2d::toComposite(int member, double memberParam) const {
    const std::vector<double>& off = offsets();
    const Interval own = curves_[member]->getInterval();
    if (!(own.length() > 0.0)) return off[member];
    return off[member] + (memberParam - own.lowerBound()) / own.length() * (off[member + 1] - off[member]);
}

double CompositeCurve2d::scaleOf(int member) const {
    const std::vector<double>& off = offsets();
    const double len = off[member + 1] - off[member];
    return len > 0.0 ? curves_[member]->getInterval().length() / len : 0.0;
}

Point2d CompositeCurve2d::evalPoint(double param) const {
    double mp;
    const int i = memberOf(param, mp);
    return i < 0 ? Point2d{kNaN, kNaN} : curves_[i]->evalPoint(mp);
}

Vector2d CompositeCurve2d::evalDerivative(double param) const {
    double mp;
    const int i = memberOf(param, mp);
    // The chain rule: a member with interval [0, 1] and length 4 has its derivative scaled by 1/4.
    // A member without length yields a zero vector.
    return i < 0 ? Vector2d{0.0, 0.0} : curves_[i]->evalDerivative(mp) * scaleOf(i);
}

double CompositeCurve2d::length(double fromParam, double toParam, double tol) const {
    if (std::isnan(fromParam) || std::isnan(toParam)) return kNaN;
    double a, b;
    // The order of the two parameters does not matter; the result is a length without sign.
    int i = memberOf(std::min(fromParam, toParam), a);
    const int j = memberOf(std::max(fromParam, toParam), b);
    if (i < 0) return 0.0;
    if (i == j) return curves_[i]->length(a, b, tol);
    const std::vector<double>& off = offsets();
    double total = curves_[i]->length(a, curves_[i]->getInterval().upperBound(), tol);
    // Whole members in between come from the cached offsets; only the two partial ends are
    // measured anew.
    for (++i; i < j; ++i) total += off[i + 1] - off[i];
    return total + curves_[j]->length(curves_[j]->getInterval().lowerBound(), b, tol);
}

double CompositeCurve2d::paramAtLength(double datumParam, double len, bool posParamDir, double tol) const {
    if (!std::isfinite(datumParam) || !std::isfinite(len) || curves_.empty()) return kNaN;
    const std::vector<double>& off = offsets();
    const double from = length(0.0, datumParam, tol);
    // Running past either end stops at that end. With offsets {0, 2, 5}, starting 1 along and
    // going 2.5 forward gives 3.5, that is 1.5 into member 1.
    const double target = std::clamp(posParamDir ? from + len : from - len, 0.0, off.back());
    int i = static_cast<int>(std::upper_bound(off.begin(), off.end(), target) - off.begin()) - 1;
    i = std::clamp(i, 0, numCurves() - 1);
    // The member itself must find the parameter, because on a curve of uneven speed equal
    // parameter steps are not equal lengths.
    const double local = curves_[i]->paramAtLength(curves_[i]->getInterval().lowerBound(), target - off[i], true, tol);
    return toComposite(i, local);
}

void CompositeCurve2d::reverseParam() {
    std::reverse(curves_.begin(), curves_.end());
    // Reversing the order alone would leave each member running against the chain.
    for (CurvePtr& c : curves_) c->reverseParam();
    offsets_.clear();
}

BoundBlock2d CompositeCurve2d::orthoBoundBlock() const {
    BoundBlock2d box;
    for (const CurvePtr& c : curves_) box.extend(c->orthoBoundBlock());
    return box;
}

void CompositeCurve2d::appendPrimitives(detail::PrimitiveChainBuilder& builder, double fitTol) const {
    for (const CurvePtr& c : curves_) c->appendPrimitives(builder, fitTol);
}

// Expects fromParam not to exceed toParam. Members wholly inside the range are cloned, and those
// at its ends are cut.
std::unique_ptr<Curve2d> CompositeCurve2d::subCurve(double fromParam, double toParam) const {
    double a, b;
    const int i = memberOf(fromParam, a), j = memberOf(toParam, b);
    std::vector<CurvePtr> pieces;
    if (i < 0) return std::make_unique<CompositeCurve2d>();
    auto part = [&](int k, double lo, double hi) {
        const Interval own = curves_[k]->getInterval();
        if (lo <= own.lowerBound() && hi >= own.upperBound())
            pieces.push_back(curves_[k]->copyCurve());
        else if (hi > lo)
            pieces.push_back(curves_[k]->subCurve(lo, hi));
    };
    if (i == j) {
        part(i, a, b);
    } else {
        part(i, a, curves_[i]->getInterval().upperBound());
        for (int k = i + 1; k < j; ++k) pieces.push_back(curves_[k]->copyCurve());
        part(j, curves_[j]->getInterval().lowerBound(), b);
    }
    return std::make_unique<CompositeCurve2d>(std::move(pieces));
}

double CompositeCurve2d::closestParam(const Point2d& point) const {
    if (!point.isFinite() || curves_.empty()) return kNaN;
    double best = 0.0, bestDist = INFINITY;
    for (int i = 0; i < numCurves(); ++i) {
        double mp;
        const Point2d p = curves_[i]->closestPointTo(point, mp);
        const double dist = p.distanceTo(point);
        // The strict comparison keeps the earlier member on a tie and passes over a NaN distance.
        if (dist < bestDist) {
            bestDist = dist;
            best = toComposite(i, mp);
        }
    }
    return best;
}

}  // namespace ge
