/*
 * Turns a bitmap's headers into a size in drawing units and one image item that names the file.
 * The head of the file goes into a string that ReadBmpHeader parses; CheckFile turns the outcome
 * into messages, while ReadInfo and ReadItems go through ReadPictureSize, which reads the file
 * anew. LoadSettings has to come first for the size to be in the chosen unit. The 16-colour and
 * size limits are tested in CheckFile alone.
 */
#include "commands/formats/pictures/BmpImporter.h"

#include <cstdlib>
#include <fstream>
#include <string>

#include "commands/base/library/KestrixModule.h"
#include "core/base/DrawingCopies.h"
#include "platform/image/Image.h"

namespace kestrix {

namespace {

constexpr size_t kFileHeaderSize = 14;
constexpr size_t kInfoHeaderSize = 40;
constexpr size_t kHeadersSize = kFileHeaderSize + kInfoHeaderSize;
constexpr uint16_t kSixteenColourDepth = 4;
constexpr double kMillimetresPerPixel = 0.1;
constexpr double kInchesPerMillimetre = 0.03937007874015748;
// PictureTooLarge would otherwise let through pictures that the kit refuses, or refuse ones it
// reads.
static_assert(kMostPicturePixels == image::kMaxPixels, "the drawing holds what the image kit reads");

// Goes from the last byte down to the first, so that the first ends up lowest: hexadecimal 28 00
// 00 00 gives 40. The cast to unsigned char keeps a byte of 0x80 or more from being sign-extended
// over the others. The caller must have checked that offset + size lies within the bytes.
uint32_t LittleEndian(std::string_view bytes, size_t offset, size_t size) {
    uint32_t value = 0;
    for (size_t i = size; i-- > 0;) value = (value << 8) | static_cast<unsigned char>(bytes[offset + i]);
    return value;
}

int32_t Signed32(std::string_view bytes, size_t offset) { return static_cast<int32_t>(LittleEndian(bytes, offset, 4)); }

// The headers are all this reader needs: a bitmap may be far larger.
std::optional<std::string> ReadFileHead(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string head(kHeadersSize, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    // A short file leaves a short string, whose length ReadBmpHeader reports as the place of the
    // damage: 30 bytes give offset 30.
    head.resize(static_cast<size_t>(in.gcount()));
    return head;
}

}  // namespace

BmpHeaderRead ReadBmpHeader(std::string_view bytes) {
    BmpHeaderRead read;
    if (bytes.size() < 2 || bytes[0] != 'B' || bytes[1] != 'M') return read;
    // The "BM" mark is there, so an early return from here on means damage; before this line the
    // default NotBitmap stands.
    read.result = BmpHeaderRead::Result::Damaged;
    if (bytes.size() < kHeadersSize) {
        read.damagedOffset = bytes.size();
        return read;
    }
    if (LittleEndian(bytes, kFileHeaderSize, 4) < kInfoHeaderSize) {
        read.damagedOffset = kFileHeaderSize;
        return read;
    }
    // The last field read ends at byte 46, within the 54 checked above.
    read.header.width = Signed32(bytes, kFileHeaderSize + 4);
    read.header.height = Signed32(bytes, kFileHeaderSize + 8);
    read.header.bitsPerPixel = static_cast<uint16_t>(LittleEndian(bytes, kFileHeaderSize + 14, 2));
    read.header.xPelsPerMetre = Signed32(bytes, kFileHeaderSize + 24);
    read.header.yPelsPerMetre = Signed32(bytes, kFileHeaderSize + 28);
    read.result = BmpHeaderRead::Result::Bitmap;
    return read;
}

std::optional<std::string> PictureTooLarge(int64_t width, int64_t height) {
    width = std::abs(width), height = std::abs(height);
    // The sides are tested before the product, which is then at most 2^32 and cannot overflow.
    // 65536 x 4096 is exactly 2^28 and passes; 65536 x 4097 does not.
    if (width <= kLongestPictureSide && height <= kLongestPictureSide && width * height <= kMostPicturePixels)
        return std::nullopt;
    return PictureSizeText(width, height);
}

std::string PictureSizeText(int64_t width, int64_t height) {
    return ux::FilledText(LibraryString(kPictureSizeText), {std::to_string(width), std::to_string(height)});
}

PictureSize BmpPictureSize(const BmpHeader& header, int32_t unitType) {
    // A top-down bitmap stores its height negative; its picture is no less tall.
    const double width = header.width;
    // Converted before the magnitude is taken, since that of -2147483648 does not fit into an
    // int32_t.
    const double height = std::abs(static_cast<double>(header.height));
    PictureSize size{width * kMillimetresPerPixel, height * kMillimetresPerPixel};
    if (header.xPelsPerMetre > 0 && header.yPelsPerMetre > 0) {
        // 1000 pixels at 4000 per metre give 250 mm; without a resolution they would be 100 mm.
        size.width = width / header.xPelsPerMetre * 1000.0;
        size.height = height / header.yPelsPerMetre * 1000.0;
    }
    if (unitType == 1) {
        size.width *= kInchesPerMillimetre;
        size.height *= kInchesPerMillimetre;
    }
    return size;
}

BmpImporter::BmpImporter() {
    formatName = "BMP";
    maxCurveNumber = 1500;
}

int BmpImporter::LoadSettings() {
    LoadMaxCurveNumber();
    UnitType = LoadUnitType();
    return 1;
}

int BmpImporter::CheckFile() {
    const std::optional<std::string> head = ReadFileHead(filePath);
    if (!head) return 0;
    const BmpHeaderRead read = ReadBmpHeader(*head);
    switch (read.result) {
    case BmpHeaderRead::Result::NotBitmap:
        ShowImportMessage(kInvalidFileText);
        return 0;
    case BmpHeaderRead::Result::Damaged:
        ShowImportMessage(kInvalidFileText, "(byte " + std::to_string(read.damagedOffset) + ")");
        return 0;
    case BmpHeaderRead::Result::Bitmap:
        break;
    }
    if (read.header.bitsPerPixel == kSixteenColourDepth) {
        ShowImportMessage(kSixteenColourText);
        return 0;
    }
    if (const auto tooLarge = PictureTooLarge(read.header.width, read.header.height)) {
        ShowImportMessage(kPictureTooLargeText, *tooLarge);
        return 0;
    }
    return 1;
}

bool BmpImporter::ReadPictureSize(PictureSize& size) const {
    const std::optional<std::string> head = ReadFileHead(filePath);
    if (!head) return false;
    const BmpHeaderRead read = ReadBmpHeader(*head);
    if (read.result != BmpHeaderRead::Result::Bitmap) return false;
    size = BmpPictureSize(read.header, UnitType);
    return true;
}

int BmpImporter::ReadInfo(ImportData* summary) {
    PictureSize size;
    if (!summary || !ReadPictureSize(size)) return 0;
    // Colour 0 is the key that ReadItems gives the item.
    summary->colours = {0};
    summary->xmin = 0.0;
    summary->ymin = 0.0;
    summary->xmax = size.width;
    summary->ymax = size.height;
    summary->itemCount = 1;
    summary->fileLength = FileLengthOf(filePath);
    return 1;
}

int BmpImporter::ReadItems(int, GeoEntityList& items) {
    PictureSize size;
    if (!ReadPictureSize(size)) return 0;
    auto item = std::make_unique<GeoImageEntity>(filePath);
    // The order is x from and to, then y from and to; the values equal the summary's bounds in
    // ReadInfo.
    item->SetBounds(0.0, size.width, 0.0, size.height);
    item->colourKey = 0;
    items.push_back(std::move(item));
    return 1;
}

}  // namespace kestrix
