#pragma once
// Snapping the joints of a chain of curves so that consecutive curves meet exactly. At each joint
// where the two ends lie 1e-6 or more apart, one of the two curves gives way, by the kinds of the
// two pieces that meet (a composite meets with its end member): a line or polyline before anything
// moves its end; an arc keeps its place and the curve after it moves (an elliptical arc after a
// circular arc is the exception: the circular arc is re-set through three points); a Bezier chain
// before anything but a line or polyline shifts its end control point with its neighbour.
//
// Every change goes into the step as a geometry change of the entity (made on a copy, so that the
// record holds the entity's state from before), with its technics data started afresh.
#include "commands/edit/EditSteps.h"
#include "commands/formats/model/CurveChaining.h"

namespace kestrix {

void AdjustChainJoints(IZvApplication* app, const Chain& chain, ModificationStep& step);

}  // namespace kestrix
