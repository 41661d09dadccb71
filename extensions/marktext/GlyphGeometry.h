#pragma once
// The operations the mark-text layout makes on the outline sets of its characters: bounds, and
// moves, scalings, rotations and shears of every curve of a set. Sets hold core curves made by
// class identifier; a failing core call raises com::ComError (CoreCalls.h) for the caller's guard.
#include <optional>

#include "core/interfaces/CollectionInterfaces.h"
#include "core/interfaces/GeometryInterfaces.h"
#include "platform/com/ComPtr.h"
#include "platform/ge/Point2d.h"

namespace marrowby {

// An axis-aligned box (the core's UxGeBound2d as a value).
struct Box {
    double xMin = 0.0;
    double xMax = 0.0;
    double yMin = 0.0;
    double yMax = 0.0;

    double Width() const { return xMax - xMin; }
    double Height() const { return yMax - yMin; }
    void Unite(const Box& other);
};

// Grows `into` by `box`; an empty `into` takes the box.
void Unite(std::optional<Box>& into, const std::optional<Box>& box);

// The bound of one curve or frame (its boundBlock).
Box BoundOf(IUxGeEntity2d* entity);
// The union of the bounds of the set's curves; none for a null or empty set.
std::optional<Box> BoundOfSet(ISet* set);

// Curves of the set in order; members that are no geometry are left out.
LONG CurveCount(ISet* set);
com::ComPtr<IUxGeEntity2d> CurveAt(ISet* set, LONG index);

void MoveSet(ISet* set, double dx, double dy);
// About the point (0, 0).
void ScaleSet(ISet* set, double xFactor, double yFactor);
void RotateSet(ISet* set, double radians, ge::Point2d centre);

// A shear that moves every point in x by (y − baseY) ÷ height × amount (horizontal), or in y by
// (x − baseX) ÷ width × amount (vertical). It moves the points that define line segments,
// polylines and Bezier chains; other curves are left as they are.
struct Shear {
    bool horizontal = true;
    double base = 0.0;
    double extent = 0.0;
    double amount = 0.0;

    ge::Point2d Apply(ge::Point2d p) const;
};
void ShearSet(ISet* set, const Shear& shear);

}  // namespace marrowby
