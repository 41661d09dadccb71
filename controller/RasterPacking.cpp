/*
 * Turns the power bytes of one scan line into run-length words in a single pass, holding the
 * current run back until the value changes or the count is full. Bytes 7,7,7,7,7 are padded to
 * eight, giving runs (7,5) and (0,3) and the word 0x03000507.
 */
#include "controller/RasterPacking.h"

#include <algorithm>

namespace kmx {

PackedPowerLine PackPowerRuns(std::span<const uint8_t> bytes) {
    PackedPowerLine line;
    const size_t padded = (bytes.size() + 3) / 4 * 4;
    if (padded == 0) return line;
    line.words.reserve(std::min<size_t>(padded / 2 + 1, kMaxPowerWords));
    // Halves already stored; the run being counted is held apart until it ends.
    size_t halves = 0;
    const auto store = [&](uint32_t value, uint32_t count) {
        // Two runs fill a word, so run 8193 is refused; the words stored before it stay in the
        // result.
        if (halves / 2 >= static_cast<size_t>(kMaxPowerWords)) return false;
        const uint32_t half = value | count << 8;
        if (halves % 2 == 0)
            line.words.push_back(static_cast<int32_t>(half));
        else
            line.words.back() = static_cast<int32_t>(static_cast<uint32_t>(line.words.back()) | half << 16);
        ++halves;
        return true;
    };
    const auto byteAt = [&](size_t i) { return i < bytes.size() ? bytes[i] : uint8_t{0}; };
    uint32_t value = byteAt(0), count = 1;
    for (size_t i = 1; i < padded; ++i) {
        const uint8_t next = byteAt(i);
        // 300 equal bytes become runs of 255 and 45, since the count has only 8 bits.
        if (next == value && count < kMaxRunLength) {
            ++count;
            continue;
        }
        if (!store(value, count)) {
            line.complete = false;
            return line;
        }
        value = next;
        count = 1;
    }
    line.complete = store(value, count);
    return line;
}

}  // namespace kmx
