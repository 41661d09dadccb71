#pragma once
// The NURBS curve: a degree, a knot vector, control points and, for a rational curve, one
// positive weight per control point. Its parameter is the knot parameter over
// [knot[degree], knot[number of control points]]. A curve may also carry fit points, the
// points it was drawn through; they are kept with it but do not shape it. Copies share the knot
// vector, which no curve changes in place.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/ge/Curve2d.h"
#include "platform/ge/KnotVector.h"

namespace ge {

class NurbCurve2d : public Curve2d {
public:
    NurbCurve2d() = default;  // no curve yet: isValid() is false
    NurbCurve2d(const NurbCurve2d& other);
    NurbCurve2d(NurbCurve2d&& other) noexcept;
    NurbCurve2d& operator=(const NurbCurve2d& other);
    NurbCurve2d& operator=(NurbCurve2d&& other) noexcept;
    ~NurbCurve2d() override;
    NurbCurve2d(int degree, const KnotVector& knots, std::vector<Point2d> controlPoints, bool isPeriodic = false);
    NurbCurve2d(int degree, const KnotVector& knots, std::vector<Point2d> controlPoints, std::vector<double> weights,
                bool isPeriodic = false);
    // With a knot vector that other curves share: readers that make curves by the thousand over
    // one knot vector (the spans of glyph outlines) keep one copy of it.
    NurbCurve2d(int degree, std::shared_ptr<const KnotVector> knots, std::vector<Point2d> controlPoints);
    // The same from points the caller keeps (a cubic span's four points take no allocation).
    NurbCurve2d(int degree, std::shared_ptr<const KnotVector> knots, std::span<const Point2d> controlPoints);

    // False, and the curve unchanged, for a definition that describes no curve: degree below 1,
    // fewer than degree + 1 control points, a knot count other than control points + degree + 1,
    // decreasing or non-finite knots, an empty parameter range, a weight count other than 0 or
    // the control point count, a weight that is not positive, a non-finite control point.
    // Curves made one by one come from slabs of their own (detail/SlotArena.h).
    static void* operator new(std::size_t bytes);
    static void operator delete(void* curve, std::size_t bytes) noexcept;

    bool set(int degree, const KnotVector& knots, std::vector<Point2d> controlPoints, std::vector<double> weights = {},
             bool isPeriodic = false);
    // The same with a shared knot vector (false for a null one).
    bool set(int degree, std::shared_ptr<const KnotVector> knots, std::vector<Point2d> controlPoints,
             std::vector<double> weights = {}, bool isPeriodic = false);
    bool isValid() const { return valid_; }

    int degree() const { return degree_; }
    bool isRational() const { return numWeights() > 0; }
    // The flag as given; the curve is evaluated from its knots and control points as they are.
    bool isPeriodic() const { return periodic_; }
    const KnotVector& knots() const;
    int numKnots() const { return knots().length(); }
    double knotAt(int index) const;
    int numControlPoints() const { return static_cast<int>(controlPoints().size()); }
    Point2d controlPointAt(int index) const;
    bool setControlPointAt(int index, const Point2d& point);
    // 0 for a non-rational curve.
    int numWeights() const { return heldShape() ? static_cast<int>(held_.shape->weights.size()) : 0; }
    double weightAt(int index) const;
    bool setWeightAt(int index, double weight);
    void getDefinitionData(int& degree, bool& rational, bool& periodic, KnotVector& knots,
                           std::vector<Point2d>& controlPoints, std::vector<double>& weights) const;

    int numFitPoints() const { return heldShape() ? static_cast<int>(held_.shape->fitPoints.size()) : 0; }
    bool getFitPointAt(int index, Point2d& point) const;
    // Replaces fit point `index`, or appends it when index equals the count; false otherwise.
    bool setFitPointAt(int index, const Point2d& point);

    EntityId type() const override { return EntityId::kNurbCurve2d; }
    std::unique_ptr<Entity2d> copy() const override { return std::make_unique<NurbCurve2d>(*this); }
    bool isEqualTo(const Entity2d& other, const Tol& tol = Context::gTol) const override;
    bool transformBy(const Matrix2d& xform) override;

    Interval getInterval() const override;
    bool hasStartPoint(Point2d& point) const override;
    bool hasEndPoint(Point2d& point) const override;
    Point2d evalPoint(double param) const override;
    Vector2d evalDerivative(double param) const override;
    void reverseParam() override;

protected:
    std::unique_ptr<Curve2d> subCurve(double fromParam, double toParam) const override;
    std::vector<double> breakParams() const override;
    int searchSamples() const override { return 16; }

private:
    struct Homogeneous {
        double x, y, w;
    };
    // What set() checks before it takes a definition.
    static bool IsDefinition(int degree, const KnotVector& knots, std::span<const Point2d> controlPoints,
                             const std::vector<double>& weights);
    bool take(int degree, std::shared_ptr<const KnotVector> knots, std::span<const Point2d> controlPoints,
              std::vector<double> weights, bool isPeriodic);
    int findSpan(double u) const;
    // The curve cut at u: the pieces before and after (u strictly inside the range).
    void splitAt(double u, NurbCurve2d& before, NurbCurve2d& after) const;
    std::vector<Homogeneous> homogeneousPoints() const;
    static NurbCurve2d fromHomogeneous(int degree, std::vector<double> knots, const std::vector<Homogeneous>& points,
                                       bool rational);

    // What a curve holds beyond a span: its knots, its control points, weights (none: not
    // rational) and fit points.
    struct Shape {
        std::shared_ptr<const KnotVector> knots;  // null until the curve is set
        std::vector<Point2d> points;
        std::vector<double> weights;
        std::vector<Point2d> fitPoints;
    };
    // Glyph outlines arrive as cubic spans by the hundred thousand: a span (degree 3, knots
    // 0 0 0 0 1 1 1 1, four points, no weights, no fit points) keeps its points inside the object
    // and its knots are implied, 80 bytes in all; every other curve holds a Shape.
    std::span<Point2d> controlPoints() {
        if (span_) return {held_.points, 4};
        return held_.shape ? std::span<Point2d>(held_.shape->points) : std::span<Point2d>();
    }
    std::span<const Point2d> controlPoints() const {
        if (span_) return {held_.points, 4};
        return held_.shape ? std::span<const Point2d>(held_.shape->points) : std::span<const Point2d>();
    }
    const Shape* heldShape() const { return span_ ? nullptr : held_.shape; }
    // The shape, made from the span (or from nothing) on first need.
    Shape& shaped();
    void dropShape() noexcept;

    std::int16_t degree_ = 0;
    bool periodic_ = false;
    bool valid_ = false;
    bool span_ = false;  // a span: the points below are the curve's
    union Held {
        Held() : shape(nullptr) {}
        Point2d points[4];
        Shape* shape;  // when not a span; null for a curve never set
    } held_;
};

}  // namespace ge
