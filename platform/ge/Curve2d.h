#pragma once
// The base of every 2-D curve. A curve has a parameter interval; it runs from the point at the
// lower bound (its start) to the point at the upper bound (its end), and each kind says how its
// parameter maps onto it. Results that are curves are new objects owned by the caller.
//
// Offsets (getTrimmedOffset): a positive distance offsets to the LEFT of the direction of
// travel and a negative one to the RIGHT. A counter-clockwise closed curve therefore shrinks
// with a positive distance and grows with a negative one; a clockwise one does the opposite.
// This is the side on which the machining code lays lead lines for a positive start direction
// and the side to which a kerf offset of the same sign moves the path; the offset engine turns
// an operator's "outwards" into the right sign from the curve's winding.
#include <memory>
#include <vector>

#include "platform/ge/BoundBlock2d.h"
#include "platform/ge/Entity2d.h"
#include "platform/ge/Interval.h"
#include "platform/ge/Point2d.h"
#include "platform/ge/Tol.h"
#include "platform/ge/Vector2d.h"

namespace ge {

namespace detail {
class PrimitiveChainBuilder;
}

// How the offsets of two pieces meet where the curve turns away from the offset side.
enum class OffsetCrvExtType : int {
    kFillet = 0,   // a circular arc about the corner, radius = the distance
    kChamfer = 1,  // a straight line between the two offset ends
    kExtend = 2,   // both offsets extended along their end tangents until they meet; a corner so
                   // sharp that they would meet beyond 5 times the distance from it is squared
                   // off there, across its bisector
};

class Curve2d : public Entity2d {
public:
    // --- parameter
    virtual Interval getInterval() const = 0;
    void getInterval(Interval& interval) const { interval = getInterval(); }
    // The point and the first derivative with respect to the parameter. Lines, arcs and
    // ellipses continue naturally outside their interval; the other kinds clamp to it.
    virtual Point2d evalPoint(double param) const = 0;
    virtual Vector2d evalDerivative(double param) const = 0;
    // The unit tangent in the direction of increasing parameter; where the derivative
    // vanishes, the direction towards the nearby points; the zero vector for a curve that
    // does not move there at all.
    Vector2d tangentAt(double param) const;

    // The end points of a bounded curve; false (point untouched) where the curve has none.
    virtual bool hasStartPoint(Point2d& point) const;
    virtual bool hasEndPoint(Point2d& point) const;
    // Start and end; NaN coordinates where the curve has no such end.
    Point2d startPoint() const;
    Point2d endPoint() const;
    // Start and end within equalPoint of each other on a curve that is not a single point.
    virtual bool isClosed(const Tol& tol = Context::gTol) const;

    // --- length
    // Arc length between two parameters (in either order), measured to about `tol`.
    virtual double length(double fromParam, double toParam, double tol = Context::gTol.equalPoint()) const;
    double length() const;
    // The parameter that lies `length` away from the datum along the curve, towards increasing
    // parameters (posParamDir) or decreasing ones; clamped to the interval of a bounded curve.
    virtual double paramAtLength(double datumParam, double length, bool posParamDir = true,
                                 double tol = Context::gTol.equalPoint()) const;

    // --- points and the curve
    // The parameter of the curve point nearest to the point.
    virtual double paramOf(const Point2d& point, const Tol& tol = Context::gTol) const;
    Point2d closestPointTo(const Point2d& point, const Tol& tol = Context::gTol) const;
    Point2d closestPointTo(const Point2d& point, double& param, const Tol& tol = Context::gTol) const;
    double distanceTo(const Point2d& point, const Tol& tol = Context::gTol) const;
    // Shortest distance between two bounded curves; 0 when they touch or cross.
    double distanceTo(const Curve2d& other, const Tol& tol = Context::gTol) const;
    bool isOn(const Point2d& point, const Tol& tol = Context::gTol) const override;
    bool isOn(const Point2d& point, double& param, const Tol& tol = Context::gTol) const;

    // --- changing and cutting
    // Same point set, direction reversed: start and end swap.
    virtual void reverseParam() = 0;
    // Two new curves cut at the parameter: the piece before and the piece after. At or before
    // the start only piece2 (the whole curve) is made, at or after the end only piece1; a
    // non-finite parameter makes neither.
    void getSplitCurves(double param, std::unique_ptr<Curve2d>& piece1, std::unique_ptr<Curve2d>& piece2) const;
    // Exactly numSample points, evenly spaced in parameter, both ends included, in order (one
    // sample gives the start point, none or an unbounded curve gives none).
    void getSamplePoints(int numSample, std::vector<Point2d>& points) const;
    std::vector<Point2d> getSamplePoints(int numSample) const;
    virtual BoundBlock2d orthoBoundBlock() const;

    // The offset at `distance` (sign convention at the top of this file), trimmed so that no
    // piece lies closer to this curve than the distance (up to the corner pieces that the
    // corner type itself builds), with the pieces of the curve that the offset collapses left
    // out. The new curves are appended in path order: lines stay line segments and circular
    // arcs stay circular arcs; elliptical arcs and NURBS curves are offset through circular
    // arcs that follow them within the tolerance (at least 1e-7). One piece comes back as that
    // piece, several as a composite curve (a polyline when the source is a polyline and every
    // piece is straight). A zero distance appends a copy; degenerate or non-finite input
    // appends nothing.
    virtual void getTrimmedOffset(double distance, std::vector<std::unique_ptr<Curve2d>>& offsetCurveList,
                                  OffsetCrvExtType extensionType = OffsetCrvExtType::kFillet,
                                  const Tol& tol = Context::gTol) const;

    std::unique_ptr<Curve2d> copyCurve() const;

    // The curve as line and arc pieces (exact for lines and arcs, within fitTol otherwise),
    // appended to the builder; used by the offset and the curve distance.
    virtual void appendPrimitives(detail::PrimitiveChainBuilder& builder, double fitTol) const;

protected:
    friend class CompositeCurve2d;  // cuts its members by their own parameters

    Curve2d() = default;
    Curve2d(const Curve2d&) = default;
    Curve2d& operator=(const Curve2d&) = default;

    // The piece of the curve between two parameters of its interval (from < to).
    virtual std::unique_ptr<Curve2d> subCurve(double fromParam, double toParam) const = 0;
    // The parameter nearest to the point; the base searches numerically.
    virtual double closestParam(const Point2d& point) const;
    // Parameters where a generic curve may turn sharply (the base has none inside).
    virtual std::vector<double> breakParams() const;
    // How many points the numerical searches start from between two break parameters.
    virtual int searchSamples() const { return 64; }
};

// A curve owned through its base, as the results of offsets and splits are handed out.
using CurvePtr = std::unique_ptr<Curve2d>;

}  // namespace ge
