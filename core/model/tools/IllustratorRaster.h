#pragma once
// The pictures inside Illustrator text files: the operands of the image operator that open a
// raster, and the hexadecimal picture data that follows them.
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/model/tools/DrawingContents.h"

namespace ux {

struct IllustratorRasterHeader {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t bitsPerPixel = 24;
    MapBox box;  // millimetres
};

// The 18 tokens of an image operator's operand line: "[a b c d tx ty] llx lly urx ury width height
// bits components ...". The box starts at the matrix's translation and spans the picture's pixels
// scaled by a across and d down. Nothing when a number is malformed or the size is empty.
std::optional<IllustratorRasterHeader> ParseRasterHeader(const std::vector<std::string>& tokens,
                                                         double millimetresPerPoint);

// A picture depth this reader does not take (anything but 1, 8 and 24 bits): the picture is
// passed over.
struct UnsupportedRasterDepth {};
// What is wrong with picture data that cannot be what its header says.
struct RasterDamage {
    std::string what;
};

using RasterDecoding = std::variant<RasterPicture, UnsupportedRasterDepth, RasterDamage>;

// The hexadecimal text (digits of either case, blanks ignored) holds the rows top row first
// without fill bytes: 24-bit pixels as red, green, blue, 8-bit pixels a byte each, 1-bit rows
// rounded up to whole bytes. The picture gets them bottom row first, 24-bit pixels as blue,
// green, red, and rows filled with zeros to 4 bytes. Text shorter than the rows need, or holding
// anything but hexadecimal digits, is damage; text beyond the rows is not used.
RasterDecoding DecodeRaster(const IllustratorRasterHeader& header, std::string_view hexText);

}  // namespace ux
