/*
 * Turns one scan line into comma-separated command text, either from on/off bits or from level
 * bytes. For bits the order is SetBitmap, Encode, Format: Encode fills the runs and leaves
 * runCount above wordCount when they take too much room, and Format reads that to choose between
 * packed and raw text. FormatRaw needs no Encode. For levels a single Encode call pads, pairs and
 * formats. The returned strings are members that the next call on the same encoder overwrites.
 */
#include "app/machine/output/ScanDataEncoders.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>

namespace machine {

namespace {

// The widest count a run word holds in each of its halves.
constexpr std::uint32_t kMaxRunCount = 0xFFFF;
// The packed form's first number: runs plus the bit words in the upper half.
constexpr std::uint32_t kPackedWordScale = 65536;
// The longest run of equal level bytes one pair holds.
constexpr std::size_t kMaxPairCount = 255;

void AppendDecimal(std::string& text, std::uint32_t value) {
    // A 32-bit number has at most 10 decimal digits. to_chars writes no terminating zero, so the
    // end pointer marks the length.
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    text.append(digits, end);
}

// ",%x" of each word; the first without its comma when the text is still empty.
void AppendHexWords(std::string& text, const std::vector<std::uint32_t>& words) {
    char digits[16];
    for (const std::uint32_t word : words) {
        // The bitmap forms write their count first, so each of their words gets a comma; the power
        // text starts empty, so its first word gets none.
        if (!text.empty()) text += ',';
        const auto end = std::to_chars(digits, digits + sizeof digits, word, 16).ptr;
        text.append(digits, end);
    }
}

int Bounded(int count, int maximum, std::size_t available) {
    // The smaller bound is taken before narrowing to int, so a huge span cannot overflow it. A
    // count of 5000 with maximum 2049 and 100 available gives 100; a negative count gives 0.
    const int limit = static_cast<int>(std::min(static_cast<std::size_t>(maximum), available));
    return std::clamp(count, 0, limit);
}

}  // namespace

// ---- bits ----

void ScanBitmapEncoder::SetBitmap(std::span<const std::uint32_t> words, int count) {
    wordCount = std::clamp(count, 0, kMaxBitmapWords);
    const int copied = Bounded(count, kMaxBitmapWords, words.size());
    // wordCount follows the requested count even if the span is shorter; the words not supplied
    // stay zero bits.
    bitmap.assign(static_cast<std::size_t>(wordCount), 0U);
    std::copy_n(words.begin(), copied, bitmap.begin());
    runs.clear();
    runCount = 0;
    text.clear();
}

std::uint32_t ScanBitmapEncoder::RunLength(std::uint32_t position, bool ones) const {
    const std::uint32_t total = static_cast<std::uint32_t>(wordCount) * 32U;
    std::uint32_t count = 0;
    while (position < total) {
        std::uint32_t word = bitmap[position / 32U];
        // Inverting the word lets the same count of trailing ones measure zeros.
        if (!ones) word = ~word;
        const std::uint32_t shift = position % 32U;
        // The bits shifted in from the top are zeros, so the count stops at the word's end.
        const auto taken = static_cast<std::uint32_t>(std::countr_one(word >> shift));
        count += taken;
        position += taken;
        // A run goes on into the next word only if it filled the rest of this one. With the single
        // word F0 hexadecimal, 4 zeros are counted at position 0 and 4 ones at position 4.
        if (taken < 32U - shift) break;
    }
    return count;
}

bool ScanBitmapEncoder::AddRun(std::uint32_t ones, std::uint32_t zeros) {
    // Both counts must fit 16 bits, or the ones would spill into the zeros' half; Encode splits
    // longer runs beforehand.
    runs.push_back(ones | (zeros << 16));
    runCount = static_cast<std::uint32_t>(runs.size());
    return runCount <= static_cast<std::uint32_t>(wordCount);
}

void ScanBitmapEncoder::Encode() {
    runs.clear();
    runs.reserve(static_cast<std::size_t>(wordCount) + 1U);
    runCount = 0;
    const std::uint32_t total = static_cast<std::uint32_t>(wordCount) * 32U;
    std::uint32_t position = 0;
    // Each pass moves on by at least one bit: if no ones lie at position, a zero does.
    while (position < total) {
        std::uint32_t ones = RunLength(position, true);
        position += ones;
        std::uint32_t zeros = RunLength(position, false);
        position += zeros;
        for (; ones > kMaxRunCount; ones -= kMaxRunCount)
            if (!AddRun(kMaxRunCount, 0)) return;
        // The ones go out with the first full half of zeros and are then cleared, so they are not
        // written twice. 5 ones and 65,563 zeros become (5, 65,535) and (0, 28).
        for (; zeros > kMaxRunCount; zeros -= kMaxRunCount, ones = 0)
            if (!AddRun(ones, kMaxRunCount)) return;
        if (!AddRun(ones, zeros)) return;
    }
}

const std::string& ScanBitmapEncoder::Format() {
    if (!IsPacked()) return FormatRaw();
    text.clear();
    // For the two words F0 and 0 the runs are (0, 4) and (4, 56), and the text is
    // 131074,40000,380004.
    AppendDecimal(text, runCount + static_cast<std::uint32_t>(wordCount) * kPackedWordScale);
    AppendHexWords(text, runs);
    return text;
}

const std::string& ScanBitmapEncoder::FormatRaw() {
    text.clear();
    AppendDecimal(text, static_cast<std::uint32_t>(wordCount));
    AppendHexWords(text, bitmap);
    return text;
}

// ---- levels ----

void ScanPowerEncoder::AddPair(std::uint32_t value, std::uint32_t count) {
    const std::uint32_t pair = value | (count << 8);
    // An open high half means the last word holds one pair, and the new pair is merged into its
    // upper 16 bits.
    if (highHalfOpen_) {
        pairs.back() |= pair << 16;
    } else {
        pairs.push_back(pair);
    }
    highHalfOpen_ = !highHalfOpen_;
}

const std::string& ScanPowerEncoder::Encode(std::span<const std::uint8_t> bytes, int length) {
    const int taken = Bounded(length, kMaxPowerBytes, bytes.size());
    wordCount = (taken + 3) / 4;
    // The last word's missing bytes are zeros.
    auto& padded = bytes_;
    padded.assign(static_cast<std::size_t>(wordCount) * 4U, 0U);
    // An empty span may have a null data pointer, which memcpy must not be given.
    if (taken > 0) std::memcpy(padded.data(), bytes.data(), static_cast<std::size_t>(taken));
    pairs.clear();
    pairs.reserve(padded.size() / 2U + 1U);
    // Must be reset together with pairs, or the first pair would be merged into the back of an
    // empty vector.
    highHalfOpen_ = false;
    for (std::size_t start = 0; start < padded.size();) {
        const std::uint8_t value = padded[start];
        const std::size_t limit = std::min(padded.size(), start + kMaxPairCount);
        std::size_t end = start + 1;
        while (end < limit && padded[end] == value) ++end;
        // The bytes 7, 7, 7, 9, 9 are padded to eight and give the pairs (7, 3), (9, 2), (0, 3),
        // so the text is 2090307,300.
        AddPair(value, static_cast<std::uint32_t>(end - start));
        start = end;
    }
    text_.clear();
    // Nine characters a word: a comma and up to eight hexadecimal digits.
    text_.reserve(pairs.size() * 9U);
    AppendHexWords(text_, pairs);
    return text_;
}

}  // namespace machine
