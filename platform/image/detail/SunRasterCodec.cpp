// Sun raster files: 1, 8, 24 and 32 bits, plain or byte-run encoded, with or without an RGB map.
#include <algorithm>

#include "platform/image/Adjust.h"
#include "platform/image/Convert.h"
#include "platform/image/detail/ByteReader.h"
#include "platform/image/detail/Codecs.h"

namespace image::detail {

namespace {

// Reads and writes Sun raster files, whose header is eight big-endian 32-bit numbers followed by
// an optional colour map and the rows. Decoding validates the header, takes the map, estimates
// whether enough data remains, and brings the pixels to their full padded size before copying rows
// into the Image. Both the run expansion and the filling of missing padding end in one buffer that
// the row loop reads through a span. Encoding builds the padded rows first and compresses them as
// one block, because the header in front of them must state their final length.
constexpr std::string_view kSun = "Sun raster";
constexpr std::uint32_t kMagic = 0x59A66A95;
enum : std::uint32_t { kOld = 0, kStandard = 1, kByteEncoded = 2, kRgbOrder = 3 };
enum : std::uint32_t { kNoMap = 0, kRgbMap = 1 };

// The fields stand in file order, directly after the magic number. DecodeSunRaster fills them by
// position in a braced list, which is evaluated left to right, so reordering them here would mix
// up the values.
struct SunHeader {
    std::uint32_t width = 0, height = 0, depth = 0, length = 0, type = 0, mapType = 0, mapLength = 0;
};

// Rows are padded to 16 bits.
std::size_t RowBytes(const SunHeader& h) { return (std::size_t{h.width} * h.depth + 15) / 16 * 2; }

// Any byte other than 0x80 stands for itself. 0x80 0x00 is a single literal 0x80, and 0x80 n v is
// n + 1 copies of v, so 80 04 07 gives five bytes of 07. On success the result has exactly the
// requested size, and input left over after that is ignored.
Result<Bytes> ExpandRuns(std::span<const std::uint8_t> encoded, std::size_t size) {
    Bytes out;
    out.reserve(size);
    std::size_t i = 0;
    while (out.size() < size) {
        if (i >= encoded.size()) return Corrupt(kSun, "the pixel data is cut off");
        const std::uint8_t b = encoded[i++];
        if (b != 0x80) {
            out.push_back(b);
            continue;
        }
        if (i >= encoded.size()) return Corrupt(kSun, "the pixel data is cut off");
        const std::uint8_t count = encoded[i++];
        if (count == 0) {
            out.push_back(0x80);
            continue;
        }
        if (i >= encoded.size()) return Corrupt(kSun, "the pixel data is cut off");
        // The last run is cut to what is still wanted, so a run reaching past the picture is not
        // an error.
        out.insert(out.end(), std::min<std::size_t>(count + 1u, size - out.size()), encoded[i++]);
    }
    return out;
}

// Writes the form ExpandRuns reads. The count byte holds the length less one, which limits a run
// to 256.
void EncodeRuns(ByteWriter& w, const Bytes& data) {
    std::size_t i = 0;
    while (i < data.size()) {
        std::size_t run = 1;
        while (i + run < data.size() && run < 256 && data[i + run] == data[i]) ++run;
        // A coded run takes three bytes, so a pair is cheaper as two literals. The value 0x80
        // needs the escape at any length: one becomes 80 00, two become 80 01 80.
        if (run > 2 || data[i] == 0x80) {
            w.u8(0x80);
            w.u8(static_cast<std::uint8_t>(run - 1));
            if (run > 1 || data[i] != 0x80)
                w.u8(data[i]);
            else
                run = 1;
        } else {
            w.u8(data[i]);
            run = 1;
        }
        i += run;
    }
}

// The map holds all reds, then all greens, then all blues. In a 768-byte map, entry 1 is made of
// bytes 1, 257 and 513. The planes are located by the full entry count even when more than 256
// entries are present and the rest are dropped.
std::vector<Colour> ReadMap(std::span<const std::uint8_t> map) {
    const std::size_t count = std::min<std::size_t>(map.size() / 3, 256);
    std::vector<Colour> palette;
    for (std::size_t i = 0; i < count; ++i)
        palette.push_back(Colour::Rgb(map[i], map[map.size() / 3 + i], map[2 * (map.size() / 3) + i]));
    return palette;
}

}  // namespace

Result<Image> DecodeSunRaster(std::span<const std::uint8_t> data, const LoadOptions& options) {
    ByteReader r(data);
    if (r.u32be() != kMagic) return MakeError(ErrorKind::UnknownFormat, "not a Sun raster file");
    SunHeader h{r.u32be(), r.u32be(), r.u32be(), r.u32be(), r.u32be(), r.u32be(), r.u32be()};
    if (r.failed()) return Corrupt(kSun, "the header is cut off");
    if (h.depth != 1 && h.depth != 8 && h.depth != 24 && h.depth != 32)
        return Unsupported(kSun, std::to_string(h.depth) + " bits per pixel");
    if (h.type != kOld && h.type != kStandard && h.type != kByteEncoded && h.type != kRgbOrder)
        return Unsupported(kSun, "the file type " + std::to_string(h.type));
    // Together with the type test above, this leaves just the combinations that the code below
    // handles.
    if (h.mapType > kRgbMap) return Unsupported(kSun, "a raw colour map");
    if (auto size = CheckPictureSize(kSun, h.width, h.height, options); !size) return size.error();
    // Consumed whatever the map type and depth are, since the pixels start after it; for 24 and 32
    // bits the contents are not used.
    const auto map = r.bytes(h.mapLength);
    if (r.failed()) return Corrupt(kSun, "the colour map is cut off");
    // Includes the padding: three 24-bit pixels are 9 bytes but take (72 + 15) / 16 * 2 = 10. The
    // test below is a rough one, with 256 / 3 rounded up to 86 and two bytes of slack for padding
    // left off the end; exact checks follow when the pixels are prepared.
    const std::uint64_t size = std::uint64_t{RowBytes(h)} * h.height;
    // A run of three bytes expands to at most 256.
    if (size > std::uint64_t{r.remaining()} * (h.type == kByteEncoded ? 86 : 1) + 2)
        return Corrupt(kSun, "the pixel data is cut off");
    std::vector<Colour> palette;
    if (h.depth <= 8) {
        palette = h.mapType == kRgbMap ? ReadMap(map)
                  : h.depth == 1       ? std::vector<Colour>{Colour::Rgb(255, 255, 255), Colour::Rgb(0, 0, 0)}
                                       : GreyPalette(256);
        // A map of fewer than three bytes yields no entries, so a grey ramp fitting the depth
        // takes its place.
        if (palette.empty()) palette = GreyPalette(1 << h.depth);
    }
    auto made = NewPicture(kSun, h.width, h.height, h.depth == 1 ? 1 : h.depth == 8 ? 8 : 24, options, palette);
    if (!made) return made;
    // The pixels are everything after the map; the header's length field is not consulted.
    const auto rest = data.subspan(r.position());
    // Owns the bytes that the pixels span points to in two of the cases below, so it must live
    // until the row loop is done.
    Bytes expanded;
    std::span<const std::uint8_t> pixels = rest;
    if (h.type == kByteEncoded) {
        auto runs = ExpandRuns(rest, static_cast<std::size_t>(size));
        if (!runs) return runs.error();
        expanded = std::move(*runs);
        pixels = expanded;
    } else if (pixels.size() < size) {
        // Some writers drop the padding of the last row.
        const std::size_t lastRow = (std::size_t{h.width} * h.depth + 7) / 8;
        // Only padding of the last row may be missing. With 8 bits, width 5 and 3 rows, a row
        // takes 6 bytes and the full size is 18; 17 bytes are accepted and 16 are not.
        if (pixels.size() < size - RowBytes(h) + lastRow) return Corrupt(kSun, "the pixel data is cut off");
        expanded.assign(pixels.begin(), pixels.end());
        expanded.resize(static_cast<std::size_t>(size), 0);
        pixels = expanded;
    }
    const bool rgbOrder = h.type == kRgbOrder;
    for (std::int32_t y = 0; y < made->height(); ++y) {
        // Computed afresh for each row, which steps over the padding that the pixel loop leaves
        // unread.
        const std::uint8_t* from = pixels.data() + RowBytes(h) * static_cast<std::size_t>(y);
        if (h.depth <= 8) {
            // Copies the bytes that hold pixels, without the 16-bit padding. In a bitmap, the bits
            // after the last pixel are then cleared.
            std::copy_n(from, (std::size_t{h.width} * h.depth + 7) / 8, made->row(y));
            if (h.depth == 1 && h.width % 8)
                made->row(y)[h.width / 8] &= static_cast<std::uint8_t>(0xFF00 >> (h.width % 8));
            continue;
        }
        const int step = static_cast<int>(h.depth / 8);
        for (std::int32_t x = 0; x < made->width(); ++x, from += step) {
            const std::uint8_t* p = from + (step == 4 ? 1 : 0);  // 32-bit pixels lead with a pad byte
            made->setPixelAt(x, y, rgbOrder ? Colour::Rgb(p[0], p[1], p[2]) : Colour::Rgb(p[2], p[1], p[0]));
        }
    }
    return made;
}

Result<Bytes> EncodeSunRaster(const Image& picture, const SaveOptions& options) {
    const bool bitmap = picture.bitsPerPixel() == 1 && picture.isGrey() && !picture.hasTransparency();
    // Leaves three layouts for the rest of the function: 1 bit without a map, 8 bits with a map,
    // and 24 bits.
    const Image pixels = bitmap                 ? picture
                         : picture.hasPalette() ? ConvertBitDepth(picture, 8).value()
                                                : ConvertBitDepth(picture, 24).value();
    SunHeader h;
    h.width = static_cast<std::uint32_t>(pixels.width());
    h.height = static_cast<std::uint32_t>(pixels.height());
    h.depth = static_cast<std::uint32_t>(pixels.bitsPerPixel());
    h.type = options.runLengthEncoding ? kByteEncoded : kStandard;
    h.mapType = pixels.bitsPerPixel() == 8 ? kRgbMap : kNoMap;
    h.mapLength = h.mapType == kRgbMap ? static_cast<std::uint32_t>(3 * pixels.palette().size()) : 0;
    Bytes body;
    const std::size_t rowBytes = RowBytes(h);
    for (std::int32_t y = 0; y < pixels.height(); ++y) {
        // Starting from zeros gives the padding its value and lets the bitmap branch merely switch
        // on black bits.
        Bytes row(rowBytes, 0);
        for (std::int32_t x = 0; x < pixels.width(); ++x) {
            const auto at = static_cast<std::size_t>(x);
            if (bitmap) {
                // 1 is black in a Sun bitmap without a map.
                if (GreyOf(pixels.pixelAt(x, y)) < 128)
                    row[at >> 3] = static_cast<std::uint8_t>(row[at >> 3] | (0x80 >> (x & 7)));
            } else if (h.depth == 8) {
                row[at] = pixels.row(y)[at];
            } else {
                // The bytes keep the picture's own order; for the file types written here,
                // DecodeSunRaster takes them as blue, green, red.
                std::copy_n(pixels.row(y) + at * 3, 3, row.begin() + static_cast<std::ptrdiff_t>(at * 3));
            }
        }
        body.insert(body.end(), row.begin(), row.end());
    }
    // Compressed apart from the output so that its size is known when the header is written. Runs
    // may cross row ends, since the rows are already joined.
    ByteWriter encoded;
    if (options.runLengthEncoding)
        EncodeRuns(encoded, body);
    else
        encoded.append(body);
    h.length = static_cast<std::uint32_t>(encoded.size());
    ByteWriter w;
    for (std::uint32_t v : {kMagic, h.width, h.height, h.depth, h.length, h.type, h.mapType, h.mapLength}) w.u32be(v);
    // One pass per channel gives the plane layout that ReadMap expects.
    if (h.mapType == kRgbMap) {
        for (const Colour& c : pixels.palette()) w.u8(c.red);
        for (const Colour& c : pixels.palette()) w.u8(c.green);
        for (const Colour& c : pixels.palette()) w.u8(c.blue);
    }
    w.append(encoded.bytes());
    return w.take();
}

}  // namespace image::detail
