#pragma once
// How the work-table background draws itself on a device context: the table, its grid, axes and
// labels in normal mode, and grid, cross-hair and outline in centre-coordinate mode.
#include <cstdint>
#include <vector>

#include "core/interfaces/DisplayInterfaces.h"
#include "core/model/drawing/BackGroundSettings.h"
#include "platform/gdi/DeviceContext.h"

namespace ux {

// Draws the table as the settings say, with the grid pen style given; the context's pen, text
// alignment, background mode and text colour are as before afterwards. The labels stand at least
// markerReach pixels off the table's edges, where the laser marker at a corner or an edge (the head
// at home) would otherwise cover the nearest digits.
HRESULT DrawTable(gdi::DeviceContext& dc, IDisplayTransformation* transform, const BackGroundSettings& settings,
                  int gridLineType, double markerReach);

// Which of the parallel lines i = 0 .. last, at device position first + i * perStep, fall on the
// device range [-margin, extent + margin]; where they lie closer than a pixel, only one per pixel,
// since the others would cover the same pixels again. Never more than extent + 2 * margin + 2.
std::vector<int64_t> IndexesOnScreen(double first, double perStep, int64_t last, int32_t extent, int32_t margin);

}  // namespace ux
