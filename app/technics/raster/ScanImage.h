#pragma once
// One 1-, 4-, 8- or 24-bit .bmp file placed on an image item's bounds, read as scan-line crossings.
// The file is opened once and its rows are read a block of rows at a time as the lines need
// them, so memory stays bounded whatever the image's size and a file that shrinks under the run
// is a row that cannot be read, never a fault.
#include <QFile>

#include <cstdint>
#include <string>
#include <vector>

namespace technics {

struct ScanCrossing {
    double x = 0.0;
    double value = 0.0;
};

// What Open found.
enum class ScanImageStatus { kReady, kUnreadable, kUnsupportedBits };

class ScanImage {
public:
    // Opens the file by the name as given and checks its header: width and height in 1..65536,
    // bit count 1, 4, 8 or 24, the palette (all but 24-bit) and every row inside the file.
    ScanImageStatus Open(const std::string& fileName);

    // Appends the crossings of row r (clamped to the stored rows; 0 is the bottom row) for an
    // image spanning xmin..xmax: 1-bit pixels engrave where they equal the palette's "on" bit,
    // 24-bit pixels by their blue byte, 4- and 8-bit pixels by their palette entry's blue byte,
    // thresholded (<= 125 dark) or, in grey mode, as levels;
    // each crossing's value is 255 minus the level of the run that ends there. False, with
    // nothing appended, when the row can no longer be read from the file.
    bool AppendRowCrossings(int32_t r, double xmin, double xmax, bool greyMode, std::vector<ScanCrossing>& out);

    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }

private:
    class RunFinder;
    // Row r (clamped), read with its block when it is not at hand; null when the read fails.
    const uint8_t* Row(int32_t r);
    void AppendBitRow(const uint8_t* row, RunFinder& runs) const;
    void AppendColourRow(const uint8_t* row, bool greyMode, RunFinder& runs) const;
    bool ReadPaletteLevels(uint32_t infoHeaderSize, uint32_t coloursUsed);
    void AppendIndexedRow(const uint8_t* row, bool greyMode, RunFinder& runs) const;

    QFile file_;
    std::vector<uint8_t> block_;  // rows blockFirst_ .. blockFirst_ + blockRows_ - 1
    int32_t blockFirst_ = 0;
    int32_t blockRows_ = 0;
    int32_t rowsPerBlock_ = 1;
    int64_t pixelOffset_ = 0;
    int64_t rowLength_ = 0;
    int32_t width_ = 0;
    int32_t height_ = 0;
    int32_t bitCount_ = 0;
    int32_t onBit_ = 0;
    std::vector<uint8_t> levels_;  // 4- and 8-bit: the level of each palette entry
};

}  // namespace technics
