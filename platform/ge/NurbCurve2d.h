#pragma once
// The NURBS curve: a degree, a knot vector, control points and, for a rational curve, one
// positive weight per control point. Its parameter is the knot parameter over
// [knot[degree], knot[number of control points]]. A curve may also carry fit points, the
// points it was drawn through; they are kept with it but do not shape it. Copies share the knot
// vector, which no curve changes in place.
#include <cstddef>
#include <memory>
#include <span>
#include <vector>

#include "platform/ge/Curve2d.h"
#include "platform/ge/KnotVector.h"
#include "platform/ge/detail/PointStore.h"
#include "platform/ge/detail/SplineExtras.h"

namespace ge {

class NurbCurve2d : public Curve2d {
public:
    NurbCurve2d() = default;  // no curve yet: isValid() is false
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

    bool set(int degree, const KnotVector& knots, std::vector<Point2d> controlPoints,
             std::vector<double> weights = {}, bool isPeriodic = false);
    // The same with a shared knot vector (false for a null one).
    bool set(int degree, std::shared_ptr<const KnotVector> knots, std::vector<Point2d> controlPoints,
             std::vector<double> weights = {}, bool isPeriodic = false);
    bool isValid() const { return valid_; }

    int degree() const { return degree_; }
    bool isRational() const { return !extras_.weights().empty(); }
    // The flag as given; the curve is evaluated from its knots and control points as they are.
    bool isPeriodic() const { return periodic_; }
    const KnotVector& knots() const;
    int numKnots() const { return knots().length(); }
    double knotAt(int index) const;
    int numControlPoints() const { return static_cast<int>(controlPoints_.size()); }
    Point2d controlPointAt(int index) const;
    bool setControlPointAt(int index, const Point2d& point);
    // 0 for a non-rational curve.
    int numWeights() const { return static_cast<int>(extras_.weights().size()); }
    double weightAt(int index) const;
    bool setWeightAt(int index, double weight);
    void getDefinitionData(int& degree, bool& rational, bool& periodic, KnotVector& knots,
                           std::vector<Point2d>& controlPoints, std::vector<double>& weights) const;

    int numFitPoints() const { return static_cast<int>(extras_.fitPoints().size()); }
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

    int degree_ = 0;
    bool periodic_ = false;
    bool valid_ = false;
    std::shared_ptr<const KnotVector> knots_;  // null until the curve is set
    detail::PointStore controlPoints_;
    detail::SplineExtras extras_;  // weights (none: not rational) and fit points
};

}  // namespace ge
