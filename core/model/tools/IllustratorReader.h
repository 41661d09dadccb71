#pragma once
// Adobe Illustrator files (version 5 and later) saved as PostScript text (.ai): the painted paths
// of the layers as outlines, and the pictures inside the layers.
#include <filesystem>

#include "core/model/tools/DrawingContents.h"

namespace ux {

// Illustrator's unit, the point, is 1/72 inch.
inline constexpr double kMillimetresPerPoint = 25.4 / 72.0;

// Reads the file line by line. Inside "%AI5_BeginLayer" ... "%AI5_EndLayer--" a path starts with
// "x y m" and runs on with "x y L", "x1 y1 x2 y2 x3 y3 c", "x2 y2 x3 y3 v" and "x1 y1 x3 y3 y"
// (either case); a path painted with s, S, f, F, b or B becomes one outline of straight and
// Bezier runs, a path that is never painted gives nothing. Lines that are none of these, and
// operators with another number of operands, are passed over. Coordinates are points, scaled to
// millimetres with y kept upwards.
// Pictures: the image operator's operand line inside "%AI5_BeginRaster" ... "%AI5_EndRaster",
// then the data block "%%BeginData:" ... "%%EndData" of hexadecimal lines behind "%". Pictures of
// another depth than 1, 8 or 24 bits are passed over; a data block before any image operator too.
// Fails when the file cannot be read, is no text (NUL bytes, or the PDF form of newer versions),
// or holds a path operator or image operator whose operands are not numbers, or picture data that
// does not fill the picture.
DrawingRead ReadAiFile(const std::filesystem::path& file);

}  // namespace ux
