#pragma once
// The reader of Windows bitmaps (extensions bmp and bm1): it decodes no pixels, only the headers,
// and gives one image item naming the file, placed from (0, 0) to the picture's size: from the
// resolution in pixels per metre when both are above 0, else 0.1 mm per pixel; in inches when
// UnitType is 1. A top-down bitmap (negative height) is sized by the height's magnitude.
//
// CheckFile refuses with a message: no "BM" (invalid file), a file shorter than the 14-byte file
// header and the 40-byte information header, or an information header under 40 bytes (the 12-byte
// core header of the oldest bitmaps among them), both as an invalid file with the byte offset, a
// 16-colour (4 bits per pixel) bitmap, and a picture larger than a picture may be (below).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "commands/formats/model/ImportModel.h"

namespace kestrix {

struct BmpHeader {
    int32_t width = 0;
    int32_t height = 0;
    uint16_t bitsPerPixel = 0;
    int32_t xPelsPerMetre = 0;
    int32_t yPelsPerMetre = 0;
};

struct BmpHeaderRead {
    enum class Result { Bitmap, NotBitmap, Damaged } result = Result::NotBitmap;
    BmpHeader header;
    size_t damagedOffset = 0;  // where the damage was found
};

// The headers of the first bytes of a bitmap file.
BmpHeaderRead ReadBmpHeader(std::string_view bytes);

// The largest picture the drawing and the engraving take: at most kMostPicturePixels pixels
// (the image kit's limit, 16384 x 16384) and at most kLongestPictureSide a side (the scan lines'
// limit). A larger one is refused at import with its size (text kPictureTooLargeText): accepted,
// it left an entity without a picture that no calculation could engrave.
inline constexpr int64_t kMostPicturePixels = int64_t{1} << 28;
inline constexpr int64_t kLongestPictureSide = 65536;
inline constexpr int kPictureTooLargeText = 495;
// "W x H pixels" in the library's words (text kPictureSizeText), which follows it.
inline constexpr int kPictureSizeText = 1770;
std::string PictureSizeText(int64_t width, int64_t height);
// The size of a picture past those limits; nothing for one within them.
std::optional<std::string> PictureTooLarge(int64_t width, int64_t height);

struct PictureSize {
    double width = 0.0;
    double height = 0.0;
};
PictureSize BmpPictureSize(const BmpHeader& header, int32_t unitType);

class BmpImporter final : public FileFormatHandler {
public:
    BmpImporter();

    int LoadSettings() override;
    int CheckFile() override;
    // 0 when the file cannot be read or its headers are damaged.
    int ReadInfo(ImportData* summary) override;
    int ReadItems(int mode, GeoEntityList& items) override;
    int Import(ImportData* summary, GeoEntityList& items) override { return ImportWithMode(summary, items, -1); }
    int ReadAll(GeoEntityList& items) override { return ReadAllWithMode(items, -1); }

    int32_t UnitType = 0;

private:
    // The picture's size from the file's headers; false when it cannot be read or is no bitmap.
    bool ReadPictureSize(PictureSize& size) const;
};

}  // namespace kestrix
