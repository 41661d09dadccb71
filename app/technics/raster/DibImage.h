#pragma once
// A .bmp file built in memory and written in one go: the 14-byte file header, a 40-byte
// information header (no compression, resolutions 0), the colour table and the rows, bottom row
// first, each padded to 32 bits. 1-bit images get the table black (entry 0), white (entry 1);
// 24-bit images have none.
//
// Save creates the file exclusively (it must not exist yet) with mode 0600, so that it never
// writes through a name another process placed, and removes what it wrote when a write fails.
#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace technics {

class DibImage {
public:
    // 1 or 24 bits per pixel, all pixels 0. False for other bit counts or sizes below 1.
    bool Create(std::int32_t width, std::int32_t height, std::int32_t bitsPerPixel);
    void Release();

    std::int32_t Width() const { return width_; }
    std::int32_t Height() const { return height_; }
    std::int64_t RowLength() const { return rowLength_; }
    // Stored row i (0 is the bottom row of the picture).
    std::uint8_t* StoredRow(std::int32_t i) { return bytes_.data() + bitsOffset_ + rowLength_ * i; }
    // The whole file.
    std::span<const std::uint8_t> FileBytes() const { return bytes_; }

    // True when the whole file was written.
    bool Save(const std::filesystem::path& path) const;

private:
    std::vector<std::uint8_t> bytes_;
    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    std::int64_t rowLength_ = 0;
    std::int64_t bitsOffset_ = 0;
};

}  // namespace technics
