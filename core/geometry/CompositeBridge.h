#pragma once
// The composite curve's rows of the geometry bridge: a composite into a platform/ge composite
// and back. The members that the bridge's own rows leave out, the Bezier chain and the NURBS
// curve, are converted here too, so that no member of a composite is lost on the way: a chain
// becomes its cubic segments, a NURBS curve a ge::NurbCurve2d, and a non-rational cubic NURBS
// member of a platform/ge composite comes back as a Bezier chain.
#include <memory>

#include "core/interfaces/GeometryInterfaces.h"
#include "platform/com/ComPtr.h"
#include "platform/ge/CompositeCurve2d.h"
#include "platform/ge/Curve2d.h"

namespace ux {

// A composite of one convertible piece becomes that piece's conversion; several become a
// ge::CompositeCurve2d of them in order. Pieces without a platform/ge counterpart (a chain
// without a segment, a NURBS curve without a spline) are left out; null when nothing is left.
std::unique_ptr<ge::Curve2d> CompositeToAcGe(IUxGeCurve2d* composite);

// A new composite of the converted members in order; members without a class here are left out.
com::ComPtr<IUxGeCurve2d> CompositeFromAcGe(const ge::CompositeCurve2d& composite);

}  // namespace ux
