// Measuring packed DIBs and the image type codes of file extensions.
#include <cstring>
#include <functional>

#include "core/model/entities/image/ImageTypeCodes.h"
#include "core/model/entities/image/PackedDib.h"
#include "tests/core/model/entities/image/DibTestSupport.h"

namespace {

using namespace dib_test;

// Makes a block of headerSize plus extra bytes, all zero behind the header fields. A negative
// height is stored as given.
Bytes InfoBlock(int width, int height, int bits, std::uint32_t clrUsed, std::size_t extra,
                std::uint32_t compression = gdi::BI_RGB, std::uint32_t headerSize = 40) {
    gdi::BITMAPINFOHEADER header;
    header.biSize = headerSize;
    header.biWidth = width;
    header.biHeight = height;
    header.biBitCount = static_cast<std::uint16_t>(bits);
    header.biClrUsed = clrUsed;
    header.biCompression = compression;
    Bytes block(headerSize + extra, 0);
    // Copies the whole header structure whatever headerSize says, so headerSize plus extra must be
    // at least its size; the case with a header size of 20 relies on its large extra part.
    std::memcpy(block.data(), &header, sizeof header);
    return block;
}

// The core header's counterpart of InfoBlock: width and height are unsigned 16-bit values here, so
// no negative height can be given.
Bytes CoreBlock(std::uint16_t width, std::uint16_t height, std::uint16_t bits, std::size_t extra) {
    gdi::BITMAPCOREHEADER header;
    header.bcWidth = width;
    header.bcHeight = height;
    header.bcBitCount = bits;
    Bytes block(12 + extra, 0);
    std::memcpy(block.data(), &header, sizeof header);
    return block;
}

struct MeasureCase {
    const char* name;
    Bytes block;
    // Palette bytes follow from the header kind: 256 colours take 1024 bytes at four each behind
    // an info header, but 768 at three each behind a core header.
    std::uint32_t colours, paletteBytes;
    std::uint16_t bitCount;
    std::int32_t width, height;
    // Empty when the pixels cannot be located; FindDIBBits is then expected to return nothing.
    std::optional<std::size_t> bitsOffset;
};

TEST(PackedDib, MeasuresInfoAndCoreHeadersAndRefusesWhatItCannotHold) {
    // Colour masks behind a 40-byte header move the pixels by 12 bytes yet count neither as
    // colours nor as palette. A width of 40000 would turn negative if read as signed 16 bits.
    // Where the table runs past the block, the header's values are still reported and only the
    // offset is missing; a bad or cut header gives zeros throughout.
    const MeasureCase cases[] = {
        {"8 bits, all colours", InfoBlock(3, 2, 8, 0, 1024 + 8), 256, 1024, 8, 3, 2, 40 + 1024},
        {"8 bits, 20 colours used", InfoBlock(3, 2, 8, 20, 80 + 8), 20, 80, 8, 3, 2, 40 + 80},
        {"4 bits", InfoBlock(5, -2, 4, 0, 64 + 8), 16, 64, 4, 5, -2, 40 + 64},
        {"1 bit", InfoBlock(9, 1, 1, 0, 8 + 4), 2, 8, 1, 9, 1, 40 + 8},
        {"24 bits, no table", InfoBlock(2, 2, 24, 0, 16), 0, 0, 24, 2, 2, 40},
        {"24 bits with a table", InfoBlock(2, 2, 24, 3, 12 + 16), 3, 12, 24, 2, 2, 40 + 12},
        {"32 bits with colour masks behind the header", InfoBlock(1, 1, 32, 0, 12 + 4, gdi::BI_BITFIELDS), 0, 0, 32, 1,
         1, 40 + 12},
        {"a longer header keeps its masks inside", InfoBlock(1, 1, 32, 0, 4, gdi::BI_BITFIELDS, 124), 0, 0, 32, 1, 1,
         124},
        {"core header, sizes unsigned", CoreBlock(40000, 2, 8, 768), 256, 768, 8, 40000, 2, 12 + 768},
        {"core header, 24 bits", CoreBlock(2, 2, 24, 16), 0, 0, 24, 2, 2, 12},
        {"colour table beyond the block", InfoBlock(3, 2, 8, 0, 100), 256, 1024, 8, 3, 2, std::nullopt},
        {"header size neither 12 nor 40 or more", InfoBlock(3, 2, 8, 0, 1024, gdi::BI_RGB, 20), 0, 0, 0, 0, 0,
         std::nullopt},
        {"block shorter than its header", Bytes{40, 0, 0, 0, 3, 0}, 0, 0, 0, 0, 0, std::nullopt},
        {"no block", Bytes{}, 0, 0, 0, 0, 0, std::nullopt},
    };
    for (const MeasureCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ux::DIBNumColors(c.block), c.colours);
        EXPECT_EQ(ux::PaletteSize(c.block), c.paletteBytes);
        EXPECT_EQ(ux::DIBBitCount(c.block), c.bitCount);
        EXPECT_EQ(ux::DIBWidth(c.block), c.width);
        EXPECT_EQ(ux::DIBHeight(c.block), c.height);
        EXPECT_EQ(ux::DIBBitsOffset(c.block), c.bitsOffset);
        // The pixels run from the offset to the block's end: in the first case 1072 - 1064 leaves
        // 8 bytes, two rows of 3 pixels padded to 4.
        EXPECT_EQ(ux::FindDIBBits(c.block).size(), c.bitsOffset ? c.block.size() - *c.bitsOffset : 0u);
    }
}

TEST(PackedDib, LayoutNeedsEveryRowOfAnUncompressedPicture) {
    // Five pixels of 4 bits need 20 bits, so 3 bytes padded to 4. With 40 header bytes, 64 for the
    // palette and three rows the block has 116 bytes.
    const Bytes whole = MakeDib(5, 3, 4, std::vector<std::uint32_t>(15, 1), std::vector<std::uint32_t>(16));
    const auto layout = ux::UncompressedLayout(whole);
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->rowBytes, 4u);
    EXPECT_EQ(layout->bitsOffset, 40u + 64u);
    EXPECT_FALSE(layout->topDown);

    // The byte dropped is only padding of the last row, and the block is refused all the same.
    const Bytes shortOfARow(whole.begin(), whole.end() - 1);
    EXPECT_FALSE(ux::UncompressedLayout(shortOfARow));

    Bytes topDown = whole;
    auto header = HeaderOf(topDown);
    // A negative height marks rows stored from the top; the layout reports that as a flag and
    // gives the height as positive 3.
    header.biHeight = -3;
    SetHeader(topDown, header);
    ASSERT_TRUE(ux::UncompressedLayout(topDown));
    EXPECT_TRUE(ux::UncompressedLayout(topDown)->topDown);
    EXPECT_EQ(ux::UncompressedLayout(topDown)->height, 3);

    // Each change alone must be enough for a refusal. INT32_MIN has no positive counterpart in 32
    // bits, and 0x40000000 pixels of 4 bits make 2^32 bits, which would wrap to 0 in 32-bit
    // arithmetic.
    const std::function<void(gdi::BITMAPINFOHEADER&)> refused[] = {
        [](auto& h) { h.biCompression = gdi::BI_RLE4; },
        [](auto& h) { h.biBitCount = 2; },
        [](auto& h) { h.biWidth = 0; },
        [](auto& h) { h.biHeight = INT32_MIN; },
        [](auto& h) { h.biWidth = 0x40000000; },
    };
    for (const auto& change : refused) {
        // Starts from a fresh copy each time, so the changes do not add up.
        Bytes damaged = whole;
        auto h = HeaderOf(damaged);
        change(h);
        SetHeader(damaged, h);
        EXPECT_FALSE(ux::UncompressedLayout(damaged));
    }
}

TEST(ImageTypeCodes, NameTheKitFormatOfAnExtensionInAnyCase) {
    // Code 0 stands for an extension that is not known, the empty one included. "bm" and "jpgx"
    // make sure that neither a part of a known name nor a longer one matches, and "pbm" stays
    // unknown although "pnm", "pgm" and "ppm" share 14.
    const std::pair<const char*, int> cases[] = {
        {"bmp", 1},  {"GIF", 2},  {"jpg", 3},  {"JPEG", 3}, {"png", 4},  {"ico", 5},  {"tif", 6},
        {"TiFf", 6}, {"tga", 7},  {"pcx", 8},  {"wbmp", 9}, {"wmf", 10}, {"emf", 10}, {"jp2", 11},
        {"j2k", 11}, {"jpc", 12}, {"j2c", 12}, {"pgx", 13}, {"pnm", 14}, {"pgm", 14}, {"PPM", 14},
        {"ras", 15}, {"", 0},     {"pbm", 0},  {"jpgx", 0}, {"bm", 0},   {"txt", 0},
    };
    for (const auto& [extension, code] : cases) EXPECT_EQ(ux::ImageTypeFromExtension(extension), code) << extension;
}

}  // namespace
