#pragma once
// Reads FreeType's outline (points with on-curve, conic and cubic tags, in design units) into
// contours of line and spline records, the way the native outline format groups them.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <vector>

#include "platform/fonts/detail/DesignOutline.h"

namespace fonts::detail {

// Every coordinate is multiplied by `unit` (1/64 to read 26.6 values as whole units). Contours
// without any curve (a lone point, as some fonts keep for anchoring) are left out.
std::vector<DesignContour> ContoursFromFreeType(const FT_Outline& outline, double unit);

}  // namespace fonts::detail
