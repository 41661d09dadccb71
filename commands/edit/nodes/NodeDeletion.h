#pragma once
// Deleting selected nodes of a composite curve (a plain curve is edited as the one member of a
// composite). Each member loses its selected nodes; what is left of the members (whole curves,
// shortened curves, chords and loose points) is chained again into one contiguous member list:
// runs of loose points become polylines and every gap left between two pieces is bridged by a
// straight line. Points closer than 1e-6 count as one.
//
// What each kind loses:
//   line segment   both ends: the member goes; one end: the other end stays as a loose point
//   polyline       the listed vertices; one vertex left is a loose point, none: the member goes
//   circular arc   one node: the chord through the other two; two: the third as a loose point
//   Bezier chain   an end anchor takes its span along; an inner anchor goes with its handles, so
//                  that its two spans become one; below one span the first point stays loose
//   elliptical arc and any other kind: the whole member goes
#include <cstdint>

#include "commands/edit/nodes/CompositeNodes.h"

namespace kestrix {

// Deletes the nodes of the selection (joints in both members) from the composite in place. 1 when
// nothing worth keeping is left (no piece, one loose point, only coincident loose points: the
// composite is then left empty or as it was), for the caller to remove the entity; 0 otherwise,
// also for an empty selection, which changes nothing.
int32_t DeleteCompositeNodes(IUxGeCompositeCurve2d* composite, NodeSelection selection);

// A closed path of three nodes (two of them the same point within 1e-6) made of line segments
// and polylines only: a closed triangle with one side collapsed.
bool IsClosedThreePointPath(IUxGeCompositeCurve2d* composite);

// Deleting one end node of such a path (not the middle one) leaves the line from its first to its
// middle node as the one member: true. False, with nothing changed, for any other case.
bool DeleteNodeOfClosedThreePointPath(IUxGeCompositeCurve2d* composite, const NodeSelection& selection);

}  // namespace kestrix
