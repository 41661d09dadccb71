#pragma once
// The nodes of a composite curve: those of its members, addressed as (member index, node number)
// with the numbering of NodeModel.h, except that a Bezier member offers only its anchors. A
// selection is a list of KeyedPointList records in selection order, one per member.
//
// A joint is one point of two members; a selected joint is completed with the neighbour's node so
// that it always moves as one point. A composite is closed when the start of its first member and
// the last node of its last member agree within 1e-6 in x and in y; its last and first node are then
// a joint too.
//
// Selections may be large (every node of a composite of many thousand members), so membership is
// looked up, never searched for.
#include <vector>

#include "commands/edit/nodes/NodeModel.h"
#include "core/interfaces/CompositeCurveInterfaces.h"

namespace kestrix {

using NodeSelection = std::vector<KeyedPointList>;

// The nodes within tol of the point (distance at most tol), member by member in node order.
NodeSelection HitCompositeNodes(IUxGeCompositeCurve2d* composite, ge::Point2d point, double tol);
// The nodes inside the rectangle, borders included.
NodeSelection CollectCompositeNodesInRect(IUxGeCompositeCurve2d* composite, IUxGeBound2d* rectangle);
// Adds the coincident neighbour node of every selected joint: records appended on the way are not
// visited themselves, and a node already selected is not added twice.
void CompleteJointNodes(IUxGeCompositeCurve2d* composite, NodeSelection* selection);
// Toggles the found nodes in the selection: a member without a record gets a copy of the found
// record, the nodes of the others are removed when selected and appended when not. Records left
// without nodes go.
void ToggleCompositeNodes(NodeSelection* selection, const NodeSelection& found);
// Moves the selected nodes of the members in place by (dx, dy): a Bezier anchor carries its
// handles, a circular arc goes through its three points again, an elliptical arc never moves.
// False when no selected node lies on a member that moves.
bool MoveCompositeNodes(IUxGeCompositeCurve2d* composite, const NodeSelection& selection, double dx, double dy);

}  // namespace kestrix
