#pragma once
// Raster images embedded in an Illustrator document: the header line that places an image, the
// rows decoded from its hexadecimal or binary data into a bottom-up bitmap, and the BMP file
// written beside the document under a name not taken yet.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrix {

// Images whose bitmap would exceed this many bytes are dropped as damaged.
inline constexpr int64_t kAiRasterByteCap = int64_t{256} << 20;

struct AiRasterHeader {
    double a = 0.0;   // pixel width, in drawing units
    double d = 0.0;   // pixel height, in drawing units
    double tx = 0.0;  // top-left corner
    double ty = 0.0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t bpp = 0;

    double XMax() const { return tx + width * a; }
    double YMin() const { return ty - height * d; }
};

// The header of a line of at least 18 tokens (the bracket joined to the first number, or a "["
// of its own), its four lengths divided by the divisor. Nothing for fewer tokens.
std::optional<AiRasterHeader> ParseAiRasterHeader(const std::vector<std::string>& tokens, double divisor);

// Bytes of one bitmap row: ((W × bpp + 31) / 32) × 4; -1 when the size is not positive or the
// bitmap would exceed the cap.
int64_t AiRasterStride(const AiRasterHeader& header);

// The bitmap rows (bottom row first, 24-bit pixels as blue, green, red) from the file rows, each
// rowBytes long, top row first. Nothing when the data are shorter than the rows.
std::optional<std::vector<uint8_t>> AiRasterRows(const AiRasterHeader& header, std::string_view fileRows,
                                                 int64_t rowBytes);

// The bytes of hexadecimal text given in pieces (the data lines of an image), two digits a byte
// across the pieces (either case; another character counts as 0). The text itself is not kept:
// an image's hexadecimal text is twice the size of its bytes.
class AiHexDecoder {
public:
    void Append(std::string_view hex);
    void Reserve(size_t bytes) { bytes_.reserve(bytes); }
    // The characters appended so far.
    uint64_t Taken() const { return taken_; }
    std::string& Bytes() { return bytes_; }

private:
    std::string bytes_;
    uint64_t taken_ = 0;
    int high_ = -1;  // the first digit of a pair split between pieces
};

// Creates "<base>_<number>.bmp", or "<base>_<number>_1.bmp" and so on when that is taken, empty
// and exclusively; its path, or nothing when no name could be created.
std::optional<std::string> ReserveAiRasterFile(const std::string& base, int number);

// Writes the rows as a BMP through the core's picture manager; false when that fails. The rows
// are released once handed over, before the picture is built.
bool WriteAiRasterBitmap(const std::string& path, const AiRasterHeader& header, std::vector<uint8_t> rows);

}  // namespace kestrix
