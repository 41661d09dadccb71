#pragma once
// A glyph outline in the byte layout of the native outline format, for code that parses that
// buffer as it did on Windows. Each contour is a 16-byte polygon header (32-bit byte length of the
// whole polygon record, header included; 32-bit type 24; start point x and y as 16.16 values)
// followed by its curve records (16-bit type as CurveType numbers it, 16-bit point count, then
// that many points of two 16.16 values). All values little-endian.
#include <cstdint>
#include <vector>

#include "platform/fonts/GlyphOutline.h"

namespace fonts {

inline constexpr std::uint32_t kPolygonHeaderType = 24;

// Throws std::length_error for a record of more than 65535 points, which no glyph has.
std::vector<std::uint8_t> EncodeNativeOutline(const std::vector<NativeContour>& contours);

}  // namespace fonts
