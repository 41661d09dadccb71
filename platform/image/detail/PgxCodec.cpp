// PGX, the plain grey format of the JPEG 2000 test suites: "PG", the byte order ("ML" big-endian,
// "LM" little-endian), an optional sign, the bit depth, width and height, then raw samples.
#include <algorithm>
#include <cctype>
#include <string>

#include "platform/image/Adjust.h"
#include "platform/image/detail/ByteReader.h"
#include "platform/image/detail/Codecs.h"

namespace image::detail {

namespace {

// Reads a PGX text header and its raw samples of 1 to 16 bits into an 8-bit grey picture, and
// writes pictures as unsigned 8-bit PGX. ReadHeader walks the text with a HeaderText cursor and
// notes where the samples begin; DecodePgx checks that they are all there before it allocates the
// picture and scales them.
constexpr std::string_view kPgx = "PGX";

struct PgxHeader {
    bool bigEndian = true;
    bool isSigned = false;
    std::uint32_t depth = 8, width = 0, height = 0;
    std::size_t dataStart = 0;
};

class HeaderText {
public:
    explicit HeaderText(std::span<const std::uint8_t> data) : data_(data) {}
    void skipBlanks() {
        while (at_ < data_.size() && (data_[at_] == ' ' || data_[at_] == '\t')) ++at_;
    }
    // Moves on only when the character matches, so a caller can try one alternative after another
    // at the same place.
    bool take(char c) {
        if (at_ < data_.size() && data_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }
    // Gives nothing when there is no digit or the value exceeds 32 bits. The loop stops as soon as
    // v passes that limit, long before its 64 bits could overflow.
    std::optional<std::uint32_t> number() {
        skipBlanks();
        std::uint64_t v = 0;
        const std::size_t start = at_;
        while (at_ < data_.size() && std::isdigit(data_[at_]) && v <= 0xFFFFFFFFu) v = v * 10 + (data_[at_++] - '0');
        if (at_ == start || v > 0xFFFFFFFFu) return std::nullopt;
        return static_cast<std::uint32_t>(v);
    }
    std::size_t position() const { return at_; }

private:
    std::span<const std::uint8_t> data_;
    std::size_t at_ = 0;
};

Result<PgxHeader> ReadHeader(std::span<const std::uint8_t> data) {
    HeaderText t(data);
    if (!t.take('P') || !t.take('G')) return MakeError(ErrorKind::UnknownFormat, "not a PGX file");
    t.skipBlanks();
    PgxHeader h;
    if (t.take('M') && t.take('L'))
        h.bigEndian = true;
    else if (t.take('L') && t.take('M'))
        h.bigEndian = false;
    else
        return MakeError(ErrorKind::UnknownFormat, "not a PGX file");
    t.skipBlanks();
    if (t.take('-'))
        h.isSigned = true;
    else
        t.take('+');
    const auto depth = t.number(), width = t.number(), height = t.number();
    t.skipBlanks();
    // Takes one line end, LF, CR or CR LF, because the samples start right after it. The comma
    // expression makes the LF after a CR optional.
    if (!depth || !width || !height || !(t.take('\n') || (t.take('\r') && (t.take('\n'), true))))
        return Corrupt(kPgx, "the header is cut off or not a number");
    if (*depth < 1 || *depth > 16) return Unsupported(kPgx, std::to_string(*depth) + "-bit samples");
    h.depth = *depth;
    h.width = *width;
    h.height = *height;
    h.dataStart = t.position();
    return h;
}

}  // namespace

Result<Image> DecodePgx(std::span<const std::uint8_t> data, const LoadOptions& options) {
    auto header = ReadHeader(data);
    if (!header) return header.error();
    const PgxHeader& h = *header;
    if (auto size = CheckPictureSize(kPgx, h.width, h.height, options); !size) return size.error();
    const std::size_t sampleBytes = h.depth <= 8 ? 1 : 2;
    // dataStart never passes the end of the data, so the subtraction cannot wrap.
    if (std::uint64_t{h.width} * h.height * sampleBytes > data.size() - h.dataStart)
        return Corrupt(kPgx, "the pixel data is cut off");
    auto made = NewPicture(kPgx, h.width, h.height, 8, options);
    if (!made) return made;
    ByteReader r(data);
    r.seek(h.dataStart);
    const std::int64_t max = (std::int64_t{1} << h.depth) - 1;
    // Moves signed samples up to start at 0: with 12 bits, -2048 to 2047 become 0 to 4095.
    const std::int64_t offset = h.isSigned ? std::int64_t{1} << (h.depth - 1) : 0;
    for (std::int32_t y = 0; y < made->height(); ++y)
        for (std::int32_t x = 0; x < made->width(); ++x) {
            std::int64_t v = sampleBytes == 1 ? r.u8() : h.bigEndian ? r.u16be() : r.u16le();
            if (h.isSigned) {
                const std::int64_t signBit = std::int64_t{1} << (sampleBytes * 8 - 1);
                // Flipping the sign bit and subtracting it extends the sign: the byte 0xFF gives
                // (255 ^ 128) - 128 = -1, and two bytes 0xF800 give -2048.
                v = (v ^ signBit) - signBit;  // the sample as a signed number of its byte width
            }
            // A sample may use more bits of its bytes than the header's depth allows, so it is
            // held within 0 to max.
            v = std::clamp<std::int64_t>(v + offset, 0, max);
            made->row(y)[x] = ScaleToByte(static_cast<std::uint64_t>(v), static_cast<std::uint64_t>(max));
        }
    return made;
}

Result<Bytes> EncodePgx(const Image& picture, const SaveOptions&) {
    const Image grey = ToGreyLevels(picture);
    ByteWriter w;
    // The byte order has no effect on one-byte samples, but ReadHeader refuses a header without
    // it.
    w.append("PG ML + 8 " + std::to_string(grey.width()) + " " + std::to_string(grey.height()) + "\n");
    for (std::int32_t y = 0; y < grey.height(); ++y)
        w.append(std::span<const std::uint8_t>(grey.row(y), static_cast<std::size_t>(grey.width())));
    return w.take();
}

}  // namespace image::detail
