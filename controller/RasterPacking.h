#pragma once
// The raster words as the board takes them: the per-pixel powers of a scan line, run-length
// packed two runs to a word.
#include <cstdint>
#include <span>
#include <vector>

namespace kmx {

// The most packed words one line may take, and the most bytes it may have.
constexpr int kMaxPowerWords = 4096;
constexpr int kMaxPowerBytes = 65536;
constexpr int kMaxRunLength = 255;

struct PackedPowerLine {
    std::vector<int32_t> words;
    // False when the packed words ran out before the last byte.
    bool complete = true;
};

// Runs of at most 255 equal bytes, each (value, count) in 16 bits (value low), two to a word
// with the first in the low half. The bytes are taken as whole 32-bit words, so a length that is
// not a multiple of 4 gains zero bytes up to the next multiple.
PackedPowerLine PackPowerRuns(std::span<const uint8_t> bytes);

}  // namespace kmx
