#pragma once
// The curve of a DXF spline that is given by its fit points alone: the cubic B-spline through
// them with chord-length parameters, interior knots at the fit points' parameters, and end
// derivatives whose directions come from five-point tangent estimation and whose length is the
// total chord length. This is the curve that drawing programs and ezdxf's construction tool draw
// for such a spline.
#include <memory>
#include <span>

#include "platform/ge/NurbCurve2d.h"

namespace kestrix {

// Null for fewer than two distinct points. Repeated neighbouring points count once.
std::unique_ptr<ge::NurbCurve2d> InterpolateFitPoints(std::span<const ge::Point2d> fitPoints);

}  // namespace kestrix
