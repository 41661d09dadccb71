// Truevision TGA: colour-mapped, true-colour and grey pictures, plain or run-length encoded.
#include <algorithm>

#include "platform/image/Convert.h"
#include "platform/image/Transform.h"
#include "platform/image/detail/ByteReader.h"
#include "platform/image/detail/Codecs.h"

namespace image::detail {

namespace {

// Converts between Truevision TGA bytes and an Image. Decoding runs strictly forward through one
// ByteReader: header, identification field, colour map, pixels; each step must consume its whole
// part, or the next one starts at the wrong byte. Pixels are first brought into one plain buffer,
// whether packed or not, and then placed according to the orientation bits of the descriptor.
// Encoding chooses mapped, grey or true colour from the picture, gathers each pixel into one
// number, and writes these numbers plainly or as packets.
constexpr std::string_view kTga = "TGA";

// The low three bits of the type give the kind and 8 marks run-length encoding, so type 10 is kind
// 2 with packets. Depths are rounded up to whole bytes, which makes a 15-bit pixel take two.
struct TgaHeader {
    std::uint8_t idLength = 0;
    std::uint8_t mapType = 0;
    std::uint8_t type = 0;
    std::uint16_t mapFirst = 0;
    std::uint16_t mapLength = 0;
    std::uint8_t mapEntryBits = 0;
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::uint8_t depth = 0;
    std::uint8_t descriptor = 0;

    bool runLength() const { return type >= 9; }
    int kind() const { return type & 7; }  // 1 colour-mapped, 2 true colour, 3 grey
    int bytesPerPixel() const { return (depth + 7) / 8; }
    int alphaBits() const { return descriptor & 0x0F; }
};

// Reads the 18 header bytes in file order and leaves the reader just behind them. A header that
// passes has a depth and map entry size that the later steps can handle.
Result<TgaHeader> ReadHeader(ByteReader& r) {
    TgaHeader h;
    h.idLength = r.u8();
    h.mapType = r.u8();
    h.type = r.u8();
    h.mapFirst = r.u16le();
    h.mapLength = r.u16le();
    h.mapEntryBits = r.u8();
    // These four bytes have no influence on decoding; EncodeTga writes zeros in their place.
    r.skip(4);
    h.width = r.u16le();
    h.height = r.u16le();
    h.depth = r.u8();
    h.descriptor = r.u8();
    if (r.failed()) return MakeError(ErrorKind::UnknownFormat, "not a TGA file: the header is cut off");
    const int kind = h.kind();
    // There is no signature at the start to test, so impossible field values are what tells other
    // formats apart. The types are listed in full because kind() masks bits: type 17 would
    // otherwise look like kind 1.
    if (h.mapType > 1 || (h.type != 1 && h.type != 2 && h.type != 3 && h.type != 9 && h.type != 10 && h.type != 11))
        return MakeError(ErrorKind::UnknownFormat, "not a TGA file");
    if (kind == 1 && (h.mapType != 1 || h.depth != 8)) return Unsupported(kTga, "a colour map of this form");
    if (kind == 2 && h.depth != 15 && h.depth != 16 && h.depth != 24 && h.depth != 32)
        return Corrupt(kTga, std::to_string(h.depth) + " bits per pixel is not a TGA depth");
    if (kind == 3 && h.depth != 8) return Unsupported(kTga, std::to_string(h.depth) + "-bit grey");
    // Applies to true-colour and grey files too, since a map they carry must still be read past to
    // reach the pixels.
    if (h.mapType == 1 && h.mapEntryBits != 15 && h.mapEntryBits != 16 && h.mapEntryBits != 24 && h.mapEntryBits != 32)
        return Corrupt(kTga, "the colour map's entry size is invalid");
    return h;
}

// Decodes a pixel or a map entry. 15 and 16 bits are little-endian with five bits per channel, red
// highest, and the top bit is ignored. Without alpha the fourth byte of a 32-bit value is
// disregarded and the colour is opaque.
Colour ReadTrueColour(const std::uint8_t* p, int bits, bool alpha) {
    if (bits == 15 || bits == 16) {
        const int v = p[0] | (p[1] << 8);
        // Repeating the top bits in the low ones spreads five bits over the full range: 31 becomes
        // 248 | 7 = 255, 16 becomes 128 | 4 = 132, and 0 stays 0.
        const auto scale = [](int five) { return static_cast<std::uint8_t>((five << 3) | (five >> 2)); };
        return Colour::Rgb(scale((v >> 10) & 31), scale((v >> 5) & 31), scale(v & 31));
    }
    return Colour{p[0], p[1], p[2], bits == 32 && alpha ? p[3] : std::uint8_t{255}};
}

// Entries before mapFirst keep the default colour, so pixel values index the palette directly. An
// empty result can mean cut-off data or an empty map; the caller tells them apart by the reader's
// state.
std::vector<Colour> ReadColourMap(ByteReader& r, const TgaHeader& h) {
    const int entryBytes = (h.mapEntryBits + 7) / 8;
    std::vector<Colour> palette(std::min<std::size_t>(std::size_t{h.mapFirst} + h.mapLength, 256));
    for (std::size_t i = 0; i < h.mapLength; ++i) {
        const auto bytes = r.bytes(static_cast<std::size_t>(entryBytes));
        if (r.failed()) return {};
        const std::size_t at = h.mapFirst + i;
        // Entries beyond 256 are read but dropped. With mapFirst 250 and mapLength 10, six are
        // stored, and the other four are still consumed so that the reader ends at the pixels.
        if (at < palette.size()) palette[at] = ReadTrueColour(bytes.data(), h.mapEntryBits, true);
    }
    return palette;
}

// The pixel bytes in file order, with run-length packets expanded.
Result<Bytes> ReadPixelBytes(ByteReader& r, const TgaHeader& h, std::size_t count) {
    const std::size_t size = static_cast<std::size_t>(h.bytesPerPixel());
    if (!h.runLength()) {
        const auto bytes = r.bytes(count * size);
        if (r.failed()) return Corrupt(kTga, "the pixel data is cut off");
        return Bytes(bytes.begin(), bytes.end());
    }
    Bytes out;
    out.reserve(count * size);
    std::size_t done = 0;
    while (done < count) {
        const std::uint8_t packet = r.u8();
        // The low seven bits hold the pixel count less one: 0x83 repeats one pixel 4 times, 0x03
        // is followed by 4 separate pixels. Packets may run across row ends, and the last is cut
        // to the pixels still wanted.
        const std::size_t n = std::min<std::size_t>((packet & 0x7F) + 1u, count - done);
        if (packet & 0x80) {
            const auto pixel = r.bytes(size);
            if (r.failed()) break;
            for (std::size_t i = 0; i < n; ++i) out.insert(out.end(), pixel.begin(), pixel.end());
        } else {
            // The packet is read in full even when fewer pixels are kept, so a file ending inside
            // its last packet counts as cut off.
            const auto pixels = r.bytes(((packet & 0x7F) + 1u) * size);
            if (r.failed()) break;
            out.insert(out.end(), pixels.begin(), pixels.begin() + static_cast<std::ptrdiff_t>(n * size));
        }
        done += n;
    }
    // The count grows only after a complete packet, so leaving the loop on a failed read always
    // ends here.
    if (done < count) return Corrupt(kTga, "the run-length data is cut off");
    return out;
}

// Each number holds one pixel, and its lowest bytes, as many as size says, are written low byte
// first. Packets hold at most 128 pixels because the count has seven bits.
void WriteRunLength(ByteWriter& w, const std::vector<std::uint32_t>& pixels, int size) {
    auto put = [&](std::uint32_t v) {
        for (int i = 0; i < size; ++i) w.u8(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    std::size_t i = 0;
    while (i < pixels.size()) {
        std::size_t run = 1;
        while (i + run < pixels.size() && run < 128 && pixels[i + run] == pixels[i]) ++run;
        if (run > 1) {
            w.u8(static_cast<std::uint8_t>(0x80 | (run - 1)));
            put(pixels[i]);
            i += run;
            continue;
        }
        // A raw packet grows until the next two pixels are equal, leaving those to a run. For A B
        // C C C it stops after A B and writes 0x01 A B, and the next turn writes 0x82 C.
        std::size_t raw = 1;
        while (i + raw < pixels.size() && raw < 128 &&
               !(i + raw + 1 < pixels.size() && pixels[i + raw] == pixels[i + raw + 1]))
            ++raw;
        w.u8(static_cast<std::uint8_t>(raw - 1));
        for (std::size_t k = 0; k < raw; ++k) put(pixels[i + k]);
        i += raw;
    }
}

}  // namespace

Result<Image> DecodeTga(std::span<const std::uint8_t> data, const LoadOptions& options) {
    ByteReader r(data);
    auto header = ReadHeader(r);
    if (!header) return header.error();
    const TgaHeader& h = *header;
    r.skip(h.idLength);
    std::vector<Colour> palette;
    // Read whenever it is present, not only for mapped pictures, because the pixels lie behind it.
    if (h.mapType == 1) {
        palette = ReadColourMap(r, h);
        if (r.failed()) return Corrupt(kTga, "the colour map is cut off");
    }
    if (auto size = CheckPictureSize(kTga, h.width, h.height, options); !size) return size.error();
    const std::int64_t pixels = std::int64_t{h.width} * h.height;
    // A run-length packet of at least 2 bytes holds at most 128 pixels; plain pixels are all there.
    const auto remaining = static_cast<std::int64_t>(r.remaining());
    // Two bytes for 128 pixels make 64 pixels per byte. This bounds the memory a short file can
    // ask for; whether packed data is complete shows when it is expanded.
    const std::int64_t mostPixels = h.runLength() ? remaining * 64 : remaining / h.bytesPerPixel();
    if (pixels > mostPixels) return Corrupt(kTga, "the pixel data is cut off");
    const int kind = h.kind();
    // A 32-bit file that declares no alpha bits is loaded as 24-bit, with its fourth byte ignored.
    const bool alpha = kind == 2 && h.depth == 32 && h.alphaBits() > 0;
    // A map of length zero that starts at entry 0 leaves no colours; one default entry keeps the
    // picture paletted.
    if (kind == 1 && palette.empty()) palette.push_back(Colour{});
    // Pixels of 15 and 16 bits are widened to 24, while mapped and grey ones stay one byte each.
    auto made = NewPicture(kTga, h.width, h.height, kind == 2 ? (alpha ? 32 : 24) : 8, options,
                           kind == 1   ? palette
                           : kind == 3 ? GreyPalette(256)
                                       : std::vector<Colour>{});
    if (!made) return made;
    Image& picture = *made;
    auto bytes = ReadPixelBytes(r, h, static_cast<std::size_t>(pixels));
    if (!bytes) return bytes.error();
    const int size = h.bytesPerPixel();
    // Stored bottom row first unless the descriptor says top first.
    const bool topFirst = (h.descriptor & 0x20) != 0;
    for (std::int32_t line = 0; line < picture.height(); ++line) {
        // In a bottom-first picture of height 4, file row 0 goes to y = 3 and file row 3 to y = 0.
        const std::int32_t y = topFirst ? line : picture.height() - 1 - line;
        const std::uint8_t* from = bytes->data() + static_cast<std::size_t>(line) * h.width * size;
        for (std::int32_t x = 0; x < picture.width(); ++x, from += size) {
            if (kind == 2)
                picture.setPixelAt(x, y, ReadTrueColour(from, h.depth, alpha));
            else
                picture.row(y)[x] = from[0];
        }
    }
    // This bit means that rows run right to left. They are filled as stored and turned round once
    // all are in place.
    if (h.descriptor & 0x10) MirrorLeftRight(picture);
    picture.setHasAlpha(alpha);
    return made;
}

Result<Bytes> EncodeTga(const Image& picture, const SaveOptions& options) {
    const bool alpha = picture.hasTransparency() && !picture.hasPalette();
    // Only a palette equal to the full grey ramp qualifies, since then the index is the grey level
    // and the map can be left out.
    const bool grey = picture.bitsPerPixel() == 8 && picture.palette() == GreyPalette(256);
    const Image pixels =
        picture.hasPalette() ? ConvertBitDepth(picture, 8).value() : ConvertBitDepth(picture, alpha ? 32 : 24).value();
    const bool mapped = pixels.hasPalette() && !grey;
    const bool mapAlpha = mapped && pixels.hasTransparency();
    ByteWriter w;
    w.u8(0);
    w.u8(mapped ? 1 : 0);
    // Types 1, 3 and 2 are mapped, grey and true colour; adding 8 gives their run-length forms.
    w.u8(static_cast<std::uint8_t>((mapped ? 1 : pixels.hasPalette() ? 3 : 2) + (options.runLengthEncoding ? 8 : 0)));
    w.u16le(0);
    w.u16le(static_cast<std::uint16_t>(mapped ? pixels.palette().size() : 0));
    w.u8(mapped ? (mapAlpha ? 32 : 24) : 0);
    w.u32le(0);
    // Comes before the sides are narrowed to 16 bits, where a larger value would silently lose its
    // upper part.
    if (pixels.width() > 65535 || pixels.height() > 65535)
        return MakeError(ErrorKind::TooLarge, "TGA holds at most 65535 x 65535 pixels");
    w.u16le(static_cast<std::uint16_t>(pixels.width()));
    w.u16le(static_cast<std::uint16_t>(pixels.height()));
    const int size = pixels.hasPalette() ? 1 : pixels.bitsPerPixel() / 8;
    w.u8(static_cast<std::uint8_t>(size * 8));
    // Bit 0x20 stays clear, which DecodeTga takes as bottom row first, so storedRow must deliver
    // the rows in that order below.
    w.u8(size == 4 ? 8 : 0);  // bottom row first, 8 alpha bits for 32-bit pixels
    if (mapped)
        for (const Colour& c : pixels.palette()) {
            w.u8(c.blue);
            w.u8(c.green);
            w.u8(c.red);
            if (mapAlpha) w.u8(c.alpha);
        }
    std::vector<std::uint32_t> values;
    values.reserve(static_cast<std::size_t>(pixels.width()) * pixels.height());
    for (std::int32_t line = 0; line < pixels.height(); ++line) {
        const std::uint8_t* row = pixels.storedRow(line);
        for (std::int32_t x = 0; x < pixels.width(); ++x) {
            const std::uint8_t* p = row + static_cast<std::size_t>(x) * size;
            // Packing the bytes low first lets WriteRunLength compare whole pixels at once, and
            // writing them low first again restores the original byte order.
            std::uint32_t v = 0;
            for (int i = 0; i < size; ++i) v |= std::uint32_t{p[i]} << (8 * i);
            values.push_back(v);
        }
    }
    if (options.runLengthEncoding) {
        WriteRunLength(w, values, size);
    } else {
        for (std::uint32_t v : values)
            for (int i = 0; i < size; ++i) w.u8(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    return w.take();
}

}  // namespace image::detail
