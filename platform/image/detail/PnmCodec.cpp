// Netpbm pictures: PBM, PGM and PPM, as text (P1, P2, P3) or binary (P4, P5, P6).
#include <algorithm>
#include <cctype>
#include <string>

#include "platform/image/Adjust.h"
#include "platform/image/Convert.h"
#include "platform/image/detail/ByteReader.h"
#include "platform/image/detail/Codecs.h"

namespace image::detail {

namespace {

// Turns Netpbm bytes into an Image and back. Decoding reads the header numbers with NumberReader,
// checks the declared size against the bytes present, and only then creates the picture. A binary
// bitmap is copied row by row; the other five kinds go through SampleSource, which hides whether a
// sample is text or binary. SampleSource takes over the header reader's position, so it has to be
// built after the last header number and its closing space are consumed. Encoding picks bitmap,
// grey or colour from the picture's content and writes either text or packed bytes.
constexpr std::string_view kPnm = "PNM";

// Reads the whitespace-separated numbers of the header and of text pixels; '#' starts a
// comment that runs to the end of the line.
class NumberReader {
public:
    // The position is where reading starts; DecodePnm passes 2 to begin right after the two bytes
    // of the signature.
    explicit NumberReader(std::span<const std::uint8_t> data, std::size_t position)
        : data_(data), position_(position) {}

    // With singleDigit the loop stops after one digit, because text bitmaps may be written without
    // gaps: "1011" gives four samples, not one number. Returns nothing at the end of the data, on
    // a character that is not a digit, or when the number does not fit 32 bits.
    std::optional<std::uint32_t> next(bool singleDigit = false) {
        skipSpace();
        if (position_ >= data_.size() || !std::isdigit(data_[position_])) return std::nullopt;
        std::uint64_t value = 0;
        do {
            value = value * 10 + (data_[position_++] - '0');
            // Tested after each digit, so the 64-bit value is at most ten times the 32-bit limit
            // plus nine and cannot wrap before it is refused.
            if (value > 0xFFFFFFFFu) return std::nullopt;
        } while (!singleDigit && position_ < data_.size() && std::isdigit(data_[position_]));
        return static_cast<std::uint32_t>(value);
    }
    // After the header's last number comes exactly one whitespace byte, then binary pixels.
    bool skipOneSpace() {
        // Must not use skipSpace here: the first pixel byte may itself be 0x20 or '#', and
        // skipping it would shift the whole picture.
        if (position_ >= data_.size() || !std::isspace(data_[position_])) return false;
        ++position_;
        return true;
    }
    std::size_t position() const { return position_; }

private:
    // A comment stops at its line end without consuming it; the next turn of the outer loop skips
    // that byte as ordinary space. Several comments and blank lines in a row are handled the same
    // way.
    void skipSpace() {
        while (position_ < data_.size()) {
            if (data_[position_] == '#') {
                while (position_ < data_.size() && data_[position_] != '\n' && data_[position_] != '\r') ++position_;
            } else if (std::isspace(data_[position_])) {
                ++position_;
            } else {
                break;
            }
        }
    }

    std::span<const std::uint8_t> data_;
    std::size_t position_;
};

struct PnmHeader {
    int kind = 0;  // 1..6
    std::uint32_t width = 0, height = 0, maxValue = 1;

    bool binary() const { return kind >= 4; }
    int channels() const { return kind == 3 || kind == 6 ? 3 : 1; }
    bool bitmap() const { return kind == 1 || kind == 4; }
};

// Reads one sample scaled to 0..255.
class SampleSource {
public:
    // Keeps references to the number reader and the header, so both must outlive this object. The
    // byte reader starts where the number reader stands now and does not follow it afterwards.
    SampleSource(std::span<const std::uint8_t> data, NumberReader& numbers, const PnmHeader& h)
        : reader_(data), numbers_(numbers), h_(h) {
        reader_.seek(numbers.position());
    }
    std::optional<std::uint8_t> next() {
        std::uint32_t v = 0;
        if (h_.binary()) {
            // Samples take two bytes, high byte first, as soon as the largest value exceeds 255;
            // the size check in DecodePnm counts them the same way.
            v = h_.maxValue > 255 ? reader_.u16be() : reader_.u8();
            if (reader_.failed()) return std::nullopt;
        } else {
            const auto number = numbers_.next(h_.bitmap());
            if (!number) return std::nullopt;
            v = *number;
        }
        // Clamping keeps the value within the range that is scaled. In a text bitmap, where the
        // maximum is 1, a digit 7 therefore counts as 1.
        if (v > h_.maxValue) v = h_.maxValue;
        return ScaleToByte(v, h_.maxValue);
    }
    ByteReader& bytes() { return reader_; }

private:
    ByteReader reader_;
    NumberReader& numbers_;
    const PnmHeader& h_;
};

// File rows start on a byte boundary with the leftmost pixel in the top bit, and 1 means black as
// in the palette DecodePnm supplies, so whole bytes can be copied without unpacking.
Status ReadBinaryBitmap(ByteReader& r, Image& picture) {
    const std::size_t rowBytes = (static_cast<std::size_t>(picture.width()) + 7) / 8;
    for (std::int32_t y = 0; y < picture.height(); ++y) {
        const auto row = r.bytes(rowBytes);
        if (r.failed()) return Corrupt(kPnm, "the pixel data is cut off");
        std::copy(row.begin(), row.end(), picture.row(y));
        // Clears the unused bits after the last pixel. For width 10, 0xFF00 >> 2 is 0x3FC0, whose
        // low byte 0xC0 keeps the two pixels of the second byte.
        if (picture.width() % 8)
            picture.row(y)[rowBytes - 1] &= static_cast<std::uint8_t>(0xFF00 >> (picture.width() % 8));
    }
    return {};
}

Status ReadSamples(SampleSource& source, const PnmHeader& h, Image& picture) {
    for (std::int32_t y = 0; y < picture.height(); ++y)
        for (std::int32_t x = 0; x < picture.width(); ++x) {
            // Text bitmaps arrive here, since binary ones take ReadBinaryBitmap. The scaled sample
            // only needs to be tested for zero to give the palette index.
            if (h.bitmap()) {
                const auto v = source.next();  // 1 is black: the palette is white, black
                if (!v) return Corrupt(kPnm, "the pixel data is cut off or not a number");
                picture.setIndexAt(x, y, *v ? 1 : 0);
                continue;
            }
            std::uint8_t c[3];
            for (int i = 0; i < h.channels(); ++i) {
                const auto v = source.next();
                if (!v) return Corrupt(kPnm, "the pixel data is cut off or not a number");
                c[i] = *v;
            }
            if (h.channels() == 1)
                picture.row(y)[x] = c[0];
            else
                picture.setPixelAt(x, y, Colour::Rgb(c[0], c[1], c[2]));
        }
    return {};
}

// Keeps lines to 70 characters by counting the separating space before it is written. With values
// of 255, the 17th ends at column 67; another would need 67 + 3 + 1 = 71, so it starts a new line.
// The count starts at zero because the header ends with a line break.
void WriteText(ByteWriter& w, const std::vector<std::uint32_t>& values) {
    std::size_t column = 0;
    for (std::uint32_t v : values) {
        const std::string text = std::to_string(v);
        if (column + text.size() + 1 > 70) {
            w.u8('\n');
            column = 0;
        } else if (column) {
            w.u8(' ');
            ++column;
        }
        w.append(text);
        column += text.size();
    }
    w.u8('\n');
}

}  // namespace

Result<Image> DecodePnm(std::span<const std::uint8_t> data, const LoadOptions& options) {
    if (data.size() < 3 || data[0] != 'P' || data[1] < '1' || data[1] > '6')
        return MakeError(ErrorKind::UnknownFormat, "not a PNM file");
    PnmHeader h;
    h.kind = data[1] - '0';
    NumberReader numbers(data, 2);
    const auto width = numbers.next(), height = numbers.next();
    // A bitmap header has no maximum. Asking for one would swallow the first pixels, so 1 is
    // supplied without reading.
    const auto maxValue = h.bitmap() ? std::optional<std::uint32_t>(1) : numbers.next();
    if (!width || !height || !maxValue) return Corrupt(kPnm, "the header is cut off or not a number");
    if (*maxValue < 1 || *maxValue > 65535) return Corrupt(kPnm, "the largest sample value is out of range");
    h.width = *width;
    h.height = *height;
    h.maxValue = *maxValue;
    if (auto size = CheckPictureSize(kPnm, h.width, h.height, options); !size) return size.error();
    if (h.binary() && !numbers.skipOneSpace()) return Corrupt(kPnm, "the header does not end with a space");
    // Every sample takes at least one byte of text or of binary data, 1 bit in a binary PBM.
    const std::uint64_t samples = std::uint64_t{h.width} * h.height * h.channels();
    // A 10 x 3 binary bitmap needs 2 * 3 = 6 bytes; a 4 x 2 colour picture with 16-bit samples
    // needs 24 * 2 = 48. For text this is a lower bound that ignores separators, so the reading
    // loop can still run out of data.
    const std::uint64_t leastBytes =
        h.kind == 4 ? (h.width + 7) / 8 * std::uint64_t{h.height} : samples * (h.maxValue > 255 && h.binary() ? 2 : 1);
    // Done before NewPicture, so a short file with a huge declared size is refused before memory
    // is set aside for it. The subtraction cannot wrap, since the reader never moves past the end
    // of the data.
    if (leastBytes > data.size() - numbers.position()) return Corrupt(kPnm, "the pixel data is cut off");
    const int depth = h.bitmap() ? 1 : h.channels() == 3 ? 24 : 8;
    auto made = NewPicture(
        kPnm, h.width, h.height, depth, options,
        h.bitmap() ? std::vector<Colour>{Colour::Rgb(255, 255, 255), Colour::Rgb(0, 0, 0)} : std::vector<Colour>{});
    if (!made) return made;
    SampleSource source(data, numbers, h);
    Status status = h.kind == 4 ? ReadBinaryBitmap(source.bytes(), *made) : ReadSamples(source, h, *made);
    if (!status) return status.error();
    return made;
}

Result<Bytes> EncodePnm(const Image& picture, const SaveOptions& options) {
    const bool bitmap = picture.bitsPerPixel() == 1 && picture.isGrey() && !picture.hasTransparency();
    const bool grey = !bitmap && picture.isGrey();
    const Image pixels = bitmap ? picture : grey ? ToGreyLevels(picture) : ConvertBitDepth(picture, 24).value();
    // The binary kinds lie three above their text counterparts: grey is 2 as text and 2 + 3 = 5 as
    // binary.
    const int kind = (bitmap ? 1 : grey ? 2 : 3) + (options.pnmAscii ? 0 : 3);
    ByteWriter w;
    std::string header(1, 'P');
    header += std::to_string(kind);
    header += '\n';
    header += std::to_string(pixels.width());
    header += ' ';
    header += std::to_string(pixels.height());
    header += '\n';
    w.append(header);
    if (!bitmap) w.append(std::string("255\n"));
    // A PBM bit is 1 for black: a pixel darker than mid-grey.
    auto black = [&](std::int32_t x, std::int32_t y) { return GreyOf(pixels.pixelAt(x, y)) < 128; };
    // Black is decided from the pixel's colour and not from its index, so the result is right
    // whichever way round the two palette entries are.
    if (bitmap && !options.pnmAscii) {
        Bytes row((static_cast<std::size_t>(pixels.width()) + 7) / 8);
        for (std::int32_t y = 0; y < pixels.height(); ++y) {
            // The row buffer is reused and bits are only ever switched on below, so black pixels
            // of the previous row would remain without this. Pixel 10 sets 0x80 >> 2 = 0x20 in
            // byte 1.
            std::fill(row.begin(), row.end(), 0);
            for (std::int32_t x = 0; x < pixels.width(); ++x)
                if (black(x, y))
                    row[static_cast<std::size_t>(x >> 3)] =
                        static_cast<std::uint8_t>(row[static_cast<std::size_t>(x >> 3)] | (0x80 >> (x & 7)));
            w.append(row);
        }
        return w.take();
    }
    std::vector<std::uint32_t> values;
    for (std::int32_t y = 0; y < pixels.height(); ++y)
        for (std::int32_t x = 0; x < pixels.width(); ++x) {
            if (bitmap) {
                values.push_back(black(x, y) ? 1 : 0);
                continue;
            }
            // Alpha is not written, as these kinds have no place for it; for grey the red channel
            // stands for all three.
            const Colour c = pixels.pixelAt(x, y);
            if (grey)
                values.push_back(c.red);
            else
                values.insert(values.end(), {c.red, c.green, c.blue});
        }
    if (options.pnmAscii) {
        WriteText(w, values);
    } else {
        for (std::uint32_t v : values) w.u8(static_cast<std::uint8_t>(v));
    }
    return w.take();
}

}  // namespace image::detail
