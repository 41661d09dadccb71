/*
 * Turns stitch records into runs of absolute positions by table lookup. The constructor builds one
 * table per axis with the step for each valid combination of bits. Decoding a record means forming
 * an x key and a y key from its three bytes and adding the two steps found to a running position.
 * Jumps, and records whose first two bytes are zero, cut the sequence of positions into runs.
 */
#include "commands/formats/stitches/DstStitchDecoder.h"

#include <array>

#include "commands/formats/io/RecordFields.h"
#include "commands/formats/model/ImportModel.h"

namespace kestrix {

namespace {

// The bit weights of a 4-bit group: x of bytes 0 and 1, then y of bytes 0 and 1.
constexpr std::array<int32_t, 4> kXWeights0 = {1, -1, 9, -9};
constexpr std::array<int32_t, 4> kXWeights1 = {3, -3, 27, -27};
constexpr std::array<int32_t, 4> kYWeights0 = {-9, 9, -1, 1};
constexpr std::array<int32_t, 4> kYWeights1 = {-27, 27, -3, 3};
// Groups without both bits of a plus-and-minus pair.
constexpr std::array<int32_t, 9> kValidGroups = {0, 1, 2, 4, 5, 6, 8, 9, 10};
// The 81-digits: none, +81, -81.
constexpr std::array<int32_t, 3> kDigits81 = {0, 1, 4};

constexpr std::array<size_t, 4> kExtentOffsets = {41, 50, 59, 68};
constexpr size_t kExtentWidth = 5;
constexpr size_t kHeaderTextRead = 200;
constexpr size_t kRecordSize = 3;
constexpr double kUnit = 0.1;

// Adds the weights of the bits set in the group: group 5 (bits 0 and 2) with kXWeights0 gives 1 +
// 9 = 10.
int32_t GroupStep(int32_t group, const std::array<int32_t, 4>& weights) {
    int32_t step = 0;
    for (size_t bit = 0; bit < weights.size(); ++bit)
        if (group & (1 << bit)) step += weights[bit];
    return step;
}

// A group is at most 15, so two decimal places for each keep the keys distinct. Key(4, 10, 2) is
// 41002; in the x table it stands for -81, then -1 - 9, then -3, together -94.
int32_t Key(int32_t digit81, int32_t group0, int32_t group1) { return 10000 * digit81 + 100 * group0 + group1; }

std::unordered_map<int32_t, int32_t> BuildTable(const std::array<int32_t, 4>& weights0,
                                                const std::array<int32_t, 4>& weights1) {
    std::unordered_map<int32_t, int32_t> table;
    for (int32_t digit : kDigits81)
        for (int32_t group0 : kValidGroups)
            for (int32_t group1 : kValidGroups) {
                const int32_t step81 = digit == 1 ? 81 : digit == 4 ? -81 : 0;
                table[Key(digit, group0, group1)] = GroupStep(group0, weights0) + GroupStep(group1, weights1) + step81;
            }
    return table;
}

// The 81-digit of a pair of byte-2 bits: the plus bit alone +81, the minus bit alone -81, neither
// or both (the end record 0xF3 sets every bit) no step. The bits stand for the steps whatever the
// control bits beside them, so a colour change (0xC3) carries its steps as a stitch does.
int32_t Digit81(uint8_t byte2, uint8_t plusBit, uint8_t minusBit) {
    const bool plus = (byte2 & plusBit) != 0;
    const bool minus = (byte2 & minusBit) != 0;
    if (plus == minus) return 0;
    return plus ? 1 : 4;
}

int32_t XDigit81(uint8_t byte2) { return Digit81(byte2, 0x04, 0x08); }
// The pair lies the other way round than for x: here the higher bit is the plus.
int32_t YDigit81(uint8_t byte2) { return Digit81(byte2, 0x20, 0x10); }

// The range covers 0x83 and, with one y bit of 81 set, 0x93 and 0xA3; a colour change (0xC3) lies
// above it.
bool IsJump(uint8_t byte2) { return byte2 >= 0x80 && byte2 <= 0xAF; }

}  // namespace

DstStitchDecoder::DstStitchDecoder()
    : xSteps_(BuildTable(kXWeights0, kXWeights1)), ySteps_(BuildTable(kYWeights0, kYWeights1)) {}

std::optional<DstExtents> DstStitchDecoder::ReadHeaderExtents(std::string_view file) {
    // Only the header's first 200 bytes are its text; the last of them ends it.
    const std::string_view text = file.substr(0, std::min(file.size(), kHeaderTextRead - 1));
    std::array<double, 4> values{};
    for (size_t n = 0; n < kExtentOffsets.size(); ++n) {
        // The last field ends at 68 + 5 = 73, so a shorter text gives no extents at all rather
        // than some of them.
        if (kExtentOffsets[n] + kExtentWidth > text.size()) return std::nullopt;
        const std::optional<double> value = ParseCoordinate(text.substr(kExtentOffsets[n], kExtentWidth));
        if (!value) return std::nullopt;
        values[n] = *value;
    }
    // The fields come plus before minus, hence the crossed indices: +X 250 and -X 120 give xMax
    // 25.0 and xMin -12.0.
    return DstExtents{values[1] * -kUnit, values[0] * kUnit, values[3] * -kUnit, values[2] * kUnit};
}

int DstStitchDecoder::ReadHeaderExtents(const std::string& path, DstExtents& extents, bool& extentsRead) const {
    extentsRead = false;
    const std::optional<std::string> file = ReadWholeFile(path);
    if (!file) return 0;
    if (const auto read = ReadHeaderExtents(*file)) {
        extents = *read;
        extentsRead = true;
    }
    return 1;
}

std::optional<int32_t> DstStitchDecoder::Step(const std::unordered_map<int32_t, int32_t>& table, int32_t key) {
    const auto found = table.find(key);
    if (found == table.end()) return std::nullopt;
    return found->second;
}

// Drops a run of fewer than two points, which has no line to draw. The clear after the move
// matters: a moved-from vector has no guaranteed content, and the caller goes on filling it.
void DstStitchDecoder::CloseRun(StitchRun& current) {
    if (current.size() > 1) runs.push_back(std::move(current));
    current.clear();
}

int DstStitchDecoder::ReadStitches(std::string_view file) {
    runs.clear();
    undecodableRecords = 0;
    if (file.size() < kShortestFile) return 0;
    size_t count = file.size() - kShortestFile;
    // Rounding up adds at most 2 bytes, which the 4 left out by kShortestFile cover. A file of 512
    // + 30 bytes gives 26, raised to 27: nine records, without the tenth.
    count += (kRecordSize - count % kRecordSize) % kRecordSize;
    const std::string_view records = file.substr(kHeaderSize, count);
    StitchRun current;
    StitchPoint position;
    bool jumping = false;
    for (size_t at = 0; at + kRecordSize <= records.size(); at += kRecordSize) {
        const auto byte0 = static_cast<uint8_t>(records[at]);
        const auto byte1 = static_cast<uint8_t>(records[at + 1]);
        const auto byte2 = static_cast<uint8_t>(records[at + 2]);
        const auto x = Step(xSteps_, Key(XDigit81(byte2), byte0 & 0x0F, byte1 & 0x0F));
        const auto y = Step(ySteps_, Key(YDigit81(byte2), byte0 >> 4, byte1 >> 4));
        if (!x || !y) {
            ++undecodableRecords;
            continue;
        }
        // The first record's steps are looked up but not added, so positions count from the
        // origin.
        if (at > 0) {
            position.x += *x;
            position.y += *y;
        }
        if (byte0 != 0 || byte1 != 0) {
            if (IsJump(byte2)) {
                // Only the first jump of a series ends the run; those after it just move the
                // position. The next run starts with the position after the first stitch that
                // follows.
                if (!jumping) CloseRun(current);
                jumping = true;
                continue;
            }
            if (jumping) current.clear();
            jumping = false;
            current.push_back(position);
        } else {
            // With no small steps, as in the colour change 00 00 C3, the run ends here and the
            // next one starts at the same position.
            CloseRun(current);
            current.push_back(position);
            jumping = false;
        }
    }
    // Unlike CloseRun, this keeps a last run of a single point, so users of runs must allow for
    // that size.
    if (!current.empty()) runs.push_back(std::move(current));
    return 1;
}

int DstStitchDecoder::ReadStitches(const std::string& path) {
    const std::optional<std::string> file = ReadWholeFile(path);
    if (!file) {
        runs.clear();
        return 0;
    }
    return ReadStitches(*file);
}

}  // namespace kestrix
