// Painting device-independent bitmaps: the pixel formats, row orders, stretching, mirroring, the
// raster operations, and bitmaps that must be refused.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/gdi/DeviceContext.h"
#include "tests/platform/gdi/Canvas.h"

namespace gdi_test {
namespace {

using namespace gdi;

constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kGreen = RGB(0, 255, 0);

using Bytes = std::vector<std::uint8_t>;

// Appends the value low byte first, as bitmap files store it.
void PutU32(Bytes& bytes, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes.push_back(std::uint8_t(value >> (8 * i)));
}
void PutU16(Bytes& bytes, std::uint16_t value) {
    bytes.push_back(std::uint8_t(value));
    bytes.push_back(std::uint8_t(value >> 8));
}

// A 40-byte header and a colour table of COLORREFs (written blue, green, red, 0).
Bytes Info(std::int32_t width, std::int32_t height, std::uint16_t bitCount, std::uint32_t compression = BI_RGB,
           std::vector<COLORREF> colors = {}, std::uint32_t colorsUsed = 0) {
    Bytes bytes;
    PutU32(bytes, 40);
    // The cast keeps the bit pattern of a negative number, so a height of -2 is stored as
    // 0xFFFFFFFE and reads back as a top-down bitmap.
    PutU32(bytes, std::uint32_t(width));
    PutU32(bytes, std::uint32_t(height));
    PutU16(bytes, 1);
    PutU16(bytes, bitCount);
    PutU32(bytes, compression);
    for (int i = 0; i < 3; ++i) PutU32(bytes, 0);  // size, resolution
    // Zero stands for a full table, which is 2 entries at 1 bit and 256 at 8 bits. A shorter table
    // needs its count given here.
    PutU32(bytes, colorsUsed);
    PutU32(bytes, 0);
    for (COLORREF c : colors) {
        bytes.insert(bytes.end(), {GetBValue(c), GetGValue(c), GetRValue(c), 0});
    }
    return bytes;
}

// The first argument is taken by value, so the caller's header is not changed.
Bytes Concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Paints the whole bitmap unstretched at (x, y).
int Paint(Canvas& canvas, const Bytes& info, const Bytes& bits, int width, int height, int x = 0, int y = 0,
          DWORD rop = SRCCOPY) {
    // The return value is the number of rows painted, or 0 if the bitmap is refused.
    return canvas.dc.StretchDIBits(x, y, width, height, 0, 0, width, height, bits, info, DIB_RGB_COLORS, rop);
}

// Turns the top left part of the canvas into text, one letter per pixel and one line per row, so
// that a failure shows both pictures. A colour missing from the legend comes out as '?'.
std::string Picture(const Canvas& canvas, int width, int height, const std::vector<std::pair<COLORREF, char>>& legend) {
    std::string text;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            char symbol = '?';
            for (auto [color, c] : legend) {
                if (canvas.At(x, y) == color) symbol = c;
            }
            text += symbol;
        }
        text += '\n';
    }
    return text;
}

TEST(GdiDib, OneBitBottomUpRowsComeOutUpright) {
    // 10 pixels wide: two bytes of bits, padded to four per row. Stored bottom row first.
    const Bytes info = Info(10, 2, 1, BI_RGB, {kRed, kBlue});
    // The highest bit is the leftmost pixel, so pixel 9 is the second highest bit of the second
    // byte. A set bit picks colour 1, blue, and a clear one picks red.
    const Bytes bits = {0b10000000, 0b01000000, 0, 0,   // bottom row: pixels 0 and 9
                        0b11110000, 0b00000000, 0, 0};  // top row: pixels 0..3
    Canvas canvas(12, 3);
    EXPECT_EQ(Paint(canvas, info, bits, 10, 2), 2);
    EXPECT_EQ(Picture(canvas, 12, 3, {{kRed, 'r'}, {kBlue, 'b'}, {kWhite, '.'}}),
              "bbbbrrrrrr..\n"
              "brrrrrrrrb..\n"
              "............\n");
}

TEST(GdiDib, TwentyFourBitRowsArePaddedToFourBytes) {
    // 3 pixels of 3 bytes each: 9 bytes and 3 bytes of padding per row, blue-green-red.
    const Bytes info = Info(3, 2, 24);
    // The padding bytes are 9 and not 0 so that a reader stepping 9 bytes per row instead of 12
    // would start the top row with them and show a wrong colour.
    const Bytes bits = {0,   0,   255, 0, 255, 0, 255, 0, 0,   9, 9, 9,   // bottom: red green blue
                        255, 255, 255, 0, 0,   0, 0,   0, 255, 9, 9, 9};  // top: white black red
    // A grey background tells the white pixel of the bitmap from pixels that were never painted.
    Canvas canvas(5, 4, RGB(7, 7, 7));
    Paint(canvas, info, bits, 3, 2, 1, 1);
    EXPECT_EQ(canvas.At(1, 1), kWhite);
    EXPECT_EQ(canvas.At(2, 1), RGB(0, 0, 0));
    EXPECT_EQ(canvas.At(3, 1), kRed);
    EXPECT_EQ(canvas.At(1, 2), kRed);
    EXPECT_EQ(canvas.At(2, 2), kGreen);
    EXPECT_EQ(canvas.At(3, 2), kBlue);
    EXPECT_EQ(canvas.At(0, 0), RGB(7, 7, 7));
    EXPECT_EQ(canvas.At(4, 3), RGB(7, 7, 7));
}

TEST(GdiDib, EveryPixelFormatReadsTheSameTwoByTwoPicture) {
    // The picture: top row red, green; bottom row blue, white.
    struct FormatCase {
        const char* name;
        Bytes info;
        Bytes bits;
    };
    // With BI_BITFIELDS the three masks, in the order red, green, blue, follow the 40-byte header
    // directly.
    Bytes masks565 = Info(2, 2, 16, BI_BITFIELDS);
    PutU32(masks565, 0xF800);
    PutU32(masks565, 0x07E0);
    PutU32(masks565, 0x001F);
    // In the 4-bit case the high half of a byte is the left pixel, so 0x23 is blue then white. In
    // the 5-5-5 case the bytes 0x00, 0x7C form 0x7C00, all five red bits set, which must widen to
    // 255 and not to 248. The last case has a negative height, so its first row is the top one.
    const FormatCase cases[] = {
        {"4-bit", Info(2, 2, 4, BI_RGB, {kRed, kGreen, kBlue, kWhite}, 4), {0x23, 0, 0, 0, 0x01, 0, 0, 0}},
        {"8-bit", Info(2, 2, 8, BI_RGB, {kWhite, kRed, kGreen, kBlue}, 4), {3, 0, 0, 0, 1, 2, 0, 0}},
        {"16-bit 5-5-5", Info(2, 2, 16), {0x1F, 0x00, 0xFF, 0x7F, 0x00, 0x7C, 0xE0, 0x03}},
        {"16-bit masks 5-6-5", masks565, {0x1F, 0x00, 0xFF, 0xFF, 0x00, 0xF8, 0xE0, 0x07}},
        {"32-bit top-down", Info(2, -2, 32), {0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0, 255, 255, 255, 0}},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas canvas(2, 2);
        // The canvas starts out white, which would hide a white pixel that was never painted.
        canvas.image.fill(Qt::black);
        EXPECT_EQ(Paint(canvas, c.info, c.bits, 2, 2), 2);
        EXPECT_EQ(canvas.At(0, 0), kRed);
        EXPECT_EQ(canvas.At(1, 0), kGreen);
        EXPECT_EQ(canvas.At(0, 1), kBlue);
        EXPECT_EQ(canvas.At(1, 1), kWhite);
    }
}

TEST(GdiDib, RunLengthEncodedBitmapsLeaveSkippedPixelsAlone) {
    // 4 x 3, bottom row first. Bottom: a run of 3 of colour 1, end of line. Middle: a move of
    // 1 right and 1 down lands in the top row at x 1: 3 literal pixels of colours 2, 1, 2, end
    // of bitmap. The middle row and the rest stay as they were.
    const Bytes rle8 = {3, 1, 0, 0, 0, 2, 1, 1, 0, 3, 2, 1, 2, 0, 0, 1};
    // The same picture with two pixels to a byte. The literals 2, 1, 2 fill 0x21 and the high half
    // of 0x20; that is two bytes, already even, so no padding follows.
    const Bytes rle4 = {3, 0x11, 0, 0, 0, 2, 1, 1, 0, 3, 0x21, 0x20, 0, 1};
    for (auto [compression, bitCount, bits] : {std::tuple{BI_RLE8, 8, rle8}, std::tuple{BI_RLE4, 4, rle4}}) {
        SCOPED_TRACE(compression);
        Canvas canvas(4, 3);
        const Bytes info = Info(4, 3, std::uint16_t(bitCount), compression, {kWhite, kRed, kBlue}, 3);
        EXPECT_EQ(Paint(canvas, info, bits, 4, 3), 3);
        canvas.dc.SetPixel(0, 0, kGreen);
        EXPECT_EQ(Picture(canvas, 4, 3, {{kRed, 'r'}, {kBlue, 'b'}, {kWhite, '.'}, {kGreen, 'g'}}),
                  "gbrb\n"
                  "....\n"
                  "rrr.\n");
    }
}

TEST(GdiDib, StretchingAndMirroringPickTheSourcePixelUnderEachDestinationPixel) {
    const Bytes info = Info(2, 2, 8, BI_RGB, {kRed, kGreen, kBlue, kWhite}, 4);
    const Bytes bits = {2, 3, 0, 0, 0, 1, 0, 0};  // top row red green, bottom blue white
    const std::vector<std::pair<COLORREF, char>> legend = {
        {kRed, 'r'}, {kGreen, 'g'}, {kBlue, 'b'}, {kWhite, 'w'}, {RGB(0, 0, 0), '.'}};
    struct StretchCase {
        const char* name;
        int x, y, width, height;
        std::string expected;
    };
    // A negative size runs back from the given corner, which is itself included: x 3 with width -4
    // covers columns 3 down to 0, and y 3 with height -2 covers rows 3 and 2. In the halved case
    // the middle of the one destination pixel falls at 0.5 * 2 = 1 in both directions, which picks
    // source pixel (1, 1), the white one.
    const StretchCase cases[] = {
        {"double", 0, 0, 4, 4, "rrgg\nrrgg\nbbww\nbbww\n"},
        {"mirrored across", 3, 0, -4, 2, "ggrr\nwwbb\n....\n....\n"},
        {"upside down", 0, 3, 2, -2, "....\n....\nbw..\nrg..\n"},
        {"halved", 0, 0, 1, 1, "w...\n....\n....\n....\n"},
    };
    for (const StretchCase& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas canvas(4, 4);
        canvas.image.fill(Qt::black);
        canvas.dc.StretchDIBits(c.x, c.y, c.width, c.height, 0, 0, 2, 2, bits, info, DIB_RGB_COLORS, SRCCOPY);
        EXPECT_EQ(Picture(canvas, 4, 4, legend), c.expected);
    }
}

TEST(GdiDib, SourceRectangleCountsRowsFromTheBottomOfABottomUpBitmap) {
    // 1 x 4 bitmap, bottom row first: red, green, blue, white (white on top).
    const Bytes info = Info(1, 4, 8, BI_RGB, {kRed, kGreen, kBlue, kWhite}, 4);
    // Each row is a single index byte padded to four.
    const Bytes bits = {0, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0};
    Canvas canvas(1, 2);
    // The two rows from row 1 up: green and blue, blue on top.
    canvas.dc.StretchDIBits(0, 0, 1, 2, 0, 1, 1, 2, bits, info, DIB_RGB_COLORS, SRCCOPY);
    EXPECT_EQ(canvas.At(0, 0), kBlue);
    EXPECT_EQ(canvas.At(0, 1), kGreen);
}

TEST(GdiDib, RasterOperationsCombineBrushPictureAndScreen) {
    const COLORREF screen = RGB(0x5A, 0xC3, 0x0F);
    const COLORREF picture = RGB(0x33, 0x66, 0xF0);
    const COLORREF brush = RGB(0x81, 0x18, 0x7E);
    const Bytes info = Info(1, 1, 24);
    // One pixel of three bytes in the order blue, green, red, and one byte of padding to complete
    // the row.
    const Bytes bits = {GetBValue(picture), GetGValue(picture), GetRValue(picture), 0};
    struct RopCase {
        const char* name;
        DWORD rop;
        std::uint32_t expected;
    };
    // All three values have the same byte order, so whole-value operations give the same result as
    // working on one channel at a time. For SRCAND the red byte is 0x33 & 0x5A = 0x12.
    const std::uint32_t s = picture, d = screen, p = brush;
    const RopCase cases[] = {
        {"SRCCOPY", SRCCOPY, s},
        {"SRCAND", SRCAND, s & d},
        {"SRCPAINT", SRCPAINT, s | d},
        {"SRCINVERT", SRCINVERT, s ^ d},
        {"NOTSRCCOPY", NOTSRCCOPY, ~s},
        {"SRCERASE", SRCERASE, s & ~d},
        {"NOTSRCERASE", NOTSRCERASE, ~(s | d)},
        {"MERGEPAINT", MERGEPAINT, ~s | d},
        {"DSTINVERT", DSTINVERT, ~d},
        {"PATCOPY", PATCOPY, p},
        {"MERGECOPY", MERGECOPY, p & s},
        {"PATINVERT", PATINVERT, p ^ d},
        {"BLACKNESS", BLACKNESS, 0},
        {"WHITENESS", WHITENESS, ~0u},
    };
    for (const RopCase& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas canvas(2, 1, screen);
        canvas.dc.SelectObject(CreateSolidBrush(brush));
        Paint(canvas, info, bits, 1, 1, 0, 0, c.rop);
        // Inverting also sets the top byte, which is not part of a colour, so it is masked off
        // before comparing.
        EXPECT_EQ(canvas.At(0, 0), c.expected & 0x00FFFFFF);
        // The second pixel lies outside the 1 x 1 destination and must keep the screen colour.
        EXPECT_EQ(canvas.At(1, 0), screen);
    }
}

TEST(GdiDib, DamagedOrUnsupportedBitmapsAreRefusedAndPaintNothing) {
    const Bytes good = Info(2, 2, 24);
    // Two pixels of three bytes make 6, padded to 8, times two rows: 16 bytes is the exact
    // minimum, and the first case below gives 15.
    const Bytes goodBits(16, 0);
    Bytes hugeTable = Info(2, 2, 8);
    // Together with the next line this makes the count 0x7F0000FF. Times four bytes per entry it
    // no longer fits in 32 bits, so a size check done in 32 bits could wrap round and let it
    // through.
    hugeTable[32] = 0xFF;  // biClrUsed far beyond the bytes given
    hugeTable[35] = 0x7F;
    struct RefusedCase {
        const char* name;
        Bytes info;
        Bytes bits;
        unsigned usage;
    };
    // Each entry breaks one thing. Dropping the first four bytes of the good header puts its
    // width, 2, where the header size is expected. The 8-bit case with no colours leaves the count
    // at 0, which calls for 256 entries that are not there. Run-length data may only be stored
    // bottom-up, so the negative height is refused.
    const RefusedCase cases[] = {
        {"pixels one byte short", good, Bytes(15, 0), DIB_RGB_COLORS},
        {"palette colours", good, goodBits, DIB_PAL_COLORS},
        {"unknown header size", Bytes(good.begin() + 4, good.end()), goodBits, DIB_RGB_COLORS},
        {"header cut short", Bytes(good.begin(), good.begin() + 30), goodBits, DIB_RGB_COLORS},
        {"bit count 7", Info(2, 2, 7), goodBits, DIB_RGB_COLORS},
        {"colour table missing", Info(2, 2, 8), goodBits, DIB_RGB_COLORS},
        {"colour table count too large", hugeTable, goodBits, DIB_RGB_COLORS},
        {"zero width", Info(0, 2, 24), goodBits, DIB_RGB_COLORS},
        {"top-down run-length", Info(2, -2, 8, BI_RLE8, {kRed}, 1), goodBits, DIB_RGB_COLORS},
        {"compressed as JPEG", Info(2, 2, 24, 4), goodBits, DIB_RGB_COLORS},
    };
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas canvas(4, 4);
        const QImage before = canvas.image.copy();
        EXPECT_EQ(canvas.dc.StretchDIBits(0, 0, 2, 2, 0, 0, 2, 2, c.bits, c.info, c.usage, SRCCOPY), 0);
        // Refusal has to come before the first pixel is written; a bitmap that turns out bad
        // halfway would otherwise leave some rows painted.
        EXPECT_TRUE(canvas.ChangedFrom(before).empty());
    }
}

TEST(GdiDib, PackedBitmapsFindTheirPixelsAfterTableAndMasks) {
    Canvas canvas(2, 1);
    // A packed bitmap is one block, so the start of the pixels has to be worked out: 40 bytes of
    // header and 2 * 4 of colour table put them at byte 48. Colour 1 is blue.
    EXPECT_EQ(canvas.dc.StretchPackedDIB(0, 0, 1, 1, 0, 0, 1, 1,
                                         Concat(Info(1, 1, 8, BI_RGB, {kRed, kBlue}, 2), {1, 0, 0, 0}), SRCCOPY),
              1);
    EXPECT_EQ(canvas.At(0, 0), kBlue);
    Bytes masked = Info(1, 1, 32, BI_BITFIELDS);
    // These masks are the reverse of the usual 32-bit order, where blue is in the low byte. If
    // they were ignored, red and blue would come out swapped. They take 12 bytes, so the pixel
    // starts at byte 52.
    PutU32(masked, 0x000000FF);  // red in the low byte
    PutU32(masked, 0x0000FF00);
    PutU32(masked, 0x00FF0000);
    canvas.dc.StretchPackedDIB(1, 0, 1, 1, 0, 0, 1, 1, Concat(masked, {0x12, 0x34, 0x56, 0}), SRCCOPY);
    EXPECT_EQ(canvas.At(1, 0), RGB(0x12, 0x34, 0x56));
    // Twenty bytes cannot hold even the 40-byte header.
    EXPECT_EQ(canvas.dc.StretchPackedDIB(0, 0, 1, 1, 0, 0, 1, 1, Bytes(20, 0), SRCCOPY), 0);
}

TEST(GdiDib, SetDIBitsToDevicePaintsOnlyTheRowsItIsGiven) {
    // A 1 x 4 bitmap of which rows 1 and 2 (from the bottom) are given: green, then blue.
    const Bytes info = Info(1, 4, 24);
    const Bytes band = {0, 255, 0, 0, 255, 0, 0, 0};
    Canvas canvas(1, 4);
    // The arguments 1, 2 are the first row given and the number of rows. Counted from the bottom
    // of the four, row 1 lands at y 2 and row 2 at y 1, while the rows not given stay white. The
    // result is the number of rows painted.
    EXPECT_EQ(canvas.dc.SetDIBitsToDevice(0, 0, 1, 4, 0, 0, 1, 2, band, info, DIB_RGB_COLORS), 2);
    EXPECT_EQ(canvas.At(0, 0), kWhite);
    EXPECT_EQ(canvas.At(0, 1), kBlue);
    EXPECT_EQ(canvas.At(0, 2), kGreen);
    EXPECT_EQ(canvas.At(0, 3), kWhite);
    // Three rows need 12 bytes and the band holds 8, so the call is refused.
    EXPECT_EQ(canvas.dc.SetDIBitsToDevice(0, 0, 1, 4, 0, 0, 1, 3, band, info, DIB_RGB_COLORS), 0);
}

}  // namespace
}  // namespace gdi_test
