#pragma once
// The layout of compiled SHX shape and font files: the signature line, the index of shape
// definitions and the font information, for plain shape files and small fonts, Unicode fonts
// and big fonts. Multi-byte numbers are little-endian and unsigned.
#include <cstdint>
#include <istream>
#include <vector>

namespace kestrix {

enum class ShxFontKind : int16_t {
    None = -1,
    Shapes = 0,
    Unifont = 1,
    BigFont = 2,
};

// One shape definition: its number, its length in bytes and the file offset of the first byte
// that is read for it.
struct ShxIndexEntry {
    uint32_t number = 0;
    uint32_t length = 0;
    uint32_t offset = 0;

    friend bool operator==(const ShxIndexEntry&, const ShxIndexEntry&) = default;
};

struct ShxFontInfo {
    uint8_t above = 1;  // height of capitals above the base line
    uint8_t below = 0;  // depth below the base line
    uint8_t modes = 0;
    uint8_t encoding = 0;  // Unicode fonts only
    uint8_t width = 0;     // character width of an extended big font, 0 for every other file
};

struct ShxFontHeader {
    ShxFontKind kind = ShxFontKind::None;
    ShxFontInfo info;
    std::vector<ShxIndexEntry> index;  // in file order
};

// The kind named by the signature line at the start of the stream; None for any other text,
// a line longer than the reader accepts, or a stream without a carriage return.
ShxFontKind ReadShxSignature(std::istream& in);

// Reads the signature, the index and the font information of a whole file. A file whose
// structure does not fit in it (counts or lengths beyond its end, an information block longer
// than the reader accepts) comes back as an empty font: kind None, no index, default
// information.
ShxFontHeader ReadShxFontHeader(std::istream& in);

}  // namespace kestrix
