/*
 * Answers whether one entity kind is another or derives from it, by climbing a hand-written table
 * of direct bases.
 */
#include "platform/ge/EntityId.h"

#include <optional>

namespace ge {

namespace {

// A new kind needs a case here, or it will match only itself. The links must never form a loop,
// because the walk in IsKindOf stops only at a match or at a kind without a base.
std::optional<EntityId> BaseOf(EntityId kind) {
    switch (kind) {
    case EntityId::kPointEnt2d:
    case EntityId::kCurve2d:
        return EntityId::kEntity2d;
    case EntityId::kPointEnt3d:
    case EntityId::kCurve3d:
    case EntityId::kSurface:
        return EntityId::kEntity3d;
    case EntityId::kCircArc2d:
    case EntityId::kEllipArc2d:
    case EntityId::kLinearEnt2d:
    case EntityId::kSplineEnt2d:
    case EntityId::kCompositeCrv2d:
        return EntityId::kCurve2d;
    case EntityId::kLine2d:
    case EntityId::kRay2d:
    case EntityId::kLineSeg2d:
        return EntityId::kLinearEnt2d;
    case EntityId::kPolyline2d:
    case EntityId::kNurbCurve2d:
        return EntityId::kSplineEnt2d;
    case EntityId::kCircArc3d:
    case EntityId::kLinearEnt3d:
    case EntityId::kSplineEnt3d:
    case EntityId::kCompositeCrv3d:
        return EntityId::kCurve3d;
    case EntityId::kLineSeg3d:
        return EntityId::kLinearEnt3d;
    case EntityId::kPolyline3d:
        return EntityId::kSplineEnt3d;
    case EntityId::kPlanarEnt:
        return EntityId::kSurface;
    case EntityId::kPlane:
        return EntityId::kPlanarEnt;
    default:
        return std::nullopt;
    }
}

}  // namespace

bool IsKindOf(EntityId actual, EntityId query) {
    // A kLineSeg2d tested for kCurve2d goes through kLinearEnt2d to kCurve2d and matches; tested
    // for kEntity3d it ends at kEntity2d and fails.
    for (std::optional<EntityId> kind = actual; kind; kind = BaseOf(*kind))
        if (*kind == query) return true;
    return false;
}

}  // namespace ge
