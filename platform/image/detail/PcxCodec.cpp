// ZSoft PCX: 1-bit, 16-colour (planar or packed), 256-colour and 24-bit pictures.
#include <algorithm>
#include <cmath>

#include "platform/image/Convert.h"
#include "platform/image/detail/ByteReader.h"
#include "platform/image/detail/Codecs.h"

namespace image::detail {

namespace {

// Reads PCX data into pictures of 1, 4, 8, 24 or 32 bits and writes pictures as 1-bit, 8-bit or
// three-plane PCX. Decoding parses the header, derives a depth from planes and bits, checks the
// claimed size against the data, expands all lines into one buffer and then gathers each pixel
// from it. Encoding builds and compresses one row at a time. In both directions a plane's line is
// bytesPerLine long with its padding, so offsets between planes and rows come from that and not
// from the width.
constexpr std::string_view kPcx = "PCX";
constexpr std::size_t kHeaderSize = 128;

struct PcxHeader {
    std::uint8_t version = 0;
    std::uint8_t encoding = 0;
    std::uint8_t bitsPerPlane = 0;
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::uint16_t dpiX = 0;
    std::uint16_t dpiY = 0;
    // Holds all 16 entries whenever ReadPcxHeader succeeds, since a failed read refuses the file.
    std::vector<Colour> egaPalette;
    std::uint8_t planes = 0;
    // The length of one plane's line; a full row takes this times the number of planes.
    std::uint16_t bytesPerLine = 0;
};

Result<PcxHeader> ReadPcxHeader(std::span<const std::uint8_t> data) {
    ByteReader r(data);
    PcxHeader h;
    const std::uint8_t maker = r.u8();
    h.version = r.u8();
    h.encoding = r.u8();
    h.bitsPerPlane = r.u8();
    // The declarators are evaluated from left to right, so the four reads follow the order of the
    // fields in the file.
    const std::uint16_t xMin = r.u16le(), yMin = r.u16le(), xMax = r.u16le(), yMax = r.u16le();
    h.dpiX = r.u16le();
    h.dpiY = r.u16le();
    for (int i = 0; i < 16; ++i) {
        const auto rgb = r.bytes(3);
        if (!r.failed()) h.egaPalette.push_back(Colour::Rgb(rgb[0], rgb[1], rgb[2]));
    }
    // Steps over the byte at offset 64, so that the planes are read from offset 65 and the line
    // length from 66.
    r.u8();
    h.planes = r.u8();
    h.bytesPerLine = r.u16le();
    // The failed reads are tested once here, before any field is used. The size test also
    // guarantees that DecodePcx can cut off the first 128 bytes.
    if (r.failed() || data.size() < kHeaderSize || maker != 0x0A || h.encoding > 1)
        return MakeError(ErrorKind::UnknownFormat, "not a PCX file");
    if (xMax < xMin || yMax < yMin) return Corrupt(kPcx, "the picture's bounds are reversed");
    // The bounds are inclusive, so 0 to 639 is 640 pixels.
    h.width = xMax - xMin + 1;
    h.height = yMax - yMin + 1;
    return h;
}

// The depth of the picture made, or 0 for a layout the kit does not read.
int DepthOf(const PcxHeader& h) {
    if (h.planes == 1 && h.bitsPerPlane == 1) return 1;
    // Two-bit pixels are stored in a 4-bit picture whose palette has four entries; four planes of
    // one bit also make a 4-bit index.
    if ((h.planes == 1 && (h.bitsPerPlane == 2 || h.bitsPerPlane == 4)) || (h.planes == 4 && h.bitsPerPlane == 1))
        return 4;
    if (h.planes == 1 && h.bitsPerPlane == 8) return 8;
    if (h.planes == 3 && h.bitsPerPlane == 8) return 24;
    if (h.planes == 4 && h.bitsPerPlane == 8) return 32;
    return 0;
}

// The scan lines, each plane's line after the other, with runs expanded.
Result<Bytes> Expand(std::span<const std::uint8_t> encoded, std::size_t size, bool runLength) {
    if (!runLength) {
        if (encoded.size() < size) return Corrupt(kPcx, "the pixel data is cut off");
        return Bytes(encoded.begin(), encoded.begin() + static_cast<std::ptrdiff_t>(size));
    }
    Bytes out;
    out.reserve(size);
    std::size_t i = 0;
    while (out.size() < size) {
        if (i >= encoded.size()) return Corrupt(kPcx, "the pixel data is cut off");
        const std::uint8_t b = encoded[i++];
        // A byte with both top bits set is a run: its low six bits count how often the next byte
        // repeats, so C5 07 stands for five bytes of 07. Any other byte stands for itself.
        if ((b & 0xC0) != 0xC0) {
            out.push_back(b);
            continue;
        }
        if (i >= encoded.size()) return Corrupt(kPcx, "the pixel data is cut off");
        // The count is cut to what is still wanted, so the output never grows past size. A count
        // of 0 adds nothing but still uses up its two bytes, so the loop moves on.
        const std::size_t n = std::min<std::size_t>(b & 0x3F, size - out.size());
        out.insert(out.end(), n, encoded[i++]);
    }
    return out;
}

std::vector<Colour> PaletteOf(std::span<const std::uint8_t> data, const PcxHeader& h, int depth) {
    if (depth == 1) return GreyPalette(2);
    if (depth == 4) {
        auto palette = h.egaPalette;
        // Keeps only the colours an index can reach: one plane of 2 bits leaves 1 << 2 = 4
        // entries, while four planes of 1 bit leave 16.
        palette.resize(std::size_t{1} << (h.planes * h.bitsPerPlane));
        return palette;
    }
    // The 256-colour table follows the pixels, after a byte 12.
    if (data.size() >= kHeaderSize + 769 && data[data.size() - 769] == 0x0C) {
        std::vector<Colour> palette;
        // The table is 256 * 3 = 768 bytes at the very end of the data; the marker before it makes
        // 769.
        const std::uint8_t* p = data.data() + data.size() - 768;
        for (int i = 0; i < 256; ++i, p += 3) palette.push_back(Colour::Rgb(p[0], p[1], p[2]));
        return palette;
    }
    // With no table at the end, the bytes are taken as grey levels.
    return GreyPalette(256);
}

void FillRow(const PcxHeader& h, int depth, const std::uint8_t* line, Image& picture, std::int32_t y) {
    const std::size_t planeBytes = h.bytesPerLine;
    for (std::int32_t x = 0; x < picture.width(); ++x) {
        if (depth >= 24) {
            // The planes lie one after the other as red, green, blue and, for 32 bits, alpha.
            Colour c = Colour::Rgb(line[x], line[planeBytes + x], line[2 * planeBytes + x]);
            if (depth == 32) c.alpha = line[3 * planeBytes + x];
            picture.setPixelAt(x, y, c);
            continue;
        }
        if (h.planes == 1) {
            const int bits = h.bitsPerPlane;
            const std::size_t bit = static_cast<std::size_t>(x) * bits;
            // Pixels are packed from the high bits down. For 2-bit pixels and x = 2, bit is 4 and
            // the shift 8 - 2 - 4 = 2, so the byte 0x1B gives (0x1B >> 2) & 3 = 2.
            const int value = (line[bit / 8] >> (8 - bits - bit % 8)) & ((1 << bits) - 1);
            picture.setIndexAt(x, y, static_cast<std::uint8_t>(value));
            continue;
        }
        int value = 0;  // planar: one bit of the index from each plane
        // Plane 0 gives the lowest bit: a pixel set in planes 0 and 2 has index 1 + 4 = 5.
        for (int plane = 0; plane < h.planes; ++plane)
            value |= ((line[plane * planeBytes + (x >> 3)] >> (7 - (x & 7))) & 1) << plane;
        picture.setIndexAt(x, y, static_cast<std::uint8_t>(value));
    }
}

void WriteRunLength(ByteWriter& w, const std::uint8_t* line, std::size_t size) {
    std::size_t i = 0;
    while (i < size) {
        // A run stops at 63, the most that six bits can count, and at the end of the line given.
        std::size_t run = 1;
        while (i + run < size && run < 63 && line[i + run] == line[i]) ++run;
        // A single byte with both top bits set would read back as a count, so it is written as a
        // run of one: C8 becomes C1 C8, while a lone 05 stays 05.
        if (run > 1 || (line[i] & 0xC0) == 0xC0) w.u8(static_cast<std::uint8_t>(0xC0 | run));
        w.u8(line[i]);
        i += run;
    }
}

}  // namespace

Result<Image> DecodePcx(std::span<const std::uint8_t> data, const LoadOptions& options) {
    auto header = ReadPcxHeader(data);
    if (!header) return header.error();
    const PcxHeader& h = *header;
    const int depth = DepthOf(h);
    if (!depth)
        return Unsupported(kPcx, std::to_string(h.planes) + " planes of " + std::to_string(h.bitsPerPlane) + " bits");
    if (auto size = CheckPictureSize(kPcx, h.width, h.height, options); !size) return size.error();
    // FillRow indexes a plane's line by x without a test of its own and relies on this check. Ten
    // 1-bit pixels need a line of 2 bytes.
    if (std::int64_t{h.bytesPerLine} * 8 < h.width * h.bitsPerPlane)
        return Corrupt(kPcx, "the line length is shorter than the width");
    const std::int64_t lineBytes = std::int64_t{h.bytesPerLine} * h.planes;
    // A run of two bytes expands to at most 63 bytes; plain lines are all there.
    const auto encoded = data.subspan(kHeaderSize);
    // The 32 is 63 / 2 rounded up. The test comes before the picture and the expanded lines are
    // allocated, so their size stays in proportion to the data.
    if (lineBytes * h.height > static_cast<std::int64_t>(encoded.size()) * (h.encoding == 1 ? 32 : 1))
        return Corrupt(kPcx, "the header claims more pixels than the file can hold");
    auto made = NewPicture(kPcx, h.width, h.height, depth, options,
                           depth <= 8 ? PaletteOf(data, h, depth) : std::vector<Colour>{});
    if (!made) return made;
    auto lines = Expand(encoded, static_cast<std::size_t>(lineBytes * h.height), h.encoding == 1);
    if (!lines) return lines.error();
    for (std::int32_t y = 0; y < made->height(); ++y)
        FillRow(h, depth, lines->data() + static_cast<std::size_t>(lineBytes) * y, *made, y);
    made->setHasAlpha(depth == 32);
    if (h.dpiX > 0 && h.dpiY > 0) made->setResolution(h.dpiX, h.dpiY);
    return made;
}

Result<Bytes> EncodePcx(const Image& picture, const SaveOptions&) {
    // Reading back a 1-bit file always yields the plain black and white palette, so a 1-bit
    // picture with other colours is written with 8 bits and a full table instead.
    const bool blackWhite = picture.bitsPerPixel() == 1 && picture.palette() == GreyPalette(2);
    const Image pixels = blackWhite             ? picture
                         : picture.hasPalette() ? ConvertBitDepth(picture, 8).value()
                                                : ConvertBitDepth(picture, 24).value();
    if (pixels.width() > 65535 || pixels.height() > 65535)
        return MakeError(ErrorKind::TooLarge, "PCX holds at most 65536 x 65536 pixels");
    const int planes = pixels.bitsPerPixel() == 24 ? 3 : 1;
    const int bits = pixels.bitsPerPixel() == 1 ? 1 : 8;
    // Rounds the bits up to whole bytes and then to an even count: 17 pixels of 1 bit take 3 bytes
    // and are written as 4.
    const std::size_t bytesPerLine = ((static_cast<std::size_t>(pixels.width()) * bits + 7) / 8 + 1) / 2 * 2;
    ByteWriter w;
    w.u8(0x0A);
    w.u8(5);
    w.u8(1);
    w.u8(static_cast<std::uint8_t>(bits));
    // The upper left corner is 0, 0, which makes the lower right one width - 1, height - 1.
    w.u16le(0);
    w.u16le(0);
    w.u16le(static_cast<std::uint16_t>(pixels.width() - 1));
    w.u16le(static_cast<std::uint16_t>(pixels.height() - 1));
    // A resolution that rounds to 0 is written as 0, which DecodePcx takes as not stated.
    w.u16le(static_cast<std::uint16_t>(std::clamp(std::lround(pixels.dpiX()), 0L, 65535L)));
    w.u16le(static_cast<std::uint16_t>(std::clamp(std::lround(pixels.dpiY()), 0L, 65535L)));
    for (int i = 0; i < 16; ++i) {
        const std::uint8_t v = blackWhite && i == 1 ? 255 : 0;
        w.u8(v);
        w.u8(v);
        w.u8(v);
    }
    w.u8(0);
    w.u8(static_cast<std::uint8_t>(planes));
    w.u16le(static_cast<std::uint16_t>(bytesPerLine));
    w.u16le(pixels.hasPalette() && !pixels.isGrey() ? 1 : 2);
    // Fills the header up to 128 bytes, the offset at which the reader looks for pixels.
    w.zeros(kHeaderSize - w.size());
    Bytes line(bytesPerLine * planes);
    for (std::int32_t y = 0; y < pixels.height(); ++y) {
        std::fill(line.begin(), line.end(), 0);
        const std::uint8_t* row = pixels.row(y);
        if (planes == 1) {
            std::copy_n(row, (static_cast<std::size_t>(pixels.width()) * bits + 7) / 8, line.begin());
        } else {
            // The picture's pixels are blue, green, red and the planes red, green, blue: plane 0
            // takes byte 3 * x + 2.
            for (std::int32_t x = 0; x < pixels.width(); ++x)
                for (int c = 0; c < 3; ++c) line[c * bytesPerLine + x] = row[static_cast<std::size_t>(x) * 3 + (2 - c)];
        }
        // Each plane's line is compressed by itself, so no run crosses from one line into the
        // next.
        for (int plane = 0; plane < planes; ++plane)
            WriteRunLength(w, line.data() + plane * bytesPerLine, bytesPerLine);
    }
    // The reader finds this table by counting back from the end, so it must come last and have all
    // 256 entries, even for a shorter palette.
    if (pixels.bitsPerPixel() == 8) {
        w.u8(0x0C);
        for (std::size_t i = 0; i < 256; ++i) {
            const Colour c = i < pixels.palette().size() ? pixels.palette()[i] : Colour{};
            w.u8(c.red);
            w.u8(c.green);
            w.u8(c.blue);
        }
    }
    return w.take();
}

}  // namespace image::detail
