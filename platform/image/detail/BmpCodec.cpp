// Windows bitmaps, and the DIB blocks inside them (also used by ICO files and packed DIBs).
#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/image/PackedDib.h"
#include "platform/image/detail/ByteReader.h"
#include "platform/image/detail/Codecs.h"

namespace image::detail {

namespace {

constexpr std::string_view kBmp = "BMP";

enum Compression : std::uint32_t {
    kRgb = 0,
    kRle8 = 1,
    kRle4 = 2,
    kBitfields = 3,
    kJpeg = 4,
    kPng = 5,
    kAlphaBitfields = 6
};

// Values are gathered here by ParseHeader and stay unchanged during decoding. Offsets count from
// the start of the DIB block, not from the start of a BMP file. A tableEntries above 0 does not
// imply a palette picture: a 24-bit file may carry a table too, which then only pushes the pixel
// data further back.
struct DibHeader {
    std::uint32_t headerSize = 0;
    std::int64_t width = 0;
    std::int64_t height = 0;  // of the colour rows, always positive
    bool topDown = false;
    int bitCount = 0;
    std::uint32_t compression = kRgb;
    // Used only to shorten run-length data; for plain rows the size is worked out from width,
    // height and depth.
    std::uint32_t sizeImage = 0;
    std::int32_t xPixelsPerMetre = 0;
    std::int32_t yPixelsPerMetre = 0;
    std::uint32_t coloursUsed = 0;
    std::array<std::uint32_t, 4> masks{};  // red, green, blue, alpha
    std::size_t tableOffset = 0;
    std::size_t tableEntries = 0;
    // Blue, green, red and one unused byte; the 12-byte header drops the last, so ParseHeader sets
    // 3 for it.
    std::size_t entryBytes = 4;
};

// Reads the header fields that a header of the given size holds; the shorter OS/2 headers
// leave the rest 0.
Result<DibHeader> ParseInfoHeader(ByteReader& reader, std::uint32_t headerSize) {
    // The caller has read the 4-byte size field and made sure that headerSize is at least 16, so
    // the subtraction below cannot wrap. The header is copied into a zero-filled buffer and parsed
    // from there, so one sequence of reads serves each header length: a field past the header's
    // end reads as 0 instead of taking bytes of the colour table.
    DibHeader h;
    h.headerSize = headerSize;
    std::array<std::uint8_t, 124> fields{};
    const auto raw = reader.bytes(std::min<std::size_t>(headerSize, fields.size()) - 4);
    if (reader.failed()) return Corrupt(kBmp, "the bitmap header is cut off");
    // Bytes land 4 further on, in the place of the size field already read, so that positions in
    // the buffer equal positions in the header.
    std::copy(raw.begin(), raw.end(), fields.begin() + 4);
    ByteReader f(fields);
    f.skip(4);
    const std::int32_t width = f.i32le();
    const std::int32_t height = f.i32le();
    f.u16le();  // planes: always 1, but files that say otherwise are common and harmless
    h.bitCount = f.u16le();
    h.compression = f.u32le();
    h.sizeImage = f.u32le();
    h.xPixelsPerMetre = f.i32le();
    h.yPixelsPerMetre = f.i32le();
    h.coloursUsed = f.u32le();
    f.u32le();
    for (auto& mask : h.masks) mask = f.u32le();
    if (height == INT32_MIN) return Corrupt(kBmp, "the height is out of range");
    h.width = width;
    // Widened before the sign change. A stored height of -20 gives height 20 and topDown true.
    h.height = height < 0 ? -std::int64_t{height} : height;
    h.topDown = height < 0;
    return h;
}

std::string Hex(std::uint32_t value) {
    // Room for "0x", eight digits and the closing zero.
    char text[11];
    std::snprintf(text, sizeof text, "0x%08X", value);
    return text;
}

// Each colour of a bit-field bitmap is one run of set bits inside the pixel, as the format
// requires; a mask with holes or none would give no scale to read the channel by. The alpha
// mask may be empty: the picture then has no alpha.
Status CheckMasks(const std::array<std::uint32_t, 4>& masks, int bits) {
    constexpr const char* kNames[] = {"red", "green", "blue", "alpha"};
    // Built in 64 bits because bits may be 32, and shifting a 32-bit one by 32 is undefined.
    const std::uint64_t pixelBits = (std::uint64_t{1} << bits) - 1;
    for (std::size_t i = 0; i < masks.size(); ++i) {
        const std::uint32_t mask = masks[i];
        const std::string what = std::string("the ") + kNames[i] + " mask " + Hex(mask);
        if (!mask) {
            if (i == 3) continue;
            return Corrupt(kBmp, what + " is empty");
        }
        const std::uint32_t run = mask >> std::countr_zero(mask);
        // Adding 1 to an unbroken run carries past its top, leaving no common bit: 0x7C00 shifts
        // down to 0x1F, and 0x1F & 0x20 is 0. With a hole, 0x5000 shifts down to 5, and 5 & 6 is
        // 4, so it is refused. A full 32-bit mask wraps to 0 and passes.
        if (run & (run + 1u)) return Corrupt(kBmp, what + " is not one run of bits");
        if (mask & ~pixelBits) return Corrupt(kBmp, what + " lies outside the " + std::to_string(bits) + "-bit pixel");
    }
    return {};
}

// Reads and checks the header, then settles the masks and the extent of the colour table, so that
// the decoding functions can index the block without checking these again. pixelOffset counts from
// the start of the block and is empty when the pixels simply follow the table. andMaskFollows says
// that the declared height covers the colour rows and a transparency mask of equal height.
Result<DibHeader> ParseHeader(std::span<const std::uint8_t> block, std::optional<std::size_t> pixelOffset,
                              bool andMaskFollows) {
    ByteReader reader(block);
    const std::uint32_t headerSize = reader.u32le();
    if (reader.failed()) return Corrupt(kBmp, "the bitmap header is cut off");
    DibHeader h;
    if (headerSize == 12) {
        h.headerSize = 12;
        // The 12-byte header has unsigned 16-bit sizes and no compression field, so compression
        // stays kRgb and the picture is bottom-up.
        h.width = reader.u16le();
        h.height = reader.u16le();
        reader.u16le();
        h.bitCount = reader.u16le();
        h.entryBytes = 3;
        if (reader.failed()) return Corrupt(kBmp, "the bitmap header is cut off");
    } else if (headerSize >= 16 && headerSize <= block.size()) {
        auto parsed = ParseInfoHeader(reader, headerSize);
        if (!parsed) return parsed;
        h = *parsed;
    } else {
        return Corrupt(kBmp, "the header size " + std::to_string(headerSize) + " is invalid");
    }
    // A 32 by 32 icon declares a height of 64. Halving comes before the size check, so a declared
    // height of 1 becomes 0 and is refused.
    if (andMaskFollows) h.height /= 2;
    // A negative width is caught here too; only the height may use its sign, and that was taken
    // off earlier.
    if (h.width < 1 || h.height < 1) return Corrupt(kBmp, "the picture's size is empty or negative");

    const int bits = h.bitCount;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return Corrupt(kBmp, std::to_string(bits) + " bits per pixel is not a bitmap depth");
    switch (h.compression) {
    case kRgb:
        break;
    case kRle8:
        if (bits != 8) return Corrupt(kBmp, "8-bit run-length encoding on a picture that is not 8-bit");
        break;
    case kRle4:
        if (bits != 4) return Corrupt(kBmp, "4-bit run-length encoding on a picture that is not 4-bit");
        break;
    case kBitfields:
    case kAlphaBitfields:
        if (bits != 16 && bits != 32) return Corrupt(kBmp, "colour masks on a picture that is not 16- or 32-bit");
        break;
    case kJpeg:
    case kPng:
        return Unsupported(kBmp, "embedded JPEG or PNG data");
    default:
        return Corrupt(kBmp, "the compression code " + std::to_string(h.compression) + " is unknown");
    }
    // DecodeRunLength places its rows from the bottom up without looking at topDown.
    if ((h.compression == kRle8 || h.compression == kRle4) && h.topDown)
        return Corrupt(kBmp, "a top-down bitmap cannot be run-length encoded");

    // Masks after a 40-byte header; the larger headers hold them inside.
    h.tableOffset = h.headerSize;
    if (h.headerSize == 40 && (h.compression == kBitfields || h.compression == kAlphaBitfields)) {
        const std::size_t count = h.compression == kAlphaBitfields ? 4 : 3;
        ByteReader masks(block);
        masks.seek(40);
        // A failed read makes the reader stay failed, so one check after the loop covers each
        // mask.
        for (std::size_t i = 0; i < count; ++i) h.masks[i] = masks.u32le();
        if (masks.failed()) return Corrupt(kBmp, "the colour masks are cut off");
        // The table then starts at byte 52 after three masks, or 56 after four.
        h.tableOffset += 4 * count;
    }
    if (h.compression == kRgb || h.compression == kRle8 || h.compression == kRle4) {
        // Without bit fields the layout is fixed: five bits per channel at 16 bits, one byte per
        // channel above that. Masks that a larger header happens to hold are overwritten.
        if (bits == 16) h.masks = {0x7C00, 0x03E0, 0x001F, 0};
        if (bits == 24 || bits == 32) h.masks = {0xFF0000, 0x00FF00, 0x0000FF, 0};
    } else {
        // The alpha mask takes up bytes 52 to 55, so a shorter header cannot hold a whole one.
        if (h.compression == kBitfields && h.headerSize < 56) h.masks[3] = 0;
        if (auto masks = CheckMasks(h.masks, bits); !masks) return masks.error();
    }

    // A count of 0 means a full table: 2, 16 or 256 entries for 1, 4 or 8 bits, and none for the
    // deeper pictures.
    if (h.headerSize == 12 || h.coloursUsed == 0) {
        h.tableEntries = bits <= 8 ? std::size_t{1} << bits : 0;
    } else {
        // The limit also keeps the table size computed below small, far from overflowing.
        if (h.coloursUsed > 65536)
            return Corrupt(kBmp, "the colour count " + std::to_string(h.coloursUsed) + " is invalid");
        h.tableEntries = h.coloursUsed;
    }
    std::size_t tableEnd = h.tableOffset + h.tableEntries * h.entryBytes;
    // Some writers give a shorter table than the depth implies; the pixel offset tells.
    if (pixelOffset && *pixelOffset < tableEnd) {
        if (*pixelOffset < h.tableOffset) return Corrupt(kBmp, "the pixel data starts inside the header");
        // With a 40-byte header, 4-byte entries and pixels at 104, an 8-bit picture gets (104 -
        // 40) / 4 = 16 entries instead of 256. A remainder smaller than an entry is dropped; the
        // pixels are still read from the given offset.
        h.tableEntries = (*pixelOffset - h.tableOffset) / h.entryBytes;
        tableEnd = h.tableOffset + h.tableEntries * h.entryBytes;
    }
    // ReadPalette reads the table with no bounds check of its own and depends on this one.
    if (tableEnd > block.size()) return Corrupt(kBmp, "the colour table is cut off");
    if (bits <= 8 && h.tableEntries == 0) return Corrupt(kBmp, "a palette picture without a colour table");
    return h;
}

// Called for depths up to 8 only. The count is capped at what an index can reach, so a 4-bit
// picture that declares 300 colours yields 16. The table may also be shorter than the depth
// allows. Entries are stored blue first, and a fourth byte, where there is one, is ignored in
// favour of full opacity.
std::vector<Colour> ReadPalette(std::span<const std::uint8_t> block, const DibHeader& h) {
    const std::size_t count = std::min(h.tableEntries, std::size_t{1} << std::min(h.bitCount, 8));
    std::vector<Colour> palette;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* e = block.data() + h.tableOffset + i * h.entryBytes;
        palette.push_back(Colour{e[0], e[1], e[2], 255});
    }
    return palette;
}

// A channel of a masked pixel scaled to 0..255. The mask is one run of set bits or empty
// (CheckMasks); a run of w bits holds 0..2^w-1, which may be all 32 bits.
class MaskChannel {
public:
    explicit MaskChannel(std::uint32_t mask) : mask_(mask) {
        if (!mask) return;
        shift_ = std::countr_zero(mask);
        // The highest value the channel can hold, used as the scale: mask 0x03E0 gives shift 5 and
        // largest 31.
        largest_ = mask >> shift_;
    }
    std::uint8_t operator()(std::uint32_t pixel) const {
        // Only the alpha mask can be empty here, so a picture without alpha comes out opaque.
        if (!mask_) return 255;
        return ScaleToByte((pixel & mask_) >> shift_, largest_);
    }

private:
    std::uint32_t mask_ = 0;
    int shift_ = 0;
    std::uint32_t largest_ = 1;
};

// Takes each pixel apart by its masks, for layouts that cannot be copied as they are.
// CheckPixelDataHolds must have passed, since the rows are read without bounds checks; only whole
// pixels are touched, so missing padding after the last row does no harm.
void DecodeMaskedRows(const DibHeader& h, std::span<const std::uint8_t> pixels, Image& picture) {
    const MaskChannel red(h.masks[0]), green(h.masks[1]), blue(h.masks[2]), alpha(h.masks[3]);
    const std::size_t stride = Image::StrideFor(h.width, h.bitCount);
    const int bytes = h.bitCount / 8;
    for (std::int32_t line = 0; line < picture.height(); ++line) {
        const std::uint8_t* from = pixels.data() + stride * static_cast<std::size_t>(line);
        // Here y counts from the top of the picture, so the first line of a bottom-up file goes to
        // the last row.
        const std::int32_t y = h.topDown ? line : picture.height() - 1 - line;
        for (std::int32_t x = 0; x < picture.width(); ++x, from += bytes) {
            std::uint32_t v = from[0] | (from[1] << 8);
            if (bytes == 4) v |= (std::uint32_t{from[2]} << 16) | (std::uint32_t{from[3]} << 24);
            if (bytes == 3) v |= std::uint32_t{from[2]} << 16;
            picture.setPixelAt(x, y, Colour::Rgb(red(v), green(v), blue(v), alpha(v)));
        }
    }
}

// Copies rows whose bytes already have the picture's own layout. It needs the file and the picture
// to have the same depth, and so the same stride, which holds for palette pictures and for those
// that PlainBgrLayout accepts.
void CopyRows(const DibHeader& h, std::span<const std::uint8_t> pixels, Image& picture) {
    const std::size_t stride = picture.stride();
    for (std::int32_t line = 0; line < picture.height(); ++line) {
        // Stored rows run from the bottom up, as in an ordinary bitmap, so only a top-down file
        // needs its order reversed.
        const std::int32_t stored = h.topDown ? picture.height() - 1 - line : line;
        const std::size_t offset = stride * static_cast<std::size_t>(line);
        // The last row may lack its padding, so it can be shorter than the stride.
        // CheckPixelDataHolds guarantees that offset never passes the end, which keeps the
        // subtraction from wrapping.
        const std::size_t count = std::min(stride, pixels.size() - offset);
        std::memcpy(picture.storedRow(stored), pixels.data() + offset, count);
        // Padding bits beyond the last pixel are kept 0 whatever the file held.
        const std::size_t usedBits = static_cast<std::size_t>(picture.width()) * picture.bitsPerPixel();
        std::uint8_t* row = picture.storedRow(stored);
        // For 10 pixels of 1 bit, usedBits % 8 is 2 and the mask becomes 0xC0, which keeps the two
        // leading bits of byte 1. The fill below then clears bytes 2 and 3.
        if (usedBits % 8) row[usedBits / 8] &= static_cast<std::uint8_t>(0xFF00 >> (usedBits % 8));
        std::fill(row + (usedBits + 7) / 8, row + stride, 0);
    }
}

// Run-length encoded rows (bottom-up). Pixels that the stream skips keep index 0.
Status DecodeRunLength(const DibHeader& h, std::span<const std::uint8_t> stream, Image& picture) {
    const bool four = h.compression == kRle4;
    const std::int64_t width = picture.width();
    const std::int64_t height = picture.height();
    std::int64_t x = 0, y = 0;
    // Pixels outside the picture are dropped, but x still moves on. A run past the right edge does
    // not wrap; only an end-of-line or delta code changes the row.
    auto put = [&](std::uint8_t index) {
        if (x < width && y < height)
            picture.setIndexAt(static_cast<std::int32_t>(x), static_cast<std::int32_t>(height - 1 - y), index);
        ++x;
    };
    ByteReader r(stream);
    // Ends at the last row even if no end-of-bitmap code follows.
    while (y < height) {
        const std::uint8_t count = r.u8();
        const std::uint8_t value = r.u8();
        if (r.failed()) return Corrupt(kBmp, "the run-length data ends before the last row");
        if (count > 0) {
            // A 4-bit run alternates two indices, high half first: count 5 with value 0x12 gives
            // 1, 2, 1, 2, 1.
            for (int i = 0; i < count; ++i) put(four ? ((i & 1) ? value & 0x0F : value >> 4) : value);
            continue;
        }
        if (value == 0) {
            x = 0;
            ++y;
        } else if (value == 1) {
            return {};
        } else if (value == 2) {
            // A delta moves right and up from the current position. If its bytes are missing they
            // read as 0, and the failed reader is noticed on the next pass.
            x += r.u8();
            y += r.u8();
        } else {
            // Values from 3 up announce that many literal pixels, padded to an even number of
            // bytes. Five 4-bit pixels take 3 bytes, so 4 are consumed; without the padding the
            // next code would be read one byte early.
            const std::size_t bytes = four ? (value + 1u) / 2 : value;
            const auto run = r.bytes(bytes + (bytes & 1));
            if (r.failed()) return Corrupt(kBmp, "a run of pixels is cut off");
            for (int i = 0; i < value; ++i) put(four ? ((i & 1) ? run[i / 2] & 0x0F : run[i / 2] >> 4) : run[i]);
        }
    }
    return {};
}

// The ICO transparency mask: 1-bit rows after the colour rows, set bits transparent. A 32-bit
// icon with any alpha in its pixels uses that instead.
void ApplyAndMask(std::span<const std::uint8_t> mask, Image& picture) {
    // Works on the decoded picture and may replace it by a 32-bit one, so references into its old
    // pixels must not be kept across the call.
    auto bits = picture.bits();
    if (picture.bitsPerPixel() == 32) {
        bool anyAlpha = false;
        for (std::size_t i = 3; i < bits.size() && !anyAlpha; i += 4) anyAlpha = bits[i] != 0;
        if (anyAlpha) {
            picture.setHasAlpha(true);
            return;
        }
        // With no alpha in use, the colours are made opaque first, so the picture is visible even
        // when the mask turns out to be absent.
        for (std::size_t i = 3; i < bits.size(); i += 4) bits[i] = 255;
    }
    const std::size_t stride = Image::StrideFor(picture.width(), 1);
    if (mask.size() < stride * static_cast<std::size_t>(picture.height())) return;  // absent in some files
    auto transparentAt = [&](std::int32_t x, std::int32_t y) {
        const std::size_t line = static_cast<std::size_t>(picture.height() - 1 - y);
        // The leftmost pixel is the highest bit: x = 10 is in byte 1, at bit 5.
        return ((mask[stride * line + static_cast<std::size_t>(x >> 3)] >> (7 - (x & 7))) & 1) != 0;
    };
    bool anySet = false;
    for (std::int32_t y = 0; y < picture.height() && !anySet; ++y)
        for (std::int32_t x = 0; x < picture.width() && !anySet; ++x) anySet = transparentAt(x, y);
    // A mask that hides nothing leaves the picture alone, so a palette icon keeps its depth and
    // palette.
    if (!anySet) return;
    Image rgba = Image::Create(picture.width(), picture.height(), 32).value();
    for (std::int32_t y = 0; y < picture.height(); ++y)
        for (std::int32_t x = 0; x < picture.width(); ++x) {
            Colour c = picture.pixelAt(x, y);
            c.alpha = transparentAt(x, y) ? 0 : 255;
            rgba.setPixelAt(x, y, c);
        }
    rgba.copyAttributesFrom(picture);
    rgba.setHasAlpha(true);
    picture = std::move(rgba);
}

// Below this many pixels a run-length bitmap is read whatever the size of its data.
constexpr std::int64_t kRunLengthFreePixels = std::int64_t{1} << 20;

// Whether the pixel data can hold the picture the header declares; asked before the picture is
// allocated, so that a small file claiming a huge picture costs nothing. Plain rows must all be
// there (the last one may lack its padding). Run-length data sets at most 255 pixels for every
// 2 bytes; its end-of-line, delta and end-of-bitmap codes can leave any part of a picture unset,
// so small pictures are read whatever their data, while a larger one needs data enough to set
// every pixel by runs, which is what writers make.
Status CheckPixelDataHolds(const DibHeader& h, std::size_t available) {
    if (h.compression == kRle8 || h.compression == kRle4) {
        // Cannot overflow, as both factors come from 32-bit fields. For 2000 by 1000 pixels the
        // data must have at least 15687 bytes, since 15686 * 255 / 2 is 1999965.
        const std::int64_t pixels = h.width * h.height;
        if (pixels > kRunLengthFreePixels && pixels > static_cast<std::int64_t>(available) * 255 / 2)
            return Corrupt(kBmp, "the run-length data of " + std::to_string(available) + " bytes cannot make " +
                                     std::to_string(pixels) + " pixels");
        return {};
    }
    const std::size_t stride = Image::StrideFor(h.width, h.bitCount);
    const std::size_t lastRow = (static_cast<std::size_t>(h.width) * h.bitCount + 7) / 8;
    // A 24-bit picture 3 pixels wide and 2 high has a stride of 12 and 9 used bytes per row, so 12
    // + 9 = 21 bytes are enough.
    const std::size_t needed = stride * static_cast<std::size_t>(h.height - 1) + lastRow;
    if (available < needed)
        return Corrupt(kBmp, "the pixel data is cut off (" + std::to_string(available) + " of " +
                                 std::to_string(needed) + " bytes)");
    return {};
}

// Tells whether the file's pixels already lie as blue, green, red and an optional fourth byte, so
// that DecodeDib can copy rows instead of converting pixel by pixel. A 16-bit picture never
// qualifies.
bool PlainBgrLayout(const DibHeader& h) {
    if (h.bitCount == 24) return true;
    return h.bitCount == 32 && h.masks[0] == 0xFF0000 && h.masks[1] == 0xFF00 && h.masks[2] == 0xFF &&
           (h.masks[3] == 0 || h.masks[3] == 0xFF000000u);
}

}  // namespace

// Decodes in a fixed order: header, picture size, amount of pixel data, and only then the
// allocation and the pixels. The row functions rely on the checks before them. pixelOffset counts
// from the start of the block; when it is empty, the pixels begin right after the colour table.
Result<Image> DecodeDib(std::span<const std::uint8_t> block, std::optional<std::size_t> pixelOffset,
                        const LoadOptions& options, bool andMaskFollows) {
    auto parsed = ParseHeader(block, pixelOffset, andMaskFollows);
    if (!parsed) return parsed.error();
    const DibHeader& h = *parsed;
    if (auto size = CheckPictureSize(kBmp, h.width, h.height, options); !size) return size.error();
    const std::size_t start = pixelOffset.value_or(h.tableOffset + h.tableEntries * h.entryBytes);
    if (start > block.size()) return Corrupt(kBmp, "the pixel data lies beyond the end of the file");
    auto pixels = block.subspan(start);
    const bool runLength = h.compression == kRle8 || h.compression == kRle4;
    // Cuts off whatever follows the encoded data. A declared size of 0, or one beyond the
    // available bytes, is ignored.
    if (runLength && h.sizeImage && h.sizeImage < pixels.size()) pixels = pixels.first(h.sizeImage);
    if (auto held = CheckPixelDataHolds(h, pixels.size()); !held) return held.error();

    const bool masked = h.bitCount >= 16;
    // Palette pictures may carry unchecked mask values from a large header, so the depth is tested
    // first.
    const bool alpha = masked && h.masks[3] != 0;
    // Depths up to 8 are kept. A 16-bit picture becomes 24-bit, or 32-bit if it has an alpha mask;
    // 24 and 32 stay as they are.
    auto made = NewPicture(kBmp, h.width, h.height, masked ? (alpha || h.bitCount == 32 ? 32 : 24) : h.bitCount,
                           options, h.bitCount <= 8 ? ReadPalette(block, h) : std::vector<Colour>{});
    if (!made) return made;
    Image& picture = *made;
    if (runLength) {
        if (auto status = DecodeRunLength(h, pixels, picture); !status) return status.error();
    } else {
        if (masked && !PlainBgrLayout(h))
            DecodeMaskedRows(h, pixels, picture);
        else
            CopyRows(h, pixels, picture);
        // Icons keep alpha in the fourth byte of 32-bit rows; other bitmaps without an alpha
        // mask leave it meaningless.
        if (h.bitCount == 32 && !alpha && !andMaskFollows)
            for (std::size_t i = 3; i < picture.bits().size(); i += 4) picture.bits()[i] = 255;
        // Set before ApplyAndMask, which may turn the flag on and must have the last word.
        picture.setHasAlpha(alpha);
        if (andMaskFollows) {
            const std::size_t colourBytes = Image::StrideFor(h.width, h.bitCount) * static_cast<std::size_t>(h.height);
            // The offset is clamped because the last colour row may lack its padding; the mask is
            // then empty, and ApplyAndMask treats it as absent.
            ApplyAndMask(pixels.subspan(std::min(pixels.size(), colourBytes)), picture);
        }
    }
    // Comes last because ApplyAndMask may have put a new image in place of the first one.
    picture.setResolution(DpiFromPixelsPerMetre(h.xPixelsPerMetre), DpiFromPixelsPerMetre(h.yPixelsPerMetre));
    return made;
}

// Writes a 40-byte header and the palette, without pixels. storedHeight goes into the height field
// alone, while the image size is computed from the picture's real height, so a caller can declare
// more rows than the picture has. The height is positive for bottom-up rows, which lets callers
// append the picture's bits unchanged.
Bytes DibHeaderAndPalette(const Image& picture, std::int32_t storedHeight) {
    ByteWriter w;
    const auto paletteSize = static_cast<std::uint32_t>(picture.hasPalette() ? picture.palette().size() : 0);
    w.u32le(40);
    w.u32le(static_cast<std::uint32_t>(picture.width()));
    w.u32le(static_cast<std::uint32_t>(storedHeight));
    w.u16le(1);
    w.u16le(static_cast<std::uint16_t>(picture.bitsPerPixel()));
    w.u32le(kRgb);
    w.u32le(static_cast<std::uint32_t>(picture.stride() * static_cast<std::size_t>(picture.height())));
    w.u32le(static_cast<std::uint32_t>(PixelsPerMetreFromDpi(picture.dpiX())));
    w.u32le(static_cast<std::uint32_t>(PixelsPerMetreFromDpi(picture.dpiY())));
    // The real number of entries, which may be below the depth's maximum; a reader finds the
    // pixels by it.
    w.u32le(paletteSize);
    w.u32le(0);
    for (std::uint32_t i = 0; i < paletteSize; ++i) {
        const Colour c = picture.palette()[i];
        w.u8(c.blue);
        w.u8(c.green);
        w.u8(c.red);
        w.u8(0);
    }
    return w.take();
}

// Reads the 14-byte file header and hands the rest to DecodeDib. Missing bytes read as 0, so an
// empty input fails the signature test and is reported as an unknown format, not as a damaged
// file.
Result<Image> DecodeBmp(std::span<const std::uint8_t> data, const LoadOptions& options) {
    ByteReader r(data);
    if (r.u8() != 'B' || r.u8() != 'M') return MakeError(ErrorKind::UnknownFormat, "not a BMP file");
    // Passes over the file size and the reserved fields, which are not checked.
    r.skip(8);
    const std::uint32_t offBits = r.u32le();
    if (r.failed()) return Corrupt(kBmp, "the file header is cut off");
    std::optional<std::size_t> pixelOffset;
    if (offBits != 0) {
        if (offBits < 14 || offBits > data.size()) return Corrupt(kBmp, "the pixel offset lies outside the file");
        // Made relative to the block, which starts after the file header: 54 in the file becomes
        // 40. An offset of 0 is taken as not given.
        pixelOffset = offBits - 14;
    }
    return DecodeDib(data.subspan(14), pixelOffset, options);
}

// Puts the file header before the same block that PackedDibFromImage makes.
Result<Bytes> EncodeBmp(const Image& picture, const SaveOptions&) {
    const Bytes info = DibHeaderAndPalette(picture, picture.height());
    const std::size_t total = 14 + info.size() + picture.bits().size();
    // Both the total size and the pixel offset are 32-bit fields, so the casts below depend on
    // this test.
    if (total > UINT32_MAX) return MakeError(ErrorKind::TooLarge, "the picture is too large for a BMP file");
    ByteWriter w;
    w.u8('B');
    w.u8('M');
    w.u32le(static_cast<std::uint32_t>(total));
    w.u32le(0);
    // The pixels follow the palette directly: at 54 without one, at 14 + 40 + 1024 = 1078 with 256
    // colours.
    w.u32le(static_cast<std::uint32_t>(14 + info.size()));
    w.append(info);
    w.append(picture.bits());
    return w.take();
}

}  // namespace image::detail

namespace image {

// A null picture gives an empty block. Otherwise the result is a BMP file without its first 14
// bytes.
std::vector<std::uint8_t> PackedDibFromImage(const Image& picture) {
    if (picture.isNull()) return {};
    auto block = detail::DibHeaderAndPalette(picture, picture.height());
    block.insert(block.end(), picture.bits().begin(), picture.bits().end());
    return block;
}

// There is no file header to give a pixel offset, so the pixel position follows from the header
// and the table size.
Result<Image> ImageFromPackedDib(std::span<const std::uint8_t> dib, const LoadOptions& options) {
    return detail::DecodeDib(dib, std::nullopt, options);
}

}  // namespace image
