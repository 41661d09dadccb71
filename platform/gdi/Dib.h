#pragma once
// Device-independent bitmaps as the system keeps raster pictures: a header (the 40-byte info
// header or larger, or the 12-byte core header), a colour table, and rows padded to 32 bits,
// bottom row first unless the height is negative. Everything is read from the bytes with their
// sizes checked, so a damaged or short bitmap is refused instead of read past its end.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/gdi/Types.h"

namespace gdi {

// The layouts as they are stored (little-endian), for code that builds or edits bitmaps.
struct BITMAPINFOHEADER {
    std::uint32_t biSize = 40;
    std::int32_t biWidth = 0;
    std::int32_t biHeight = 0;
    std::uint16_t biPlanes = 1;
    std::uint16_t biBitCount = 0;
    std::uint32_t biCompression = BI_RGB;
    std::uint32_t biSizeImage = 0;
    std::int32_t biXPelsPerMeter = 0;
    std::int32_t biYPelsPerMeter = 0;
    std::uint32_t biClrUsed = 0;
    std::uint32_t biClrImportant = 0;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40);

struct BITMAPCOREHEADER {
    std::uint32_t bcSize = 12;
    std::uint16_t bcWidth = 0;
    std::uint16_t bcHeight = 0;
    std::uint16_t bcPlanes = 1;
    std::uint16_t bcBitCount = 0;
};
static_assert(sizeof(BITMAPCOREHEADER) == 12);

struct RGBQUAD {
    std::uint8_t rgbBlue = 0;
    std::uint8_t rgbGreen = 0;
    std::uint8_t rgbRed = 0;
    std::uint8_t rgbReserved = 0;
};
static_assert(sizeof(RGBQUAD) == 4);

// Reads pixels of a bitmap. Supported: 1, 4 and 8 bits with a colour table (8 and 4 bits also
// run-length encoded), 16 and 32 bits plain or with colour masks, 24 bits.
class DibReader {
public:
    // bitmapInfo: the header and its colour table (and colour masks); bits: the pixel rows, or the
    // encoded stream. The rows firstRow .. firstRow + rowCount - 1 (counted in storage order) are
    // the ones bits holds; the other rows read as undefined. Nothing when the header is unknown or
    // the bytes are too few for what it describes.
    static std::optional<DibReader> Open(std::span<const std::uint8_t> bitmapInfo, std::span<const std::uint8_t> bits);
    static std::optional<DibReader> OpenBand(std::span<const std::uint8_t> bitmapInfo,
                                             std::span<const std::uint8_t> bits, std::int64_t firstRow,
                                             std::int64_t rowCount);
    // A packed bitmap: header, colour table and pixels in one block.
    static std::optional<DibReader> OpenPacked(std::span<const std::uint8_t> packedDib);

    std::int32_t Width() const { return width_; }
    std::int32_t Height() const { return height_; }  // always positive
    bool IsTopDown() const { return topDown_; }

    // Pixels of one row (counted from the top of the picture) at the given columns, which ascend;
    // each as 0xFFRRGGBB, or 0 where the bitmap leaves the pixel undefined (skipped by an encoded
    // bitmap, or outside the rows held).
    void ReadPixels(std::int32_t row, std::span<const std::int32_t> columns, std::span<std::uint32_t> out) const;

private:
    struct Mask {
        std::uint32_t bits = 0;
        int shift = 0;
        std::uint32_t max = 0;
    };
    struct EncodedRowStart {
        std::int64_t row = 0;
        std::size_t offset = 0;
        std::int64_t x = 0;
    };

    bool ParseHeader(std::span<const std::uint8_t> info);
    bool CheckPixelBytes(std::int64_t firstRow, std::int64_t rowCount);
    void IndexEncodedRows();
    std::uint32_t Channel(std::uint32_t value, const Mask& mask) const;
    std::uint32_t PaletteColor(std::uint32_t index) const;
    std::uint32_t ReadPlainPixel(const std::uint8_t* row, std::int32_t x) const;
    void ReadEncodedRow(std::int64_t storedRow, std::span<const std::int32_t> columns,
                        std::span<std::uint32_t> out) const;

    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    bool topDown_ = false;
    int bitCount_ = 0;
    std::uint32_t compression_ = BI_RGB;
    std::size_t infoSize_ = 0;  // header, masks and colour table
    std::vector<std::uint32_t> palette_;
    Mask red_, green_, blue_;
    bool masked_ = false;
    std::span<const std::uint8_t> bits_;
    std::int64_t stride_ = 0;
    std::int64_t firstRow_ = 0;
    std::int64_t rowCount_ = 0;
    std::vector<EncodedRowStart> encodedRows_;
};

}  // namespace gdi
