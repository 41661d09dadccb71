#pragma once
// The base of every 2-D geometry object: its kind, copying, comparison and the transforms.
// Transforms return false, and leave the object as it was, when they are refused: a
// non-finite matrix, or one that the object cannot follow (a circle under unequal scaling).
#include <memory>

#include "platform/ge/EntityId.h"
#include "platform/ge/Point2d.h"
#include "platform/ge/Tol.h"

namespace ge {

class Line2d;
class Matrix2d;

class Entity2d {
public:
    virtual ~Entity2d() = default;

    virtual EntityId type() const = 0;
    // The entity's own kind or one of its bases (a line segment is a linear entity and a
    // curve; a polyline is a spline entity).
    bool isKindOf(EntityId kind) const { return IsKindOf(type(), kind); }
    virtual std::unique_ptr<Entity2d> copy() const = 0;
    // Same kind and the same geometry within the tolerance.
    virtual bool isEqualTo(const Entity2d& other, const Tol& tol = Context::gTol) const = 0;
    virtual bool isOn(const Point2d& point, const Tol& tol = Context::gTol) const = 0;

    virtual bool transformBy(const Matrix2d& xform) = 0;
    bool translateBy(const Vector2d& offset);
    // Counter-clockwise for a positive angle.
    bool rotateBy(double angle, const Point2d& about = Point2d::kOrigin);
    // Reflection in the infinite line; a line without direction is refused.
    bool mirror(const Line2d& line);
    bool scaleBy(double factor, const Point2d& about = Point2d::kOrigin);

protected:
    Entity2d() = default;
    Entity2d(const Entity2d&) = default;
    Entity2d& operator=(const Entity2d&) = default;
};

}  // namespace ge
