#pragma once
// Follows a smooth curve with circular arcs: pairs of tangent-continuous arcs (biarcs) between
// points of the curve, halving a span until every arc lies within the fit tolerance.
#include "platform/ge/Curve2d.h"
#include "platform/ge/detail/PrimitiveChain.h"

namespace ge::detail {

// Appends the arcs (and straight pieces) that follow `curve` from parameter t0 to t1, which
// must lie on one smooth stretch of it.
void AppendArcFit(const Curve2d& curve, double t0, double t1, double fitTol, PrimitiveChainBuilder& builder);

}  // namespace ge::detail
