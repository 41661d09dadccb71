#include "app/technics/ScanImage.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/shell/settings/BitHelpers.h"

namespace technics {

namespace {

constexpr int64_t kHeaderFieldsEnd = 54;  // file header and the 40-byte information header
constexpr int64_t kPaletteBytes = 8;      // two entries of a 1-bit image
constexpr int32_t kMaxSide = 65536;
constexpr int32_t kDarkestLightBlue = 126;
constexpr int32_t kSkipPixels = 16;  // blue at or above it is white without grey mode

uint32_t ReadU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}
int32_t ReadI32(const uint8_t* p) { return static_cast<int32_t>(ReadU32(p)); }
uint16_t ReadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

bool BitSet(const uint8_t* row, int32_t column) { return shell::TestBitMsbFirst(row + column / 8, column % 8) != 0; }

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
    if (!file_.open(QIODevice::ReadOnly)) return ScanImageStatus::kUnreadable;
    size_ = file_.size();
    if (size_ < kHeaderFieldsEnd) return ScanImageStatus::kUnreadable;
    bytes_ = file_.map(0, size_);
    if (bytes_ == nullptr) return ScanImageStatus::kUnreadable;
    pixelOffset_ = ReadU32(bytes_ + 10);
    width_ = ReadI32(bytes_ + 18);
    height_ = ReadI32(bytes_ + 22);
    bitCount_ = ReadU16(bytes_ + 28);
    if (bitCount_ != 1 && bitCount_ != 24) return ScanImageStatus::kUnsupportedBits;
    if (width_ <= 0 || height_ <= 0 || width_ > kMaxSide || height_ > kMaxSide) return ScanImageStatus::kUnreadable;
    if (bitCount_ == 1) {
        if (size_ < kHeaderFieldsEnd + kPaletteBytes) return ScanImageStatus::kUnreadable;
        onBit_ = bytes_[kHeaderFieldsEnd] != 0 ? 1 : 0;
        rowLength_ = 4 * static_cast<int64_t>(width_ * 0.125 * 0.25 + 0.99);
    } else {
        rowLength_ = (static_cast<int64_t>(width_) * 24 + 31) / 32 * 4;
    }
    if (pixelOffset_ + rowLength_ * height_ > size_) return ScanImageStatus::kUnreadable;
    return ScanImageStatus::kReady;
}

const uint8_t* ScanImage::Row(int32_t r) const {
    return bytes_ + pixelOffset_ + rowLength_ * std::clamp(r, 0, height_ - 1);
}

void ScanImage::AppendRowCrossings(int32_t r, double xmin, double xmax, bool greyMode,
                                   std::vector<ScanCrossing>& out) const {
    const uint8_t* row = Row(r);
    RunFinder runs(xmin, (xmax - xmin) / width_, bitCount_ == 24, out);
    if (bitCount_ == 1) {
        AppendBitRow(row, runs);
    } else {
        AppendColourRow(row, greyMode, runs);
    }
    runs.End(xmax);
}

// Whole bytes whose bits all give the level of the pixel before them change nothing and are
// passed over eight pixels at a time.
void ScanImage::AppendBitRow(const uint8_t* row, RunFinder& runs) const {
    const uint8_t onByte = onBit_ ? 0xff : 0x00;
    int32_t c = 0;
    while (c < width_) {
        if (c % 8 == 0 && c > 0 && c + 8 <= width_ && (row[c / 8] == 0x00 || row[c / 8] == 0xff)) {
            const bool previousOn = BitSet(row, c - 1) == (onBit_ != 0);
            if (previousOn == (row[c / 8] == onByte)) {
                c += 8;
                continue;
            }
        }
        runs.Pixel(c, static_cast<int32_t>(BitSet(row, c)) == onBit_ ? 0 : 255);
        ++c;
    }
}

// Pixels whose bytes repeat the pixel before them (the bytes equal to the same bytes moved by
// one pixel) change nothing and are passed over kSkipPixels at a time with one comparison.
void ScanImage::AppendColourRow(const uint8_t* row, bool greyMode, RunFinder& runs) const {
    const uint8_t* p = row;
    int32_t c = 0;
    while (c < width_) {
        if (c > 0 && c + kSkipPixels <= width_ && std::memcmp(p, p - 3, 3 * kSkipPixels) == 0) {
            c += kSkipPixels;
            p += 3 * kSkipPixels;
            continue;
        }
        runs.Pixel(c, greyMode ? *p : (*p >= kDarkestLightBlue ? 255 : 0));
        ++c;
        p += 3;
    }
}

}  // namespace technics
