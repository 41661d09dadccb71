#pragma once
// Windows bitmap files (.bmp) to and from packed DIBs: a 14-byte file header, then the packed
// DIB's header, colour masks, colour table and pixel rows.
#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "core/model/entities/image/PackedDib.h"
#include "platform/image/Result.h"

namespace ux {

inline constexpr std::size_t kBmpFileHeaderSize = 14;

// The bytes of a .bmp file as a packed DIB with a 40-byte header, bottom row first.
//
// Refused, with the reason: a file that does not start with "BM"; a cut-off header; the 12-byte
// core header; a bit count other than 1, 4, 8, 16, 24 and 32; a compression the bit count does
// not allow; more colours than the bit count holds; an empty size; a picture larger than the
// image kit's limit; a colour table or pixel data that the file does not hold in full.
// Top-down files are turned into bottom-up rows; the longer headers of newer files are cut to
// 40 bytes (their colour masks kept behind the header); biClrUsed and biSizeImage are set to
// what the block holds.
image::Result<DibBlock> ReadDIBFromFile(std::span<const std::uint8_t> file);
image::Result<DibBlock> ReadDIBFile(const std::filesystem::path& file);

// The packed DIB as the bytes of a .bmp file. Only a DIB with a 40-byte header is written; the
// size of its pixels is biSizeImage for run-length encoded rows and computed from the size and
// bit count otherwise, and goes into the written header. Refused when the block is shorter than
// what it describes.
image::Result<std::vector<std::uint8_t>> SaveDIB(DibBytes dib);
// Writes the file anew; on failure no part of it is left behind.
image::Status SaveDIBFile(DibBytes dib, const std::filesystem::path& file);
// Writes bytes to a file anew, as SaveDIBFile does.
image::Status WriteWholeFile(const std::filesystem::path& file, std::span<const std::uint8_t> bytes);

// The resolution in pixels per metre that a .bmp file's info header gives. False (and the outputs
// untouched) when the file cannot be read or does not start with "BM" and an info header.
bool ReadBmpResolution(const std::filesystem::path& file, std::int32_t* xPelsPerMeter, std::int32_t* yPelsPerMeter);

}  // namespace ux
