/*
 * Stores and evaluates planar B-spline curves, rational or not, in one of two forms: a plain cubic
 * on the unit knots keeps its four points inside the object, and other curves own a heap Shape
 * with knots, points, weights and fit points. The flag span_ says which form is live. New
 * definitions pass through take(), which checks before it changes anything, and shaped() turns the
 * compact form into the full one when an edit needs it. Evaluation clamps the parameter, finds the
 * knot span and sums the basis functions; splitting works on homogeneous points.
 */
#include "platform/ge/NurbCurve2d.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "platform/ge/BSplineBasis.h"
#include "platform/ge/Matrix2d.h"
#include "platform/ge/detail/Numeric.h"
#include "platform/ge/detail/SlotArena.h"

namespace ge {

namespace {

using detail::kNaN;
// Sizes the stack buffers of the evaluation code; IsDefinition refuses higher degrees, which is
// what keeps those buffers from overflowing.
constexpr int kMaxDegree = 64;

// The degree + 1 basis functions that are non-zero on the span, at u, into values[0 .. degree].
// Only the knots from span − degree to span + degree + 1 take part, so the recursion works on
// that window alone.
void BasisFunctions(int span, double u, int degree, const std::vector<double>& knots, double* values) {
    // Needs span − degree ≥ 0 and span + degree + 1 inside the knots, which findSpan keeps for a
    // valid curve. For degree 3 and span 3 the window is knots 0 to 7.
    const auto window =
        std::span<const double>(knots).subspan(static_cast<size_t>(span - degree), static_cast<size_t>(2 * degree + 2));
    // Room for the whole window, 2·degree + 2 values, although the first degree + 1 are the
    // results that get copied out.
    double n[2 * kMaxDegree + 2];
    BSplineBasisOnSpan(degree + 1, degree, u, window, std::span<double>(n, window.size()));
    std::copy(n, n + degree + 1, values);
}

// Whether the curve is one cubic span over the knots 0, 0, 0, 0, 1, 1, 1, 1 (a Bezier segment, as
// glyph outlines arrive by the hundred thousand).
bool IsUnitCubicSpan(int degree, std::size_t points, bool rational, const std::vector<double>& knots) {
    // The comparison is exact: knots that are merely close take the general path.
    static constexpr double kUnitCubicKnots[] = {0, 0, 0, 0, 1, 1, 1, 1};
    return degree == 3 && points == 4 && !rational && knots.size() == 8 &&
           std::equal(knots.begin(), knots.end(), kUnitCubicKnots);
}

// evalPoint of such a span: the same products and sums, in the same order, as BasisFunctions and
// the weighted sum make of those knots (every knot difference is 0 or 1, so each alpha is u and
// each beta 1 − u, and a skipped term adds nothing), without the general recursion's bookkeeping.
// The points come out bit for bit as the general path gives them.
Point2d EvalUnitCubicSpan(double u, const Point2d* p) {
    const double a = u, b = 1.0 - u;
    const double n2 = b, n3 = a;
    // Raises the degree step by step, from linear to quadratic to cubic. At u = 0.5 the q values
    // are 0.25, 0.5, 0.25 and the basis is 0.125, 0.375, 0.375, 0.125.
    const double q1 = b * n2, q2 = a * n2 + b * n3, q3 = a * n3;
    const double basis[4] = {b * q1, a * q1 + b * q2, a * q2 + b * q3, a * q3};
    double x = 0.0, y = 0.0, w = 0.0;
    for (int j = 0; j < 4; ++j) {
        x += basis[j] * p[j].x;
        y += basis[j] * p[j].y;
        w += basis[j];
    }
    // The sum w is 1 up to rounding; the division stays because dropping it could change the last
    // bits against the general path.
    return {x / w, y / w};
}

// First derivatives of the same basis functions, from those of one degree lower.
void BasisDerivatives(int span, double u, int degree, const std::vector<double>& knots, double* derivs) {
    double lower[kMaxDegree + 1];
    BasisFunctions(span, u, degree - 1, knots, lower);
    // Function j is fed by lower[j − 1] and lower[j]. The first and last have one neighbour that
    // vanishes on this span and is not in the array, hence the two index tests. On the unit cubic
    // at u = 0, lower is 1, 0, 0 and the result is −3, 3, 0, 0.
    for (int j = 0; j <= degree; ++j) {
        const int i = span - degree + j;
        double d = 0.0;
        if (j >= 1) {
            const double denom = knots[i + degree] - knots[i];
            // Repeated knots make the denominator zero; such a term counts as zero by convention.
            if (denom != 0.0) d += lower[j - 1] / denom;
        }
        if (j < degree) {
            const double denom = knots[i + degree + 1] - knots[i + 1];
            if (denom != 0.0) d -= lower[j] / denom;
        }
        derivs[j] = degree * d;
    }
}

// The knots every span has; shared by the spans that turn into full curves (fit points or
// weights given later).
const std::shared_ptr<const KnotVector>& UnitCubicKnots() {
    // The pointer is allocated once and not freed, so curves destroyed during program exit can
    // still use the knots.
    static const auto* knots = new std::shared_ptr<const KnotVector>(
        std::make_shared<const KnotVector>(std::vector<double>{0, 0, 0, 0, 1, 1, 1, 1}));
    return *knots;
}

// The tolerance has to match too: a compact span reports the shared vector from knots(), so a
// different tolerance would be lost.
bool AreUnitCubicKnots(const KnotVector& knots) {
    const KnotVector& unit = *UnitCubicKnots();
    return knots.tolerance() == unit.tolerance() && knots.values() == unit.values();
}

constexpr bool kCurvesInSlabs = detail::kSlabsAvailable;
static_assert(sizeof(NurbCurve2d) <= 80, "a span keeps to 80 bytes: imports hold them by the million");

// Never destroyed: curves may outlive every other static object.
detail::SlotArena& CurveSlots() {
    static detail::SlotArena& arena = *new detail::SlotArena(sizeof(NurbCurve2d));
    return arena;
}

}  // namespace

void* NurbCurve2d::operator new(std::size_t bytes) {
    // Slots have exactly the size of this class, so a larger derived object goes to the global
    // heap, as everything does when slabs are unavailable.
    if (!kCurvesInSlabs || bytes != sizeof(NurbCurve2d)) return ::operator new(bytes);
    return CurveSlots().Take();
}

void NurbCurve2d::operator delete(void* curve, std::size_t bytes) noexcept {
    // Must make the same choice as operator new, or memory would go back to an allocator it did
    // not come from.
    if (!kCurvesInSlabs || bytes != sizeof(NurbCurve2d)) return ::operator delete(curve, bytes);
    CurveSlots().Give(curve);
}

// The copy owns a Shape of its own, but the knot vector inside stays shared; that works because it
// is const and edits replace the pointer.
NurbCurve2d::NurbCurve2d(const NurbCurve2d& other)
    : Curve2d(other), degree_(other.degree_), periodic_(other.periodic_), valid_(other.valid_), span_(other.span_) {
    if (span_)
        std::copy(other.held_.points, other.held_.points + 4, held_.points);
    else
        held_.shape = other.held_.shape ? new Shape(*other.held_.shape) : nullptr;
}

// Assignment begins by dropping what this object holds, so it relies on the default member
// initializers for an empty state.
NurbCurve2d::NurbCurve2d(NurbCurve2d&& other) noexcept : Curve2d(other) { *this = std::move(other); }

NurbCurve2d& NurbCurve2d::operator=(const NurbCurve2d& other) {
    // The copy is finished before anything here changes, so a failed allocation leaves this curve
    // intact.
    if (this != &other) *this = NurbCurve2d(other);
    return *this;
}

NurbCurve2d& NurbCurve2d::operator=(NurbCurve2d&& other) noexcept {
    if (this == &other) return *this;
    // Has to run while span_ still describes the old contents; once the flag is overwritten, a
    // Shape could leak or point data be deleted as a pointer.
    dropShape();
    // A span's points are copied; a shape changes hands, and `other` is left without a curve.
    degree_ = other.degree_;
    periodic_ = other.periodic_;
    valid_ = other.valid_;
    span_ = other.span_;
    if (span_) {
        std::copy(other.held_.points, other.held_.points + 4, held_.points);
    } else {
        held_.shape = other.held_.shape;
        other.held_.shape = nullptr;
        // With its shape gone, the source must also stop being valid, so that evaluation and
        // getInterval turn back before reading missing knots.
        other.valid_ = false;
    }
    return *this;
}

NurbCurve2d::~NurbCurve2d() { dropShape(); }

// Leaves the full form with a null shape. The degree and valid_ stay as they were, so a caller
// that keeps the object has to set them.
void NurbCurve2d::dropShape() noexcept {
    if (!span_) delete held_.shape;
    span_ = false;
    held_.shape = nullptr;
}

// Gives write access to the full form, converting a compact span or creating an empty Shape first.
// The curve keeps its geometry, but any view of the compact points is stale afterwards.
NurbCurve2d::Shape& NurbCurve2d::shaped() {
    if (span_) {
        // Built under a unique_ptr, so if copying the points throws, the span is still whole and
        // the new Shape is freed. The points are read before held_.shape is written.
        auto shape = std::make_unique<Shape>();
        shape->knots = UnitCubicKnots();
        shape->points.assign(held_.points, held_.points + 4);
        span_ = false;
        held_.shape = shape.release();
    } else if (!held_.shape) {
        held_.shape = new Shape;
    }
    return *held_.shape;
}

// The result of set is dropped: a refused definition leaves the members at their defaults.
NurbCurve2d::NurbCurve2d(int degree, const KnotVector& knots, std::vector<Point2d> controlPoints, bool isPeriodic) {
    set(degree, knots, std::move(controlPoints), {}, isPeriodic);
}

NurbCurve2d::NurbCurve2d(int degree, const KnotVector& knots, std::vector<Point2d> controlPoints,
                         std::vector<double> weights, bool isPeriodic) {
    set(degree, knots, std::move(controlPoints), std::move(weights), isPeriodic);
}

NurbCurve2d::NurbCurve2d(int degree, std::shared_ptr<const KnotVector> knots, std::vector<Point2d> controlPoints) {
    set(degree, std::move(knots), std::move(controlPoints));
}

NurbCurve2d::NurbCurve2d(int degree, std::shared_ptr<const KnotVector> knots, std::span<const Point2d> controlPoints) {
    // Goes straight to take(), so a compact span can be made from borrowed points without a vector
    // in between.
    take(degree, std::move(knots), controlPoints, {}, false);
}

const KnotVector& NurbCurve2d::knots() const {
    // A curve without a shape still has to return a reference, so it gets one lasting empty
    // vector.
    static const KnotVector kNoKnots;
    if (span_) return *UnitCubicKnots();
    return held_.shape && held_.shape->knots ? *held_.shape->knots : kNoKnots;
}

bool NurbCurve2d::set(int degree, const KnotVector& knots, std::vector<Point2d> controlPoints,
                      std::vector<double> weights, bool isPeriodic) {
    // Checked here so that a bad definition does not cost a heap copy of the knots; take() checks
    // again on the shared copy.
    if (!IsDefinition(degree, knots, controlPoints, weights)) return false;
    return set(degree, std::make_shared<const KnotVector>(knots), std::move(controlPoints), std::move(weights),
               isPeriodic);
}

bool NurbCurve2d::set(int degree, std::shared_ptr<const KnotVector> knots, std::vector<Point2d> controlPoints,
                      std::vector<double> weights, bool isPeriodic) {
    return take(degree, std::move(knots), controlPoints, std::move(weights), isPeriodic);
}

// The common end of the set overloads. A refusal returns before any member changes, so the
// previous curve survives a failed call.
bool NurbCurve2d::take(int degree, std::shared_ptr<const KnotVector> knots, std::span<const Point2d> controlPoints,
                       std::vector<double> weights, bool isPeriodic) {
    if (!knots || !IsDefinition(degree, *knots, controlPoints, weights)) return false;
    // Explicit weights lead to the full form even if each is 1, because the compact form has no
    // place for them.
    if (degree == 3 && controlPoints.size() == 4 && weights.empty() && AreUnitCubicKnots(*knots)) {
        // The incoming view may refer to this curve's own points, which dropShape can overwrite,
        // so they are copied out first.
        Point2d points[4];
        std::copy(controlPoints.begin(), controlPoints.end(), points);
        dropShape();
        span_ = true;
        std::copy(points, points + 4, held_.points);
    } else {
        // Copied before shaped() for the same reason: the view may lead into storage that is about
        // to be replaced.
        std::vector<Point2d> points(controlPoints.begin(), controlPoints.end());
        Shape& shape = shaped();
        shape.knots = std::move(knots);
        shape.points = std::move(points);
        shape.weights = std::move(weights);
        // An existing Shape is reused, and its fit points belong to the former curve.
        shape.fitPoints.clear();
    }
    degree_ = static_cast<std::int16_t>(degree);
    periodic_ = isPeriodic;
    valid_ = true;
    return true;
}

// Decides whether the data can be evaluated without further checks. A curve with n points needs n
// + degree + 1 knots: four points of degree 3 need eight.
bool NurbCurve2d::IsDefinition(int degree, const KnotVector& knots, std::span<const Point2d> controlPoints,
                               const std::vector<double>& weights) {
    const int n = static_cast<int>(controlPoints.size());
    if (degree < 1 || degree > kMaxDegree || n < degree + 1 || knots.length() != n + degree + 1 || !knots.isValid())
        return false;
    // The usable range runs from knots[degree] to knots[n]; if it were empty, findSpan would have
    // no non-empty span to return.
    if (!(knots[degree] < knots[n])) return false;
    if (!weights.empty() && static_cast<int>(weights.size()) != n) return false;
    // Positive weights keep the weighted sum above zero, and evaluation divides by that sum. The
    // negated test also refuses NaN.
    for (double w : weights)
        if (!(w > 0.0) || !std::isfinite(w)) return false;
    for (const Point2d& p : controlPoints)
        if (!p.isFinite()) return false;
    return true;
}

double NurbCurve2d::knotAt(int index) const { return index >= 0 && index < numKnots() ? knots()[index] : kNaN; }

Point2d NurbCurve2d::controlPointAt(int index) const {
    return index >= 0 && index < numControlPoints() ? controlPoints()[index] : Point2d{kNaN, kNaN};
}

bool NurbCurve2d::setControlPointAt(int index, const Point2d& point) {
    if (index < 0 || index >= numControlPoints() || !point.isFinite()) return false;
    controlPoints()[index] = point;
    return true;
}

double NurbCurve2d::weightAt(int index) const {
    if (index < 0 || index >= numControlPoints()) return kNaN;
    const Shape* shape = heldShape();
    // A curve without stored weights is not rational, so each of its points counts with weight 1.
    return !shape || shape->weights.empty() ? 1.0 : shape->weights[index];
}

bool NurbCurve2d::setWeightAt(int index, double weight) {
    if (index < 0 || index >= numControlPoints() || !(weight > 0.0) || !std::isfinite(weight)) return false;
    const std::size_t count = controlPoints().size();
    // Weights live in the full form alone, so even setting the value 1 converts a compact span.
    std::vector<double>& weights = shaped().weights;
    // The first weight given fills in 1 for the other points, which leaves their influence
    // unchanged.
    if (weights.empty()) weights.assign(count, 1.0);
    weights[index] = weight;
    return true;
}

void NurbCurve2d::getDefinitionData(int& degree, bool& rational, bool& periodic, KnotVector& knots,
                                    std::vector<Point2d>& controlPoints, std::vector<double>& weights) const {
    degree = degree_;
    rational = isRational();
    periodic = periodic_;
    // The parameters hide the members of the same name, hence the explicit this.
    knots = this->knots();
    const std::span<const Point2d> points = this->controlPoints();
    controlPoints.assign(points.begin(), points.end());
    weights = heldShape() ? held_.shape->weights : std::vector<double>();
}

bool NurbCurve2d::getFitPointAt(int index, Point2d& point) const {
    if (index < 0 || index >= numFitPoints()) return false;
    // A positive fit point count implies the full form, so the range test above also protects this
    // access.
    point = held_.shape->fitPoints[index];
    return true;
}

// An index equal to the count appends, so the points can be given in the order 0, 1, 2 and so on;
// a larger index would leave a gap and is refused. Fit points are stored beside the curve:
// evalPoint reads control points alone.
bool NurbCurve2d::setFitPointAt(int index, const Point2d& point) {
    if (index < 0 || index > numFitPoints() || !point.isFinite()) return false;
    std::vector<Point2d>& fitPoints = shaped().fitPoints;
    if (index == static_cast<int>(fitPoints.size()))
        fitPoints.push_back(point);
    else
        fitPoints[index] = point;
    return true;
}

// Reads both curves through the accessors, so a compact span equals a full curve with the same
// data. Missing weights compare as 1. The periodic flag and the fit points play no part.
bool NurbCurve2d::isEqualTo(const Entity2d& other, const Tol& tol) const {
    if (other.type() != EntityId::kNurbCurve2d) return false;
    const NurbCurve2d& curve = static_cast<const NurbCurve2d&>(other);
    if (curve.degree_ != degree_ || curve.valid_ != valid_ || curve.numControlPoints() != numControlPoints() ||
        curve.numKnots() != numKnots())
        return false;
    const KnotVector &knots = this->knots(), &otherKnots = curve.knots();
    for (int i = 0; i < numKnots(); ++i)
        if (std::fabs(knots[i] - otherKnots[i]) > std::fabs(knots.tolerance())) return false;
    const std::span<const Point2d> points = controlPoints(), otherPoints = curve.controlPoints();
    for (int i = 0; i < numControlPoints(); ++i)
        if (!points[i].isEqualTo(otherPoints[i], tol) ||
            std::fabs(weightAt(i) - curve.weightAt(i)) > tol.vectorTolerance())
            return false;
    return true;
}

bool NurbCurve2d::transformBy(const Matrix2d& xform) {
    if (!xform.isFinite()) return false;
    // Splines are affine invariant: moving the control points moves the curve.
    for (Point2d& p : controlPoints()) p = xform.transformPoint(p);
    if (numFitPoints() > 0)
        for (Point2d& p : held_.shape->fitPoints) p = xform.transformPoint(p);
    return true;
}

Interval NurbCurve2d::getInterval() const {
    if (!valid_) return Interval(0.0, 0.0);
    if (span_) return Interval(0.0, 1.0);
    const KnotVector& knots = this->knots();
    // The outer knots just support the end functions. With degree 3, five points and knots 0 0 0 0
    // 0.5 1 1 1 1, the range is from knots[3] = 0 to knots[5] = 1.
    return Interval(knots[degree_], knots[numControlPoints()]);
}

bool NurbCurve2d::hasStartPoint(Point2d& point) const {
    if (!valid_) return false;
    // Evaluated instead of taken from the first control point, since the curve need not start
    // there unless its end knots are repeated.
    point = span_ ? EvalUnitCubicSpan(0.0, held_.points) : evalPoint(getInterval().lowerBound());
    return true;
}

bool NurbCurve2d::hasEndPoint(Point2d& point) const {
    if (!valid_) return false;
    point = span_ ? EvalUnitCubicSpan(1.0, held_.points) : evalPoint(getInterval().upperBound());
    return true;
}

// Returns the index i with k[i] ≤ u < k[i + 1], except at the upper end, and keeps it between
// degree and n − 1, as the basis functions need.
int NurbCurve2d::findSpan(double u) const {
    const int n = numControlPoints();
    const std::vector<double>& k = knots().values();
    if (u >= k[n]) {
        // The end of the range belongs to the last span that is not empty.
        int span = n - 1;
        while (span > degree_ && k[span] >= k[span + 1]) --span;
        return span;
    }
    if (u <= k[degree_]) {
        // Steps over repeated knots at the start, so that the chosen span has a positive width.
        int span = degree_;
        while (span < n - 1 && k[span + 1] <= k[degree_]) ++span;
        return span;
    }
    // Here u lies strictly inside the range, so a larger knot exists by k[n]. With knots 0 0 0 0
    // 0.5 1 1 1 1 and u = 0.5 the first larger one is at index 5, which gives span 4: an inner
    // knot belongs to the span on its right.
    const auto it = std::upper_bound(k.begin() + degree_, k.begin() + n + 1, u);
    return static_cast<int>(it - k.begin()) - 1;
}

Point2d NurbCurve2d::evalPoint(double param) const {
    // NaN passes through clamping and comparisons without being caught, so it is answered before
    // the span search.
    if (!valid_ || std::isnan(param)) return {kNaN, kNaN};
    // A span clamps to its interval [0, 1] as Interval::clamp does, without making the interval.
    if (span_) return EvalUnitCubicSpan(param < 0.0 ? 0.0 : param > 1.0 ? 1.0 : param, held_.points);
    const double u = getInterval().clamp(param);
    const std::span<const Point2d> points = controlPoints();
    // A full Shape can hold the same unit cubic, for instance after fit points were added, and
    // gets the short route as well.
    if (IsUnitCubicSpan(degree_, points.size(), isRational(), knots().values()))
        return EvalUnitCubicSpan(u, points.data());
    const int span = findSpan(u);
    double basis[kMaxDegree + 1];
    BasisFunctions(span, u, degree_, knots().values(), basis);
    double x = 0.0, y = 0.0, w = 0.0;
    for (int j = 0; j <= degree_; ++j) {
        // Basis function j belongs to control point span − degree + j; the other points have no
        // influence at u.
        const int i = span - degree_ + j;
        const double wi = weightAt(i) * basis[j];
        x += wi * points[i].x;
        y += wi * points[i].y;
        w += wi;
    }
    return {x / w, y / w};
}

Vector2d NurbCurve2d::evalDerivative(double param) const {
    if (!valid_ || std::isnan(param)) return {0.0, 0.0};
    // A parameter outside the interval gives the derivative at the nearer end, in line with
    // evalPoint.
    const double u = getInterval().clamp(param);
    const int span = findSpan(u);
    double basis[kMaxDegree + 1], derivs[kMaxDegree + 1];
    const std::vector<double>& knots = this->knots().values();
    BasisFunctions(span, u, degree_, knots, basis);
    BasisDerivatives(span, u, degree_, knots, derivs);
    const std::span<const Point2d> points = controlPoints();
    // The sums x, y, w form the homogeneous point and dx, dy, dw its derivative. With equal
    // weights dw is zero up to rounding, and the result reduces to dx / w and dy / w.
    double x = 0.0, y = 0.0, w = 0.0, dx = 0.0, dy = 0.0, dw = 0.0;
    for (int j = 0; j <= degree_; ++j) {
        const int i = span - degree_ + j;
        const double wi = weightAt(i);
        x += basis[j] * wi * points[i].x;
        y += basis[j] * wi * points[i].y;
        w += basis[j] * wi;
        dx += derivs[j] * wi * points[i].x;
        dy += derivs[j] * wi * points[i].y;
        dw += derivs[j] * wi;
    }
    // Quotient rule on the homogeneous form.
    return {(dx - dw * x / w) / w, (dy - dw * y / w) / w};
}

void NurbCurve2d::reverseParam() {
    if (!valid_) return;
    const std::span<Point2d> points = controlPoints();
    std::reverse(points.begin(), points.end());
    // A span's knots read the same reversed: 1 − k of 0 0 0 0 1 1 1 1, backwards.
    if (span_) return;
    // Weights turn round together with the points, so each point keeps its own weight.
    std::reverse(held_.shape->weights.begin(), held_.shape->weights.end());
    std::reverse(held_.shape->fitPoints.begin(), held_.shape->fitPoints.end());
    // Other curves may share these knots, so a copy is reversed and put in their place.
    auto reversed = std::make_shared<KnotVector>(*held_.shape->knots);
    reversed->reverse();
    held_.shape->knots = std::move(reversed);
}

std::vector<double> NurbCurve2d::breakParams() const {
    if (!valid_) return {};
    return knots().distinctKnots();
}

// Multiplies each point by its weight: (3,4) with weight 2 becomes (6,8,2). In this form a
// rational curve can be split by plain linear blending.
std::vector<NurbCurve2d::Homogeneous> NurbCurve2d::homogeneousPoints() const {
    std::vector<Homogeneous> points;
    for (int i = 0; i < numControlPoints(); ++i) {
        const double w = weightAt(i);
        const Point2d& p = controlPoints()[i];
        points.push_back({p.x * w, p.y * w, w});
    }
    return points;
}

// Divides the weights back out, which needs h.w to be non-zero. For a non-rational curve they are
// dropped and not stored as ones. If set() refuses the data, the returned curve is not valid,
// which subCurve checks.
NurbCurve2d NurbCurve2d::fromHomogeneous(int degree, std::vector<double> knots, const std::vector<Homogeneous>& points,
                                         bool rational) {
    std::vector<Point2d> controlPoints;
    std::vector<double> weights;
    for (const Homogeneous& h : points) {
        controlPoints.push_back({h.x / h.w, h.y / h.w});
        if (rational) weights.push_back(h.w);
    }
    NurbCurve2d curve;
    curve.set(degree, KnotVector(std::move(knots)), std::move(controlPoints), std::move(weights));
    return curve;
}

// Cuts the curve at u into two curves that keep the original parameters. On the unit cubic at 0.5,
// three insertions give 11 knots and 7 points; the left part takes points 0 to 3 and the right
// part 3 to 6, each with eight knots.
void NurbCurve2d::splitAt(double u, NurbCurve2d& before, NurbCurve2d& after) const {
    std::vector<double> knots = this->knots().values();
    std::vector<Homogeneous> points = homogeneousPoints();
    const int p = degree_;
    // Knots equal to u already count towards the degree, so fewer insertions are needed. The
    // comparison is exact.
    const int existing = static_cast<int>(std::count(knots.begin(), knots.end(), u));
    // Insert u until the curve passes through a control point there (Boehm's insertion).
    for (int pass = existing; pass < p; ++pass) {
        const int n = static_cast<int>(points.size());
        // The last knot not above u. For the unit cubic at 0.5 the first pass has k = 3, so points
        // 1 to 3 are blended, point 0 stays and the old point 3 moves to index 4.
        const int k = static_cast<int>(std::upper_bound(knots.begin(), knots.end(), u) - knots.begin()) - 1;
        std::vector<Homogeneous> next(n + 1);
        for (int i = 0; i <= k - p; ++i) next[i] = points[i];
        for (int i = k - p + 1; i <= k; ++i) {
            const double denom = knots[i + p] - knots[i];
            const double a = denom != 0.0 ? (u - knots[i]) / denom : 0.0;
            next[i] = {a * points[i].x + (1 - a) * points[i - 1].x, a * points[i].y + (1 - a) * points[i - 1].y,
                       a * points[i].w + (1 - a) * points[i - 1].w};
        }
        for (int i = k + 1; i <= n; ++i) next[i] = points[i - 1];
        // Inserted after the blending, which needs the old knots; position k + 1 keeps them
        // sorted.
        knots.insert(knots.begin() + k + 1, u);
        points = std::move(next);
    }
    // The index of the first knot equal to u is also the number of control points on the left.
    const int first = static_cast<int>(std::lower_bound(knots.begin(), knots.end(), u) - knots.begin());
    // Exceeds the degree where u was already repeated degree + 1 times. The two sides then share
    // no control point, and the right one starts a point later.
    const int multiplicity = std::max(existing, p);
    std::vector<double> leftKnots(knots.begin(), knots.begin() + first + p);
    // The insertions leave degree copies of u, but an end needs degree + 1, so each side gets one
    // more.
    leftKnots.push_back(u);
    std::vector<Homogeneous> leftPoints(points.begin(), points.begin() + first);
    std::vector<double> rightKnots{u};
    rightKnots.insert(rightKnots.end(), knots.begin() + first + multiplicity - p, knots.end());
    std::vector<Homogeneous> rightPoints(points.begin() + first + multiplicity - p - 1, points.end());
    before = fromHomogeneous(p, std::move(leftKnots), leftPoints, isRational());
    after = fromHomogeneous(p, std::move(rightKnots), rightPoints, isRational());
}

// Cuts the front off first, then the back. From 0.25 to 0.75 on the unit cubic, the first cut
// leaves 0.25 to 1 and the second 0.25 to 0.75; knots are not rescaled, so toParam keeps its
// meaning in between.
std::unique_ptr<Curve2d> NurbCurve2d::subCurve(double fromParam, double toParam) const {
    const Interval interval = getInterval();
    NurbCurve2d current = *this, before, after;
    // Fit points describe the whole curve and would not match a piece of it. The count is tested
    // first because a compact span has no Shape to reach into.
    if (current.numFitPoints() > 0) current.held_.shape->fitPoints.clear();
    current.periodic_ = false;
    // A bound at or beyond the end of the interval needs no cut, so the full range returns a copy
    // without fit points.
    if (fromParam > interval.lowerBound()) {
        current.splitAt(fromParam, before, after);
        current = after;
    }
    // A first cut that was refused leaves no usable curve to cut again; it is then returned as an
    // invalid curve, not as null.
    if (toParam < interval.upperBound() && current.valid_) {
        current.splitAt(toParam, before, after);
        current = before;
    }
    return std::make_unique<NurbCurve2d>(current);
}

}  // namespace ge
