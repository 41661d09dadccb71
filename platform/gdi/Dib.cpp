/*
 * Decodes bitmaps held in memory, one row and a chosen set of columns at a time. Opening parses
 * the header into format, palette and stride, then either checks that the pixel bytes suffice or,
 * for run-length data, indexes where the rows begin. ReadPixels turns a row counted from the top
 * into its storage position and passes it to the plain or the encoded decoder. The reader keeps
 * only a view of the pixel bytes, so these must outlive it.
 */
#include "platform/gdi/Dib.h"

#include <algorithm>
#include <bit>

namespace gdi {

namespace {

// The top byte marks a pixel as defined; undefined ones are 0 throughout.
constexpr std::uint32_t kOpaque = 0xFF000000;
// Larger pictures are refused; no bitmap the system makes comes near this.
constexpr std::int64_t kMaxSide = 1 << 26;

// Assembled byte by byte, so neither alignment nor the machine's byte order matters. The caller
// must have checked that at + 3 lies inside.
std::uint32_t ReadU32(std::span<const std::uint8_t> bytes, std::size_t at) {
    return std::uint32_t(bytes[at]) | (std::uint32_t(bytes[at + 1]) << 8) | (std::uint32_t(bytes[at + 2]) << 16) |
           (std::uint32_t(bytes[at + 3]) << 24);
}
std::uint16_t ReadU16(std::span<const std::uint8_t> bytes, std::size_t at) {
    return std::uint16_t(bytes[at] | (bytes[at + 1] << 8));
}

std::uint32_t Rgb(std::uint32_t red, std::uint32_t green, std::uint32_t blue) {
    return kOpaque | (red << 16) | (green << 8) | blue;
}

// Run-length data is accepted only bottom-up and at its own depth; colour masks only with 16 or 32
// bits.
bool IsSupportedFormat(int bitCount, std::uint32_t compression, bool topDown) {
    switch (compression) {
    case BI_RGB:
        return bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 16 || bitCount == 24 || bitCount == 32;
    case BI_RLE8:
        return bitCount == 8 && !topDown;
    case BI_RLE4:
        return bitCount == 4 && !topDown;
    case BI_BITFIELDS:
        return bitCount == 16 || bitCount == 32;
    default:
        return false;
    }
}

}  // namespace

std::optional<DibReader> DibReader::Open(std::span<const std::uint8_t> bitmapInfo, std::span<const std::uint8_t> bits) {
    DibReader reader;
    if (!reader.ParseHeader(bitmapInfo)) return std::nullopt;
    // The header is parsed here just to learn the height, and OpenBand parses it again for the
    // reader it returns.
    return OpenBand(bitmapInfo, bits, 0, reader.height_);
}

std::optional<DibReader> DibReader::OpenBand(std::span<const std::uint8_t> bitmapInfo,
                                             std::span<const std::uint8_t> bits, std::int64_t firstRow,
                                             std::int64_t rowCount) {
    DibReader reader;
    if (!reader.ParseHeader(bitmapInfo)) return std::nullopt;
    // Must precede CheckPixelBytes, which measures or indexes these bytes.
    reader.bits_ = bits;
    if (!reader.CheckPixelBytes(firstRow, rowCount)) return std::nullopt;
    return reader;
}

std::optional<DibReader> DibReader::OpenPacked(std::span<const std::uint8_t> packedDib) {
    DibReader header;
    if (!header.ParseHeader(packedDib)) return std::nullopt;
    // ParseHeader has made sure that infoSize_ lies within the block. For 8 bits with a 40-byte
    // header and a full table the pixels start at 40 + 256 * 4 = 1064.
    return Open(packedDib.first(header.infoSize_), packedDib.subspan(header.infoSize_));
}

// Fills in everything but the pixel rows. A failure can leave some fields already set, so the
// openers drop the reader then.
bool DibReader::ParseHeader(std::span<const std::uint8_t> info) {
    if (info.size() < 4) return false;
    const std::uint32_t headerSize = ReadU32(info, 0);
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::uint32_t colors = 0;
    std::size_t colorEntrySize = 4;
    std::size_t tableOffset = headerSize;
    // The short header has unsigned 16-bit sizes, so such a bitmap is always bottom-up, and its
    // colour entries take 3 bytes.
    if (headerSize == 12) {
        if (info.size() < 12) return false;
        width = ReadU16(info, 4);
        height = ReadU16(info, 6);
        bitCount_ = ReadU16(info, 10);
        compression_ = BI_RGB;
        colorEntrySize = 3;
        colors = bitCount_ <= 8 ? 1u << bitCount_ : 0;
    } else if (headerSize >= 40 && info.size() >= headerSize) {
        width = std::int32_t(ReadU32(info, 4));
        height = std::int32_t(ReadU32(info, 8));
        bitCount_ = ReadU16(info, 14);
        compression_ = ReadU32(info, 16);
        const std::uint32_t used = ReadU32(info, 32);
        // A count of 0 means the full table at 8 bits or less, such as 16 colours for 4 bits.
        // Deeper bitmaps may carry a table too; it is not used but has to be skipped to find the
        // pixels.
        colors = (bitCount_ <= 8 && used == 0) ? 1u << bitCount_ : used;
        if (compression_ == BI_BITFIELDS) {
            // The masks follow a 40-byte header; larger headers hold them.
            const std::size_t maskAt = 40;
            // Here the masks push the colour table from offset 40 to 52.
            if (headerSize == 40) tableOffset += 12;
            if (info.size() < maskAt + 12) return false;
            Mask* masks[] = {&red_, &green_, &blue_};
            for (std::size_t i = 0; i < 3; ++i) {
                Mask& mask = *masks[i];
                mask.bits = ReadU32(info, maskAt + 4 * i);
                // A mask of 0xF800 gives shift 11 and max 31. An empty mask would count 32 zero
                // bits, and shifting a 32-bit value by 32 is undefined, so it gets shift 0.
                mask.shift = mask.bits ? std::countr_zero(mask.bits) : 0;
                mask.max = mask.bits >> mask.shift;
            }
            masked_ = true;
        }
    } else {
        return false;
    }
    topDown_ = height < 0;
    // Height is held in 64 bits, so even the lowest 32-bit value can be negated; the size limit
    // then refuses it.
    height = height < 0 ? -height : height;
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return false;
    if (!IsSupportedFormat(bitCount_, compression_, topDown_)) return false;
    // 16 bits without masks means five bits per colour with the top bit unused.
    if (bitCount_ == 16 && !masked_) {
        red_ = Mask{0x7C00, 10, 31};
        green_ = Mask{0x03E0, 5, 31};
        blue_ = Mask{0x001F, 0, 31};
        masked_ = true;
    }
    // The colour count comes straight from the header and may be huge; 64 bits keep the product
    // from wrapping past the size check.
    const std::uint64_t tableBytes = std::uint64_t(colors) * colorEntrySize;
    if (tableOffset + tableBytes > info.size()) return false;
    infoSize_ = tableOffset + std::size_t(tableBytes);
    if (bitCount_ <= 8) {
        // Indices have 8 bits at most, so further entries are skipped, though infoSize_ still
        // counts them.
        const std::size_t entries = std::min<std::size_t>(colors, 256);
        for (std::size_t i = 0; i < entries; ++i) {
            const std::size_t at = tableOffset + i * colorEntrySize;
            palette_.push_back(Rgb(info[at + 2], info[at + 1], info[at]));
        }
    }
    width_ = std::int32_t(width);
    height_ = std::int32_t(height);
    // Rounds the row up to whole 32-bit units: 5 pixels of 24 bits are 120 bits, which makes 4
    // units or 16 bytes.
    stride_ = ((std::int64_t(bitCount_) * width + 31) / 32) * 4;
    return true;
}

bool DibReader::CheckPixelBytes(std::int64_t firstRow, std::int64_t rowCount) {
    if (firstRow < 0 || rowCount < 0) return false;
    firstRow_ = firstRow;
    // Rows beyond the picture are dropped: height 100, firstRow 90 and rowCount 20 leave 10. A
    // band starting past the end holds none.
    rowCount_ = std::min<std::int64_t>(rowCount, std::max<std::int64_t>(0, height_ - firstRow));
    if (compression_ == BI_RLE8 || compression_ == BI_RLE4) {
        // The length of an encoded stream does not follow from the picture's size, so a short one
        // is accepted and its missing pixels read as undefined.
        IndexEncodedRows();
        return true;
    }
    // Passing this test lets ReadPixels fetch any held row without checking each byte.
    return std::int64_t(bits_.size()) >= stride_ * rowCount_;
}

// One pass over the encoded stream that notes where each row begins, so that a row can be
// decoded on its own later.
void DibReader::IndexEncodedRows() {
    const bool fourBit = compression_ == BI_RLE4;
    std::int64_t row = 0;
    std::int64_t x = 0;
    std::size_t at = 0;
    // Entries are added in strictly ascending row order, which the binary search in ReadEncodedRow
    // needs.
    encodedRows_.push_back(EncodedRowStart{row, at, x});
    while (at + 1 < bits_.size()) {
        const std::uint8_t count = bits_[at];
        const std::uint8_t code = bits_[at + 1];
        at += 2;
        if (count > 0) {
            x += count;
            continue;
        }
        if (code == 0) {  // end of line
            if (++row >= height_) break;
            x = 0;
            encodedRows_.push_back(EncodedRowStart{row, at, x});
        } else if (code == 1) {  // end of bitmap
            break;
        } else if (code == 2) {  // move right and down
            if (at + 1 >= bits_.size()) break;
            x += bits_[at];
            const std::uint8_t down = bits_[at + 1];
            at += 2;
            if (down > 0) {
                row += down;
                if (row >= height_) break;
                // A move down can land in mid-row, which is why x is stored. From row 2, x 5, a
                // move of 3 right and 4 down starts row 6 at x 8; rows 3 to 5 get no entry and
                // stay undefined.
                encodedRows_.push_back(EncodedRowStart{row, at, x});
            }
        } else {  // literal pixels, padded to a 16-bit boundary
            // Five literal pixels take 3 bytes plus 1 of padding at 4 bits, and 5 plus 1 at 8
            // bits. If this runs past the end, the loop condition stops the scan.
            const std::size_t bytes = fourBit ? (code + 1) / 2 : code;
            at += bytes + (bytes & 1);
            x += code;
        }
    }
}

std::uint32_t DibReader::Channel(std::uint32_t value, const Mask& mask) const {
    // A missing mask yields 0 and must not reach the division below.
    if (mask.max == 0) return 0;
    const std::uint32_t level = (value & mask.bits) >> mask.shift;
    // Stretches the level to 0 .. 255: of 31, level 16 becomes 131 and 31 becomes 255. The product
    // needs 64 bits because a mask may be up to 32 bits wide.
    return mask.max == 255 ? level : std::uint32_t(std::uint64_t(level) * 255 / mask.max);
}

std::uint32_t DibReader::PaletteColor(std::uint32_t index) const {
    // A header may declare fewer colours than the pixel depth can address; indices past the table
    // come out as opaque black.
    return index < palette_.size() ? palette_[index] : kOpaque;
}

std::uint32_t DibReader::ReadPlainPixel(const std::uint8_t* row, std::int32_t x) const {
    switch (bitCount_) {
    case 1:
        // The leftmost pixel is the highest bit: x 10 is in byte 1, shifted down by 5.
        return PaletteColor((row[x >> 3] >> (7 - (x & 7))) & 1);
    case 4:
        // Even columns take the high half of the byte, odd ones the low half.
        return PaletteColor((row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF);
    case 8:
        return PaletteColor(row[x]);
    case 16: {
        const std::uint32_t v = row[2 * x] | (row[2 * x + 1] << 8);
        return Rgb(Channel(v, red_), Channel(v, green_), Channel(v, blue_));
    }
    case 24:
        return Rgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
    default: {
        const std::uint8_t* p = row + 4 * std::ptrdiff_t(x);
        // Without masks the fourth byte is ignored and the pixel counts as opaque.
        if (!masked_) return Rgb(p[2], p[1], p[0]);
        const std::uint32_t v = p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24);
        return Rgb(Channel(v, red_), Channel(v, green_), Channel(v, blue_));
    }
    }
}

void DibReader::ReadPixels(std::int32_t row, std::span<const std::int32_t> columns,
                           std::span<std::uint32_t> out) const {
    // Cleared first, so that every early return and every skipped column leaves 0 for undefined.
    // The span out needs room for one value per column.
    std::fill(out.begin(), out.end(), 0u);
    if (row < 0 || row >= height_) return;
    // With height 10, the top row of a bottom-up bitmap is stored as row 9.
    const std::int64_t stored = topDown_ ? row : height_ - 1 - row;
    if (stored < firstRow_ || stored >= firstRow_ + rowCount_) return;
    if (compression_ == BI_RLE8 || compression_ == BI_RLE4) {
        ReadEncodedRow(stored, columns, out);
        return;
    }
    // The bytes begin with row firstRow_, not with row 0 of the picture.
    const std::uint8_t* bytes = bits_.data() + (stored - firstRow_) * stride_;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (columns[i] >= 0 && columns[i] < width_) out[i] = ReadPlainPixel(bytes, columns[i]);
    }
}

void DibReader::ReadEncodedRow(std::int64_t storedRow, std::span<const std::int32_t> columns,
                               std::span<std::uint32_t> out) const {
    const auto start = std::lower_bound(encodedRows_.begin(), encodedRows_.end(), storedRow,
                                        [](const EncodedRowStart& s, std::int64_t row) { return s.row < row; });
    // The search finds the first entry not before the row; a different row there means the stream
    // skipped this one.
    if (start == encodedRows_.end() || start->row != storedRow) return;
    const bool fourBit = compression_ == BI_RLE4;
    std::size_t next = 0;  // first column not yet passed
    std::int64_t x = start->x;
    std::size_t at = start->offset;
    // Gives the pixels x .. x + count - 1 their colours (index of the i-th one from indexAt).
    auto place = [&](std::int64_t count, auto indexAt) {
        while (next < columns.size() && columns[next] < x) ++next;
        // The position in columns only moves forward, so one pass over the row serves them all,
        // provided they ascend. Pixels encoded beyond the width are passed over without a colour.
        for (; next < columns.size() && columns[next] < x + count; ++next) {
            if (columns[next] < width_) out[next] = PaletteColor(indexAt(columns[next] - x));
        }
        x += count;
    };
    while (at + 1 < bits_.size()) {
        const std::uint8_t count = bits_[at];
        const std::uint8_t code = bits_[at + 1];
        at += 2;
        if (count > 0) {
            // A 4-bit run alternates the two halves of its code byte: count 5 with 0x3A gives 3,
            // A, 3, A, 3.
            place(count,
                  [&](std::int64_t i) -> std::uint32_t { return fourBit ? ((i & 1) ? code & 0xF : code >> 4) : code; });
        } else if (code == 0 || code == 1) {
            // End of line or end of bitmap: the remaining columns stay undefined.
            return;
        } else if (code == 2) {
            // A move down leaves this row, so decoding ends. A move to the right alone continues
            // and leaves the skipped pixels at 0.
            if (at + 1 >= bits_.size() || bits_[at + 1] > 0) return;
            x += bits_[at];
            at += 2;
        } else {
            const std::size_t bytes = fourBit ? (code + 1) / 2 : code;
            // A literal cut off by the end of the data is dropped whole, so nothing is read past
            // the end.
            if (at + bytes > bits_.size()) return;
            const std::uint8_t* literal = bits_.data() + at;
            place(code, [&](std::int64_t i) -> std::uint32_t {
                return fourBit ? ((i & 1) ? literal[i / 2] & 0xF : literal[i / 2] >> 4) : literal[i];
            });
            // The padding must be skipped exactly as in IndexEncodedRows, or the next code would
            // be read from the wrong byte.
            at += bytes + (bytes & 1);
        }
    }
}

}  // namespace gdi
