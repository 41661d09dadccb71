#pragma once
// Pictures as packed device-independent bitmaps: one block holding a 40-byte BITMAPINFOHEADER,
// the colour table (4-byte blue, green, red, 0 entries) and the pixel rows, bottom row first,
// each padded to 4 bytes: the form in which pictures pass to the code that keeps them.
#include <cstdint>
#include <span>
#include <vector>

#include "platform/image/ImageFile.h"

namespace image {

// The picture as a packed DIB of its own depth (biClrUsed = the palette's size, resolution in
// pixels per metre). A 32-bit picture is written as plain 32-bit rows (blue, green, red, alpha).
std::vector<std::uint8_t> PackedDibFromImage(const Image& picture);

// A packed DIB as a picture. Accepted: the 12-byte core header and info headers of 40 bytes and
// more, 1, 4, 8, 16, 24 and 32 bits, run-length encoded 4- and 8-bit rows, colour masks, and
// top-down rows (negative height). Every size is checked against the block.
Result<Image> ImageFromPackedDib(std::span<const std::uint8_t> dib, const LoadOptions& options = {});

}  // namespace image
