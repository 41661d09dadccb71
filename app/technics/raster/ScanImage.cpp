#include "app/technics/raster/ScanImage.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace technics {

namespace {

constexpr int64_t kHeaderFieldsEnd = 54;  // file header and the 40-byte information header
constexpr int64_t kPaletteBytes = 8;      // two entries of a 1-bit image
constexpr int64_t kInfoHeaderAt = 14;     // the information header follows the file header
constexpr int64_t kColoursUsedAt = 46;    // biClrUsed: the palette's entries, 0 for all of them
constexpr int32_t kMaxSide = 65536;
constexpr int32_t kDarkestLightBlue = 126;  // blue at or above it is white without grey mode
constexpr int32_t kSkipPixels = 16;         // pixels compared at once where a row does not change
// Rows are read in blocks of about this many bytes: a run costs a few hundred reads, and each
// image of a layer holds at most this (or one row, when a row is longer).
constexpr int64_t kReadBlockBytes = int64_t{256} << 10;

uint32_t ReadU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}
int32_t ReadI32(const uint8_t* p) { return static_cast<int32_t>(ReadU32(p)); }
uint16_t ReadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// Up to eight bytes as one word, the first byte in the highest bits; missing bytes are zero.
uint64_t MsbFirstWord(const uint8_t* bytes, int32_t count) {
    uint64_t word = 0;
    for (int32_t i = 0; i < 8; ++i) word = word << 8 | (i < count ? bytes[i] : 0);
    return word;
}

// True when the kSkipPixels 24-bit pixels at p each equal the pixel before them: the bytes equal
// the same bytes moved back by one pixel. SSE2 compares them in three 16-byte steps.
bool PixelsRepeat(const uint8_t* p) {
    static_assert(kSkipPixels * 3 == 48);
#if defined(__SSE2__)
    const auto equal = [p](int offset) {
        return _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + offset)),
                              _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + offset - 3)));
    };
    return _mm_movemask_epi8(_mm_and_si128(_mm_and_si128(equal(0), equal(16)), equal(32))) == 0xffff;
#else
    return std::memcmp(p, p - 3, 3 * kSkipPixels) == 0;
#endif
}

}  // namespace

// Emits a crossing where the level changes along a row; `level` is the pixel's level, 255 white
// (nothing to engrave). The first pixel starts a run unless it is white. With `carryLevels` a
// crossing's value is 255 minus the level of the run it ends, else 0.0.
class ScanImage::RunFinder {
public:
    RunFinder(double xmin, double pixelWidth, bool carryLevels, std::vector<ScanCrossing>& out)
        : xmin_(xmin), pixelWidth_(pixelWidth), carryLevels_(carryLevels), out_(out) {}

    void Pixel(int32_t column, int32_t level) {
        if (level != previous_ && !(previous_ < 0 && level == 255)) Emit(xmin_ + column * pixelWidth_);
        previous_ = level;
    }
    void End(double xmax) {
        if (previous_ >= 0 && previous_ != 255) Emit(xmax);
    }

private:
    void Emit(double x) { out_.push_back({x, carryLevels_ && previous_ >= 0 ? 255.0 - previous_ : 0.0}); }

    double xmin_;
    double pixelWidth_;
    bool carryLevels_;
    std::vector<ScanCrossing>& out_;
    int32_t previous_ = -1;
};

ScanImageStatus ScanImage::Open(const std::string& fileName) {
    file_.setFileName(QString::fromStdString(fileName));
    blockRows_ = 0;
    if (!file_.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) return ScanImageStatus::kUnreadable;
    const int64_t size = file_.size();
    uint8_t header[kHeaderFieldsEnd + kPaletteBytes] = {};
    const int64_t headerBytes = std::min<int64_t>(size, sizeof header);
    if (headerBytes < kHeaderFieldsEnd || file_.read(reinterpret_cast<char*>(header), headerBytes) != headerBytes)
        return ScanImageStatus::kUnreadable;
    pixelOffset_ = ReadU32(header + 10);
    width_ = ReadI32(header + 18);
    height_ = ReadI32(header + 22);
    bitCount_ = ReadU16(header + 28);
    if (bitCount_ != 1 && bitCount_ != 4 && bitCount_ != 8 && bitCount_ != 24) return ScanImageStatus::kUnsupportedBits;
    if (width_ <= 0 || height_ <= 0 || width_ > kMaxSide || height_ > kMaxSide) return ScanImageStatus::kUnreadable;
    if (bitCount_ == 1) {
        if (size < kHeaderFieldsEnd + kPaletteBytes) return ScanImageStatus::kUnreadable;
        onBit_ = header[kHeaderFieldsEnd] != 0 ? 1 : 0;
        rowLength_ = 4 * static_cast<int64_t>(width_ * 0.125 * 0.25 + 0.99);
    } else {
        if (bitCount_ != 24 && !ReadPaletteLevels(ReadU32(header + kInfoHeaderAt), ReadU32(header + kColoursUsedAt)))
            return ScanImageStatus::kUnreadable;
        rowLength_ = (static_cast<int64_t>(width_) * bitCount_ + 31) / 32 * 4;
    }
    if (pixelOffset_ + rowLength_ * height_ > size) return ScanImageStatus::kUnreadable;
    rowsPerBlock_ = static_cast<int32_t>(std::clamp<int64_t>(kReadBlockBytes / rowLength_, 1, height_));
    return ScanImageStatus::kReady;
}

const uint8_t* ScanImage::Row(int32_t r) {
    r = std::clamp(r, 0, height_ - 1);
    if (r < blockFirst_ || r >= blockFirst_ + blockRows_) {
        blockRows_ = 0;
        const int32_t first = r / rowsPerBlock_ * rowsPerBlock_;
        const int32_t rows = std::min(rowsPerBlock_, height_ - first);
        const int64_t bytes = rowLength_ * rows;
        block_.resize(static_cast<size_t>(bytes));
        if (!file_.seek(pixelOffset_ + rowLength_ * first) ||
            file_.read(reinterpret_cast<char*>(block_.data()), bytes) != bytes)
            return nullptr;
        blockFirst_ = first;
        blockRows_ = rows;
    }
    return block_.data() + rowLength_ * (r - blockFirst_);
}

bool ScanImage::AppendRowCrossings(int32_t r, double xmin, double xmax, bool greyMode, std::vector<ScanCrossing>& out) {
    const uint8_t* row = Row(r);
    if (row == nullptr) return false;
    RunFinder runs(xmin, (xmax - xmin) / width_, bitCount_ != 1, out);
    if (bitCount_ == 1) {
        AppendBitRow(row, runs);
    } else if (bitCount_ == 24) {
        AppendColourRow(row, greyMode, runs);
    } else {
        AppendIndexedRow(row, greyMode, runs);
    }
    runs.End(xmax);
    return true;
}

// Bits go most significant first. A pixel starts or ends a run where its "on" state differs
// from the pixel before it (the row starts off), so the row is read 64 pixels at a time and only
// the set bits of the "on" bits xor the same bits moved by one pixel are visited; columns at or
// past the width are masked.
void ScanImage::AppendBitRow(const uint8_t* row, RunFinder& runs) const {
    const uint64_t flip = onBit_ ? 0 : ~uint64_t{0};
    const int32_t rowBytes = (width_ + 7) / 8;
    uint64_t onBefore = 0;  // "on" bit of the last pixel of the word before
    for (int32_t column = 0; column < width_; column += 64) {
        const uint64_t on = MsbFirstWord(row + column / 8, std::min(8, rowBytes - column / 8)) ^ flip;
        uint64_t changes = on ^ ((on >> 1) | (onBefore << 63));
        if (width_ - column < 64) changes &= ~uint64_t{0} << (64 - (width_ - column));
        onBefore = on & 1;
        while (changes != 0) {
            const int32_t bit = std::countl_zero(changes);
            const uint64_t mask = uint64_t{1} << (63 - bit);
            runs.Pixel(column + bit, (on & mask) != 0 ? 0 : 255);
            changes &= ~mask;
        }
    }
}

// Pixels that repeat the pixel before them change nothing and are passed over kSkipPixels at a
// time with one comparison.
void ScanImage::AppendColourRow(const uint8_t* row, bool greyMode, RunFinder& runs) const {
    const uint8_t* p = row;
    int32_t c = 0;
    while (c < width_) {
        if (c > 0 && c + kSkipPixels <= width_ && PixelsRepeat(p)) {
            c += kSkipPixels;
            p += 3 * kSkipPixels;
            continue;
        }
        runs.Pixel(c, greyMode ? *p : (*p >= kDarkestLightBlue ? 255 : 0));
        ++c;
        p += 3;
    }
}

// A grey picture (or one of few colours) keeps its depth when it is written for the output; each
// palette entry stands for the 24-bit pixel of its colour, so its blue byte is the level and the
// picture engraves as the same picture in 24 bits does. Entries the table leaves out are black.
bool ScanImage::ReadPaletteLevels(uint32_t infoHeaderSize, uint32_t coloursUsed) {
    const uint32_t entries = 1U << bitCount_;
    const uint32_t stored = coloursUsed == 0 ? entries : std::min(coloursUsed, entries);
    std::vector<uint8_t> palette(static_cast<size_t>(stored) * 4);
    if (!file_.seek(kInfoHeaderAt + int64_t{infoHeaderSize}) ||
        file_.read(reinterpret_cast<char*>(palette.data()), static_cast<int64_t>(palette.size())) !=
            static_cast<int64_t>(palette.size()))
        return false;
    levels_.assign(entries, 0);
    for (uint32_t i = 0; i < stored; ++i) levels_[i] = palette[static_cast<size_t>(i) * 4];
    return true;
}

// Four or eight bits a pixel, the first pixel in the highest bits of its byte.
void ScanImage::AppendIndexedRow(const uint8_t* row, bool greyMode, RunFinder& runs) const {
    const int32_t perByte = 8 / bitCount_;
    const uint32_t mask = (1U << bitCount_) - 1;
    for (int32_t c = 0; c < width_; ++c) {
        const int32_t shift = 8 - bitCount_ * (c % perByte + 1);
        const uint8_t level = levels_[(row[c / perByte] >> shift) & mask];
        runs.Pixel(c, greyMode ? level : (level >= kDarkestLightBlue ? 255 : 0));
    }
}

}  // namespace technics
