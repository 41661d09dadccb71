#pragma once
// Mirroring, rotating and resampling the pixel rows of packed DIBs of 1, 4, 8, 16, 24 and 32
// bits per pixel. The pixel layout always follows the bit count: a picture's colour count says nothing about
// how its pixels are packed (an 8-bit picture may use fewer than 256 colours).
#include <cstdint>
#include <span>

#include "core/model/entities/image/PackedDib.h"
#include "platform/image/Result.h"

namespace ux {

// Clears bit `bit` (0 the least significant .. 7) of the byte, then sets it when value is not 0.
void SetPixelBit(std::uint8_t& byte, int bit, int value);

// Reverses the order of the first `width` pixels of one row. 1- and 4-bit pixels are packed
// again from the first byte's most significant bits; the spare bits of the last byte they use
// become 0. False (the row untouched) for another bit count or a row shorter than the pixels.
bool ReverseDIBRow(std::span<std::uint8_t> row, std::int32_t width, int bitCount);

// Across: every row reversed (a left-right mirror); otherwise the rows in upside-down order
// (a middle row stays). The rows are DIBRowBytes(width, bitCount) bytes each. False (nothing
// changed) for a bit count the pixels cannot have, an empty size, or fewer bytes than the rows.
bool FlipDIB(std::span<std::uint8_t> rows, std::int32_t width, std::int32_t height, int bitCount, bool across);

// A new packed DIB: the picture turned by whole degrees about its centre, clockwise as seen for
// a positive angle, nearest pixel. The result holds the whole turned picture (its size is the
// turned picture's bounding box) and a turn by a multiple of 360 degrees is an exact copy.
// Around the turned picture lie set bits (1 bit), index 0 (4 bits) or bytes of 255 (deeper
// pixels: entry 255, white). Refused for a compressed or damaged picture and a result larger
// than the image kit's limit.
image::Result<DibBlock> RotateDIB(DibBytes dib, int degrees);

// A new packed DIB of width x height pixels, each taken from the nearest source pixel: column
// trunc(x * source width / width), row trunc(y * source height / height), counted from the top.
// Header, colour masks and colour table are kept (the resolution scaled with the size). Refused
// for a compressed or damaged picture, an empty size, or more pixels than the image kit's limit.
image::Result<DibBlock> ResampleDIB(DibBytes dib, std::int32_t width, std::int32_t height);

}  // namespace ux
