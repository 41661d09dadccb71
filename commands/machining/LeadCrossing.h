#pragma once
// Whether lead lines run into other contours, for the automatic lead-line calculation and for the
// leads the operator sets by hand (Lead In/Out Options): a lead that crosses another contour would
// cut into it, so both leave such a lead out and say how many contours were left without one.
#include <cstdint>
#include <string>

#include "commands/base/geometry/GeometryTypes.h"
#include "commands/machining/ContourGrid.h"

namespace kestrix {

// The box of the points; the list must not be empty.
ContourBox BoxOfPoints(const PointArray& points);

// Whether the two point chains come closer than `limit` anywhere (a single point counts as a
// chain of one degenerate segment); chains that cross are 0 apart.
bool ChainsComeWithin(const PointArray& a, const PointArray& b, double limit);

// The library's message box with the text, caption 100 and the information icon.
void ShowLeadMessage(const std::string& text);

// Message 488, "%d contours got no lead lines, or only one of the two.", when the count is above 0.
void ReportWithoutLeadLines(int32_t count);

}  // namespace kestrix
