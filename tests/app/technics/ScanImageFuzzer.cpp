// libFuzzer entry: the input is a .bmp file as the scan-line generator meets it. An accepted
// file must give every row's crossings without reading past the mapping, and exactly the
// crossings of the plain rule below, which reads the row pixel by pixel: the reader's fast paths
// (whole words of 1-bit pixels, blocks of repeated 24-bit pixels) must not change a result.
#include <algorithm>
#include <vector>

#include "app/technics/raster/ScanImage.h"
#include "tests/support/FuzzSupport.h"

namespace {

using technics::ScanCrossing;

uint32_t U32(const std::uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }

// The blue byte of each palette entry of a 4- or 8-bit file, in the order of the entries; entries
// past those the file stores are black.
std::vector<int32_t> PaletteBlues(const std::uint8_t* data, int32_t bits) {
    const uint32_t entries = 1U << bits, used = U32(data + 46);
    const uint32_t stored = used == 0 ? entries : std::min(used, entries);
    const std::uint8_t* palette = data + 14 + U32(data + 14);
    std::vector<int32_t> blues(entries, 0);
    for (uint32_t i = 0; i < stored; ++i) blues[i] = palette[4 * i];
    return blues;
}

// Row r (clamped to the stored rows) of an accepted file, one pixel at a time. A pixel's level
// is 0 (engrave) or 255 (white), or its blue byte in grey mode (a palette pixel: its entry's blue
// byte); a crossing is where the level changes, the row starting white, and a dark run reaching
// the right edge ends at xmax.
std::vector<ScanCrossing> PlainRow(const std::uint8_t* data, int32_t r, double xmin, double xmax, bool grey) {
    const uint32_t offset = U32(data + 10);
    const int32_t width = static_cast<int32_t>(U32(data + 18)), height = static_cast<int32_t>(U32(data + 22));
    const int32_t bits = data[28];
    const bool colour = bits != 1;
    const int64_t rowLength = (int64_t{width} * bits + 31) / 32 * 4;
    const std::uint8_t* row = data + offset + rowLength * std::clamp(r, 0, height - 1);
    const int32_t onBit = bits == 1 && data[54] != 0 ? 1 : 0;  // a 1-bit file has its palette there
    const std::vector<int32_t> blues = bits == 4 || bits == 8 ? PaletteBlues(data, bits) : std::vector<int32_t>();
    std::vector<ScanCrossing> out;
    int32_t previous = 255;
    const auto add = [&](double x) { out.push_back({x, colour ? 255.0 - previous : 0.0}); };
    for (int32_t c = 0; c < width; ++c) {
        int32_t level;
        if (bits == 1) {
            level = ((row[c / 8] >> (7 - c % 8)) & 1) == onBit ? 0 : 255;
        } else {
            int32_t blue = 0;
            if (bits == 24) blue = row[3 * c];
            if (bits == 8) blue = blues[row[c]];
            if (bits == 4) blue = blues[c % 2 == 0 ? row[c / 2] >> 4 : row[c / 2] & 0x0F];
            level = grey ? blue : (blue <= 125 ? 0 : 255);
        }
        if (level != previous) add(xmin + c * ((xmax - xmin) / width));
        previous = level;
    }
    if (previous != 255) add(xmax);
    return out;
}

// A 1-bit and a 24-bit image of 3 x 2 pixels.
std::vector<fuzz_support::Bytes> Seeds() {
    const auto header = [](uint8_t bits, uint32_t rowBytes) {
        const uint32_t offset = bits == 1 ? 62 : 54, size = offset + 2 * rowBytes;
        fuzz_support::Bytes b = {
            'B', 'M', uint8_t(size), 0, 0, 0, 0, 0, 0, 0, uint8_t(offset), 0, 0, 0, 40, 0, 0, 0, 3, 0, 0, 0, 2, 0, 0, 0,
            1,   0,   bits,          0};
        b.resize(54, 0);
        if (bits == 1) b.insert(b.end(), {255, 255, 255, 0, 0, 0, 0, 0});
        b.resize(size, 0x5a);
        return b;
    };
    return {header(1, 4), header(24, 12)};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz_support::WriteSeedsWhenAsked(*argc, *argv, Seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto file = fuzz_support::UniqueFile(".bmp");
    fuzz_support::WriteFile(file, std::span(data, size));
    technics::ScanImage image;
    if (image.Open(file.string()) == technics::ScanImageStatus::kReady) {
        std::vector<technics::ScanCrossing> crossings;
        for (int32_t r = -1; r <= image.Height(); ++r) {
            for (const bool grey : {false, true}) {
                crossings.clear();
                if (!image.AppendRowCrossings(r, 0.0, 10.0, grey, crossings))
                    fuzz_support::Fault("a row of a file that did not change could not be read");
                const std::vector<ScanCrossing> plain = PlainRow(data, r, 0.0, 10.0, grey);
                const auto same = [](const ScanCrossing& a, const ScanCrossing& b) {
                    return a.x == b.x && a.value == b.value;
                };
                if (!std::equal(crossings.begin(), crossings.end(), plain.begin(), plain.end(), same))
                    fuzz_support::Fault("a row differs from the pixel-by-pixel reading");
            }
        }
    }
    std::filesystem::remove(file);
    return 0;
}
