/*
 * Turns the operand line and hexadecimal text of an embedded picture into a bitmap placed in
 * millimetres. The header is parsed first, and its size and depth then decide how many bytes the
 * text must hold. Decoding checks depth, digits and length in that order before it allocates the
 * picture, then copies row by row, turning the rows upside down and padding them.
 */
#include "core/model/tools/IllustratorRaster.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "core/model/tools/TextFileReader.h"

namespace ux {

namespace {

// Takes whole numbers only: "8.0" gives 8, "8.5" and "-1" give nothing. The upper limit is tested
// before the cast, since converting a double that does not fit the integer is undefined.
std::optional<std::int32_t> ParseCount(std::string_view text) {
    const auto value = ParseDecimal(text);
    if (!value || *value != std::floor(*value) || *value < 0 ||
        *value > static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return std::nullopt;
    return static_cast<std::int32_t>(*value);
}

std::string_view WithoutBracket(std::string_view token, char bracket, bool atFront) {
    if (!token.empty() && (atFront ? token.front() : token.back()) == bracket)
        return atFront ? token.substr(1) : token.substr(0, token.size() - 1);
    return token;
}

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The bytes the hexadecimal digits spell, blanks skipped; nothing for any other character.
std::optional<std::vector<std::uint8_t>> HexBytes(std::string_view text) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(text.size() / 2);
    // The first digit of a pair waits here, -1 meaning none: "4F" stores 4, then pushes 4 * 16 +
    // 15 = 79. An odd last digit never gets a partner and is dropped.
    int high = -1;
    for (const char c : text) {
        if (c == ' ' || c == '\t') continue;
        const int digit = HexDigitValue(c);
        if (digit < 0) return std::nullopt;
        if (high < 0) {
            high = digit;
        } else {
            bytes.push_back(static_cast<std::uint8_t>(high * 16 + digit));
            high = -1;
        }
    }
    return bytes;
}

// Bytes of one row as the file gives it, without fill.
std::uint64_t SourceRowBytes(const IllustratorRasterHeader& header) {
    const auto width = static_cast<std::uint64_t>(header.width);
    switch (header.bitsPerPixel) {
    case 24:
        return width * 3;
    case 8:
        return width;
    default:
        // One bit a pixel, rounded up: 10 pixels take (10 + 7) / 8 = 2 bytes.
        return (width + 7) / 8;
    }
}

void CopyRow(const std::uint8_t* source, std::uint8_t* target, std::uint64_t sourceBytes, int bitsPerPixel) {
    if (bitsPerPixel != 24) {
        std::copy(source, source + sourceBytes, target);
        return;
    }
    // Swaps the first and third byte of each pixel, red and blue; rows of other depths are copied
    // as they are.
    for (std::uint64_t i = 0; i + 2 < sourceBytes; i += 3) {
        target[i] = source[i + 2];
        target[i + 1] = source[i + 1];
        target[i + 2] = source[i];
    }
}

}  // namespace

std::optional<IllustratorRasterHeader> ParseRasterHeader(const std::vector<std::string>& tokens,
                                                         double millimetresPerPoint) {
    // The indices below rely on this count; brackets must be attached to the first and sixth
    // token, as in "[1" and "0]".
    if (tokens.size() != 18) return std::nullopt;
    const auto a = ParseDecimal(WithoutBracket(tokens[0], '[', true));
    const auto d = ParseDecimal(tokens[3]);
    const auto tx = ParseDecimal(tokens[4]);
    const auto ty = ParseDecimal(WithoutBracket(tokens[5], ']', false));
    const auto width = ParseCount(tokens[10]);
    const auto height = ParseCount(tokens[11]);
    const auto bits = ParseCount(tokens[12]);
    const auto components = ParseCount(tokens[13]);
    if (!a || !d || !tx || !ty || !width || !height || !bits || !components || *width == 0 || *height == 0)
        return std::nullopt;
    IllustratorRasterHeader header;
    header.width = *width;
    header.height = *height;
    // Multiplied in 64 bits, as two 32-bit counts can overflow 32. A product too large is stored
    // as 0, which DecodeRaster passes over as an unsupported depth.
    const std::int64_t depth = static_cast<std::int64_t>(*bits) * *components;
    header.bitsPerPixel = depth > std::numeric_limits<std::int32_t>::max() ? 0 : static_cast<std::int32_t>(depth);
    const double k = millimetresPerPoint;
    header.box.xMin = k * *tx;
    header.box.yMax = k * *ty;
    // With k = 0.5, tx = 10, a = 2 and 100 pixels, xMin is 5 and xMax is 5 + 100 * 0.5 * 2 = 105.
    // Height is subtracted because ty gives the top edge.
    header.box.xMax = header.box.xMin + *width * k * *a;
    header.box.yMin = header.box.yMax - *height * k * *d;
    return header;
}

RasterDecoding DecodeRaster(const IllustratorRasterHeader& header, std::string_view hexText) {
    const int bits = header.bitsPerPixel;
    // Tested before the data is looked at, so a picture of another depth is passed over even when
    // its digits are malformed.
    if (bits != 1 && bits != 8 && bits != 24) return UnsupportedRasterDepth{};
    const auto bytes = HexBytes(hexText);
    if (!bytes) return RasterDamage{"the picture data holds characters that are not hexadecimal digits"};
    const std::uint64_t sourceRow = SourceRowBytes(header);
    const auto height = static_cast<std::uint64_t>(header.height);
    // Counts the whole rows present. The divisor is at least 1 because ParseRasterHeader refuses a
    // width of 0.
    if (bytes->size() / sourceRow < height)
        return RasterDamage{"the picture data is shorter than the picture's size needs"};

    RasterPicture picture;
    picture.width = header.width;
    picture.height = header.height;
    picture.bitsPerPixel = static_cast<std::int16_t>(bits);
    picture.box = header.box;
    // Rounds the row up to 32 bits: 5 pixels of 24 bits give (120 + 31) / 32 * 4 = 16 bytes for 15
    // of data, and the spare byte keeps the zero it is assigned below.
    const std::uint64_t targetRow = (static_cast<std::uint64_t>(bits) * header.width + 31) / 32 * 4;
    picture.rows.assign(targetRow * height, 0);
    for (std::uint64_t row = 0; row < height; ++row)
        CopyRow(bytes->data() + row * sourceRow, picture.rows.data() + (height - 1 - row) * targetRow, sourceRow, bits);
    return picture;
}

}  // namespace ux
