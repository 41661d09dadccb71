#pragma once
// The strokes of an outline as curves of the geometry library, which the outline service hands
// on: a polyline for every straight run and a counter-clockwise circular arc for every arc.
#include <vector>

#include "commands/draw/shx/ShxStroke.h"
#include "platform/ge/Curve2d.h"

namespace kestrix {

// Null only for a stroke that describes no curve (coordinates that are not finite numbers).
ge::CurvePtr ToOutlineCurve(const ShxStroke& stroke);

// The curves of the strokes, in order, appended to the list that owns them.
void AppendOutlineCurves(const std::vector<ShxStroke>& strokes, std::vector<ge::CurvePtr>& curves);

}  // namespace kestrix
