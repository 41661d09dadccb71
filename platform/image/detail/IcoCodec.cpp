// Windows icons and cursors: the largest, deepest picture of the file. Entries are DIBs with a
// transparency mask, or whole PNG files.
#include <algorithm>
#include <cstring>

#include "platform/image/Convert.h"
#include "platform/image/detail/ByteReader.h"
#include "platform/image/detail/Codecs.h"

namespace image::detail {

namespace {

constexpr std::string_view kIco = "ICO";
constexpr std::uint8_t kPngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

struct IconEntry {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint16_t bitCount = 0;
    std::uint32_t size = 0;
    std::uint32_t offset = 0;
};

// Area decides first and depth breaks ties, so a 32 x 32 entry at 4 bits beats a 16 x 16 one at
// 32. Full equals are not better, which leaves the earlier entry in place.
bool Better(const IconEntry& a, const IconEntry& b) {
    const std::uint64_t areaA = std::uint64_t{a.width} * a.height;
    const std::uint64_t areaB = std::uint64_t{b.width} * b.height;
    return areaA != areaB ? areaA > areaB : a.bitCount > b.bitCount;
}

// The AND mask of an icon: set where the picture is transparent.
Bytes TransparencyMask(const Image& picture) {
    const std::size_t stride = Image::StrideFor(picture.width(), 1);
    Bytes mask(stride * static_cast<std::size_t>(picture.height()), 0);
    for (std::int32_t y = 0; y < picture.height(); ++y) {
        // Mask rows are stored bottom up: in a picture of 16 rows, row 0 goes to stored row 15.
        std::uint8_t* line = mask.data() + stride * static_cast<std::size_t>(picture.height() - 1 - y);
        // The leftmost pixel is the highest bit. Pixel 10 sets 0x80 >> 2, which is 0x20, in byte
        // 1.
        for (std::int32_t x = 0; x < picture.width(); ++x)
            if (picture.pixelAt(x, y).alpha < 128)
                line[x >> 3] = static_cast<std::uint8_t>(line[x >> 3] | (0x80 >> (x & 7)));
    }
    return mask;
}

}  // namespace

Result<Image> DecodeIco(std::span<const std::uint8_t> data, const LoadOptions& options) {
    ByteReader r(data);
    const std::uint16_t reserved = r.u16le();
    const std::uint16_t type = r.u16le();
    const std::uint16_t count = r.u16le();
    // Type 1 is an icon and type 2 a cursor; both share the directory layout read below.
    if (r.failed() || reserved != 0 || (type != 1 && type != 2))
        return MakeError(ErrorKind::UnknownFormat, "not an ICO file");
    if (count == 0) return Corrupt(kIco, "the file holds no picture");
    std::optional<IconEntry> best;
    for (std::uint16_t i = 0; i < count; ++i) {
        IconEntry e;
        e.width = r.u8();
        e.height = r.u8();
        // Passes over the colour count, the reserved byte and the 16-bit field before the bit
        // count.
        r.skip(4);
        e.bitCount = r.u16le();
        e.size = r.u32le();
        e.offset = r.u32le();
        if (r.failed()) return Corrupt(kIco, "the directory is cut off");
        // The size fields are single bytes, so 256 is stored as 0.
        if (e.width == 0) e.width = 256;
        if (e.height == 0) e.height = 256;
        if (type == 2) e.bitCount = 0;  // a cursor's field holds its hot spot
        // The offset is tested first so that the subtraction cannot wrap. An entry outside the
        // file is passed over, and the others can still be used.
        if (e.offset > data.size() || e.size > data.size() - e.offset) continue;
        if (!best || Better(e, *best)) best = e;
    }
    if (!best) return Corrupt(kIco, "every picture lies outside the file");
    const auto entry = data.subspan(best->offset, best->size);
    // An entry that is not a PNG has no signature of its own and is read as a DIB, with its pixels
    // right after the colour table and a height that also counts the mask rows.
    if (entry.size() >= sizeof kPngSignature && std::memcmp(entry.data(), kPngSignature, sizeof kPngSignature) == 0)
        return DecodePng(entry, options);
    auto picture = DecodeDib(entry, std::nullopt, options, true);
    if (!picture) return Error{picture.error().kind, "ICO: " + picture.error().message};
    return picture;
}

Result<Bytes> EncodeIco(const Image& picture, const SaveOptions& options) {
    const bool large = picture.width() > 256 || picture.height() > 256;
    Bytes body;
    if (large) {
        // Pictures above 256 pixels are stored as PNG, as icon files allow.
        auto png = EncodePng(picture, options);
        if (!png) return png.error();
        body = std::move(*png);
    } else {
        // The fourth byte of a 32-bit icon pixel is its alpha, so a picture that carries none
        // there is stored with 24 bits instead.
        const Image pixels =
            picture.bitsPerPixel() == 32 && !picture.hasAlpha() ? ConvertBitDepth(picture, 24).value() : picture;
        // The header gives twice the height because the mask follows the colour rows: 32 rows are
        // declared as 64.
        body = DibHeaderAndPalette(pixels, pixels.height() * 2);
        body.insert(body.end(), pixels.bits().begin(), pixels.bits().end());
        const Bytes mask = TransparencyMask(picture);
        body.insert(body.end(), mask.begin(), mask.end());
    }
    ByteWriter w;
    w.u16le(0);
    w.u16le(1);
    w.u16le(1);
    // Sides of 256 and above are written as 0; for the larger ones the real size stands in the PNG
    // body.
    w.u8(static_cast<std::uint8_t>(picture.width() >= 256 ? 0 : picture.width()));
    w.u8(static_cast<std::uint8_t>(picture.height() >= 256 ? 0 : picture.height()));
    // Below 8 bits a palette has at most 16 entries and fits the byte, which 256 would not.
    w.u8(static_cast<std::uint8_t>(picture.hasPalette() && picture.bitsPerPixel() < 8 ? picture.palette().size() : 0));
    w.u8(0);
    w.u16le(1);
    w.u16le(static_cast<std::uint16_t>(picture.bitsPerPixel()));
    w.u32le(static_cast<std::uint32_t>(body.size()));
    // The body starts after the 6-byte file header and this single 16-byte directory entry.
    w.u32le(22);
    w.append(body);
    return w.take();
}

}  // namespace image::detail
