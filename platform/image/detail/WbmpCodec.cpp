// Wireless bitmaps (type 0): black and white, 1 bit per pixel, white as 1.
#include "platform/image/Adjust.h"
#include "platform/image/detail/ByteReader.h"
#include "platform/image/detail/Codecs.h"

namespace image::detail {

namespace {

constexpr std::string_view kWbmp = "WBMP";

// Writes 7 bits per byte, the highest group first, with the top bit set on all bytes but the last.
// 300 is 2 * 128 + 44 and becomes 0x82 0x2C. Five groups hold 35 bits, enough for any 32-bit
// value.
void PutMultiByteInteger(ByteWriter& w, std::uint32_t value) {
    std::uint8_t groups[5];
    int count = 0;
    // The test comes at the end so that 0 still gives one group, and so one byte.
    do {
        groups[count++] = static_cast<std::uint8_t>(value & 0x7F);
        value >>= 7;
    } while (value);
    while (count--) w.u8(static_cast<std::uint8_t>(groups[count] | (count ? 0x80 : 0)));
}

}  // namespace

Result<Image> DecodeWbmp(std::span<const std::uint8_t> data, const LoadOptions& options) {
    ByteReader r(data);
    const std::uint8_t type = r.u8();
    const std::uint8_t fixedHeader = r.u8();
    // Bits 5 and 6 of the second byte may be set and are ignored; any other bit makes the file
    // unknown.
    if (r.failed() || type != 0 || (fixedHeader & 0x9F) != 0)
        return MakeError(ErrorKind::UnknownFormat, "not a WBMP file");
    const auto width = r.multiByteInteger();
    const auto height = r.multiByteInteger();
    if (!width || !height) return Corrupt(kWbmp, "the size is cut off or out of range");
    if (auto size =
            CheckPictureSize(kWbmp, static_cast<std::int64_t>(*width), static_cast<std::int64_t>(*height), options);
        !size)
        return size.error();
    const std::uint64_t rowBytes = (*width + 7) / 8;
    // Checked before the picture is allocated, so a short file cannot claim a large one. Bytes
    // after the last row are ignored.
    if (rowBytes * *height > r.remaining()) return Corrupt(kWbmp, "the pixel data is cut off");
    auto made = NewPicture(kWbmp, static_cast<std::int64_t>(*width), static_cast<std::int64_t>(*height), 1, options,
                           GreyPalette(2));
    if (!made) return made;
    for (std::int32_t y = 0; y < made->height(); ++y) {
        const auto row = r.bytes(rowBytes);
        std::copy(row.begin(), row.end(), made->row(y));
        // Clears the padding bits after the last pixel: at width 10 the mask is the low byte of
        // 0xFF00 >> 2, 0xC0, which keeps two bits.
        if (*width % 8) made->row(y)[rowBytes - 1] &= static_cast<std::uint8_t>(0xFF00 >> (*width % 8));
    }
    return made;
}

Result<Bytes> EncodeWbmp(const Image& picture, const SaveOptions&) {
    const auto grey = GreyValues(picture);
    ByteWriter w;
    w.u8(0);
    w.u8(0);
    PutMultiByteInteger(w, static_cast<std::uint32_t>(picture.width()));
    PutMultiByteInteger(w, static_cast<std::uint32_t>(picture.height()));
    const std::size_t rowBytes = (static_cast<std::size_t>(picture.width()) + 7) / 8;
    Bytes row(rowBytes);
    for (std::int32_t y = 0; y < picture.height(); ++y) {
        // Pixels are only ever added with OR below, so the bits of the row before must be cleared
        // first.
        std::fill(row.begin(), row.end(), 0);
        // A grey value above 128 becomes white, 128 itself black. The leftmost pixel is the top
        // bit: x = 10 sets 0x80 >> 2 = 0x20 in byte 1.
        for (std::int32_t x = 0; x < picture.width(); ++x)
            if (grey[static_cast<std::size_t>(y) * picture.width() + x] > 128)
                row[static_cast<std::size_t>(x >> 3)] =
                    static_cast<std::uint8_t>(row[static_cast<std::size_t>(x >> 3)] | (0x80 >> (x & 7)));
        w.append(row);
    }
    return w.take();
}

}  // namespace image::detail
