#pragma once
// The inline data of an engraving scan line in controller command text: the line's on/off bits
// (ScanBitmapEncoder) and, for grade engraving, the power level of every pixel
// (ScanPowerEncoder). Both give comma-separated numbers without a leading comma, since the line
// writer puts the comma that separates them from the command word; hexadecimal numbers are
// lower case without prefix or leading zeros.
//
// Bits. The words are one stream of wordCount × 32 bits, bit k being bit (k mod 32) of word
// k / 32. The stream is cut into runs of one-bits each followed by the zero-bits after it; a run
// becomes one word with the ones in bits 0..15 and the zeros in bits 16..31, so a stream that
// starts with zeros begins with a word of 0 ones. A count beyond 65,535 continues in the next
// word (65,535 ones with 0 zeros, or 0 ones with the zeros left over), which the controller reads
// as the same stream. Packed text: runs + wordCount × 65,536, then the run words; raw text:
// wordCount, then the bit words. Encoding stops at the first run beyond the bit words' count (at
// most wordCount + 1 runs are kept), and the raw form is written then.
//
// Powers. The level bytes, padded with zero bytes to whole 32-bit words, are cut into runs of at
// most 255 equal bytes; each run is a pair (value, count) and two pairs fill a word: value in bits
// 0..7, count in 8..15, the next value in 16..23, its count in 24..31. A last pair alone in its
// word leaves the high half 0. Every byte is encoded: the worst case, one pair per byte, has room.
//
// Bad input never reaches past a buffer: a word count outside 0..kMaxBitmapWords and a length
// outside 0..kMaxPowerBytes are cut to the nearest bound.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace machine {

class ScanBitmapEncoder {
public:
    // 2048 words of the board's line, and one more for a line that ends on a word boundary.
    static constexpr int kMaxBitmapWords = 2049;

    // Copies the first count words (cut to 0..kMaxBitmapWords) and clears the runs.
    void SetBitmap(std::span<const std::uint32_t> words, int count);
    void Encode();
    // The packed text when there are no more run words than bit words, else the raw text.
    const std::string& Format();
    const std::string& FormatRaw();

    bool IsPacked() const { return runCount <= static_cast<std::uint32_t>(wordCount); }
    const std::vector<std::uint32_t>& Runs() const { return runs; }

    std::string text;
    std::uint32_t runCount = 0;
    std::int32_t wordCount = 0;

private:
    // False once the runs outnumber the bit words (runCount is then wordCount + 1).
    bool AddRun(std::uint32_t ones, std::uint32_t zeros);
    // How many bits equal to the bit at position lie from position on, up to the stream's end.
    std::uint32_t RunLength(std::uint32_t position, bool ones) const;

    std::vector<std::uint32_t> runs;
    std::vector<std::uint32_t> bitmap;
};

class ScanPowerEncoder {
public:
    // One level byte per pixel of the board's line.
    static constexpr int kMaxPowerBytes = 65536;

    // Encodes the first length bytes (cut to 0..kMaxPowerBytes) and gives the text.
    const std::string& Encode(std::span<const std::uint8_t> bytes, int length);

    // Words produced by the last Encode.
    std::int32_t PairWordCount() const { return static_cast<std::int32_t>(pairs.size()); }
    const std::vector<std::uint32_t>& PairWords() const { return pairs; }

    // Words of level bytes taken by the last Encode.
    std::int32_t wordCount = 0;

private:
    void AddPair(std::uint32_t value, std::uint32_t count);

    // The level bytes padded to whole words.
    std::vector<std::uint8_t> bytes_;
    std::vector<std::uint32_t> pairs;
    bool highHalfOpen_ = false;
    std::string text_;
};

}  // namespace machine
