/*
 * Turns a text into a QR Code module matrix and offers the options for it on a settings page.
 * EncodeMatrix stores the text, SelectVersion settles the size, BuildData packs the text into
 * padded data codewords, and BuildMatrix adds correction codewords, places the bits and applies
 * the mask that scores lowest. These steps pass their results on through members, so their order
 * is fixed. Encode runs them and hands the matrix out as cells. The options are held as indexes
 * into tables and name lists, so those lists must keep the order of QrMode and of the levels L, M,
 * Q, H.
 */
#include "extensions/barcode/QrCodeBarcode.h"

#include <array>
#include <cstdlib>
#include <cstring>

#include "commands/base/library/CoreCalls.h"
#include "extensions/barcode/GaloisField.h"
#include "platform/com/Bstr.h"

namespace marrowby {

using kestrix::Call;

namespace {

constexpr const char* kQrCodeSection = "QRCode";
constexpr std::int32_t kVersions = 40;
constexpr int kQrCodeTitleString = 200;
constexpr int kQrCodeEncodeTypeString = 201;
constexpr int kQrCodeSizeString = 202;
constexpr int kQrCodeLevelString = 203;
constexpr int kAutoString = 204;
constexpr std::size_t kDataLimit = 2956;  // the largest data capacity, V40-L

// Indexed [level L, M, Q, H][version], as ISO/IEC 18004 gives them.
constexpr std::int8_t kEccPerBlock[4][41] = {
    {-1, 7,  10, 15, 20, 26, 18, 20, 24, 30, 18, 20, 24, 26, 30, 22, 24, 28, 30, 28, 28,
     28, 28, 30, 30, 26, 28, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30},
    {-1, 10, 16, 26, 18, 24, 16, 18, 22, 22, 26, 30, 22, 22, 24, 24, 28, 28, 26, 26, 26,
     26, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28},
    {-1, 13, 22, 18, 26, 18, 24, 18, 22, 20, 24, 28, 26, 24, 20, 30, 24, 28, 28, 26, 30,
     28, 30, 30, 30, 30, 28, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30},
    {-1, 17, 28, 22, 16, 22, 28, 26, 26, 24, 28, 24, 28, 22, 24, 24, 30, 28, 28, 26, 28,
     30, 24, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30},
};
// Number of blocks the codewords are split into, indexed like kEccPerBlock; column 0 only fills
// the place of a version 0 that does not exist.
constexpr std::int8_t kBlocks[4][41] = {
    {-1, 1, 1, 1,  1,  1,  2,  2,  2,  2,  4,  4,  4,  4,  4,  6,  6,  6,  6,  7, 8,
     8,  9, 9, 10, 12, 12, 12, 13, 14, 15, 16, 17, 18, 19, 19, 20, 21, 22, 24, 25},
    {-1, 1,  1,  1,  2,  2,  4,  4,  4,  5,  5,  5,  8,  9,  9,  10, 10, 11, 13, 14, 16,
     17, 17, 18, 20, 21, 23, 25, 26, 28, 29, 31, 33, 35, 37, 38, 40, 43, 45, 47, 49},
    {-1, 1,  1,  2,  2,  4,  4,  6,  6,  8,  8,  8,  10, 12, 16, 12, 17, 16, 18, 21, 20,
     23, 23, 25, 27, 29, 34, 34, 35, 38, 40, 43, 45, 48, 51, 53, 56, 59, 62, 65, 68},
    {-1, 1,  1,  2,  4,  4,  4,  5,  6,  8,  8,  11, 11, 16, 16, 18, 16, 19, 21, 25, 25,
     25, 34, 30, 32, 35, 37, 40, 42, 45, 48, 51, 54, 57, 60, 63, 66, 70, 74, 77, 81},
};
// Format-information level bits of L, M, Q, H.
constexpr int kLevelBits[4] = {1, 0, 3, 2};
// Indexed by QrMode; each value is written in four bits ahead of the character count.
constexpr int kModeIndicator[5] = {1, 2, 4, 8, 13};
// A character's position here is its value in base 45, so the order must not change.
constexpr const char* kAlphanumeric = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./:";

// Matrix flags: the data bit, the final colour, and function modules.
constexpr std::uint8_t kDark = 2;
// Modules with this flag are passed over when data is placed and keep their colour under every
// mask.
constexpr std::uint8_t kFunction = 4;

// Side length in modules: 21 for version 1, 177 for version 40.
std::int32_t SizeOf(std::int32_t version) { return 17 + 4 * version; }

// The codewords of the version (1-based): all modules less the function patterns, in bytes.
std::int32_t RawCodewords(std::int32_t version) {
    // Version 1 gives 208 bits, or 26 codewords. Version 7 gives 1744, less 140 for alignment
    // patterns and 36 for version information, so 1568 bits or 196 codewords.
    std::int32_t bits = (16 * version + 128) * version + 64;
    if (version >= 2) {
        const std::int32_t align = version / 7 + 2;
        bits -= (25 * align - 10) * align - 55;
        if (version >= 7) bits -= 36;
    }
    // The division drops the few bits that fill no codeword: version 2 has 359 bits, so 44
    // codewords and 7 bits over.
    return bits / 8;
}

// Coordinates that serve for both rows and columns. The first is 6, the others are laid out
// backwards from the far edge in equal steps, so an uneven gap falls between the first two.
// Version 7 has 3 centres and step 16, which gives 6, 22, 38.
std::vector<std::int32_t> AlignmentCentres(std::int32_t version) {
    if (version == 1) return {};
    const std::int32_t count = version / 7 + 2;
    // The rounding formula does not give the spacing that version 32 needs, hence the fixed 26.
    const std::int32_t step = version == 32 ? 26 : (version * 4 + count * 2 + 1) / (count * 2 - 2) * 2;
    std::vector<std::int32_t> centres(static_cast<std::size_t>(count));
    centres[0] = 6;
    for (std::int32_t i = count - 1, pos = SizeOf(version) - 7; i >= 1; --i, pos -= step)
        centres[static_cast<std::size_t>(i)] = pos;
    return centres;
}

// Width of the character count field, which grows at versions 10 and 27. BuildData and QrCapacity
// must both take it from here, or the chosen version would not match the bits written.
std::int32_t CountBits(std::int32_t version, QrMode mode) {
    const int band = version <= 9 ? 0 : version <= 26 ? 1 : 2;
    static constexpr std::int32_t bits[4][3] = {{10, 12, 14}, {9, 11, 13}, {8, 16, 16}, {8, 10, 12}};
    // Chinese shares the Kanji row, as both count two-byte characters in 13 bits each.
    const auto m = static_cast<std::size_t>(mode == QrMode::Chinese ? QrMode::Kanji : mode);
    return bits[m][band];
}

// Bits written most significant first into a buffer of at most kDataLimit bytes; writing past
// it is refused and remembered.
class BitWriter {
public:
    // Writes the low `bits` bits of value. On overflow the bits already written stay, so the
    // caller has to check Overflow before using the bytes.
    void Put(std::uint32_t value, int bits) {
        for (int b = bits - 1; b >= 0; --b) {
            if (count_ >= kDataLimit * 8) {
                overflow_ = true;
                return;
            }
            // A new byte starts at zero, so only the one bits need to be set.
            if (count_ % 8 == 0) bytes_.push_back(0);
            if ((value >> b) & 1) bytes_.back() |= static_cast<std::uint8_t>(0x80 >> (count_ % 8));
            ++count_;
        }
    }
    std::size_t Bits() const { return count_; }
    bool Overflow() const { return overflow_; }
    std::vector<std::uint8_t>& Bytes() { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
    std::size_t count_ = 0;
    bool overflow_ = false;
};

// The 13-bit value of a two-byte character, or -1.
int DoubleByteValue(QrMode mode, unsigned char first, unsigned char second) {
    int value = -1;
    if (mode == QrMode::Kanji) {
        // 0x7F is left out, as it is no second byte in Shift JIS.
        if (!((second >= 0x40 && second <= 0x7E) || (second >= 0x80 && second <= 0xFC))) return -1;
        // The two ranges of first bytes join without a gap: 0x9F gives row 30 and 0xE0 gives row
        // 31. The pair 0x93 0x5F becomes 18 * 192 + 31 = 3487.
        if (first >= 0x81 && first <= 0x9F)
            value = (first - 0x81) * 0xC0 + (second - 0x40);
        else if (first >= 0xE0 && first <= 0xEB)
            value = (first - 0xC1) * 0xC0 + (second - 0x40);
    } else {
        if (second < 0xA1 || second > 0xFE) return -1;
        // Here too the rows run on: 0xAA gives row 9 and 0xB0 gives row 10. The highest pair, 0xFA
        // 0xFE, gives 84 * 96 + 93 = 8157, which still fits 13 bits.
        if (first >= 0xA1 && first <= 0xAA)
            value = (first - 0xA1) * 0x60 + (second - 0xA1);
        else if (first >= 0xB0 && first <= 0xFA)
            value = (first - 0xA6) * 0x60 + (second - 0xA1);
    }
    // Shift JIS past EBBF leaves 13 bits; such a pair is no Kanji the mode can carry.
    return value < 0x2000 ? value : -1;
}

// Entry 0 is the automatic choice and entry v is version v, so a list index can be stored as
// m_versionChoice directly. OnDataChange compares against these exact texts, such as "V1(21x21)".
std::vector<std::string> VersionNames() {
    std::vector<std::string> names{CMatrixBarcode::Caption(kAutoString)};
    for (std::int32_t v = 1; v <= kVersions; ++v) {
        const std::string side = std::to_string(SizeOf(v));
        names.push_back("V" + std::to_string(v) + "(" + side + "x" + side + ")");
    }
    return names;
}

// Whether mask inverts the data module in row i, column j. BuildMatrix XORs the result onto data
// modules only.
bool MaskBit(int mask, std::int32_t i, std::int32_t j) {
    switch (mask) {
    case 0:
        return (i + j) % 2 == 0;
    case 1:
        return i % 2 == 0;
    case 2:
        return j % 3 == 0;
    case 3:
        return (i + j) % 3 == 0;
    case 4:
        return (i / 2 + j / 3) % 2 == 0;
    case 5:
        return (i * j) % 2 + (i * j) % 3 == 0;
    case 6:
        return ((i * j) % 2 + (i * j) % 3) % 2 == 0;
    default:
        return ((i + j) % 2 + (i * j) % 3) % 2 == 0;
    }
}

}  // namespace

// Spreads the codewords as evenly as possible; what does not divide goes one each to the long
// blocks, and all blocks have equally many correction codewords. Version 5 at level Q has 134
// codewords in 4 blocks with 18 for correction: 2 short blocks of 15 data codewords and 2 long
// ones of 16, 62 in all. Level is 0 to 3 and version 1 to 40, with no check here.
QrBlocks QrBlockLayout(std::int32_t version, std::int32_t level) {
    const std::int32_t blocks = kBlocks[level][version];
    const std::int32_t ecc = kEccPerBlock[level][version];
    const std::int32_t raw = RawCodewords(version);
    const std::int32_t longBlocks = raw % blocks;
    const std::int32_t shortData = raw / blocks - ecc;
    return {raw - ecc * blocks, ecc, blocks - longBlocks, longBlocks, shortData};
}

std::int32_t QrCapacity(std::int32_t version, std::int32_t level, QrMode mode) {
    const std::int32_t count = CountBits(version, mode);
    // The four-bit mode indicator and the count field come off before characters are counted.
    const std::int32_t avail = QrBlockLayout(version, level).dataCodewords * 8 - 4 - count;
    std::int32_t n = 0;
    switch (mode) {
    case QrMode::Numeric:
        // Three digits take 10 bits, two left over take 7 and one takes 4. Version 1-L has 152 - 4
        // - 10 = 138 bits: 13 groups and 8 bits over, so 39 + 2 = 41 digits.
        n = 3 * (avail / 10) + (avail % 10 >= 7 ? 2 : avail % 10 >= 4 ? 1 : 0);
        break;
    case QrMode::Alphanumeric:
        n = 2 * (avail / 11) + (avail % 11 >= 6 ? 1 : 0);
        break;
    case QrMode::Byte:
        n = avail / 8;
        break;
    case QrMode::Kanji:
    case QrMode::Chinese:
        n = avail / 13;
        break;
    }
    // The count field must also be able to hold the number, for example at most 255 in 8 bits.
    return std::min(n, (1 << count) - 1);
}

namespace {

// One line of up to 192 modules as bits (bit j is module j), zero past the end.
struct Line {
    std::uint64_t w[3] = {0, 0, 0};
};

// Module j + k at bit j.
Line ShiftDown(const Line& x, int k) {
    Line r;
    // The test of k avoids a shift by 64, which is undefined for a 64-bit word. Zeros come in at
    // the top, so modules past the end read as light.
    for (int i = 0; i < 3; ++i) r.w[i] = (x.w[i] >> k) | (k && i + 1 < 3 ? x.w[i + 1] << (64 - k) : 0);
    return r;
}

// Module j - 1 at bit j.
Line ShiftUp(const Line& x) {
    Line r;
    for (int i = 0; i < 3; ++i) r.w[i] = (x.w[i] << 1) | (i > 0 ? x.w[i - 1] >> 63 : 0);
    return r;
}

// Bits 0 ... n - 1.
Line FirstBits(std::int32_t n) {
    Line r;
    for (int i = 0; i < 3; ++i) {
        const std::int32_t left = n - 64 * i;
        // A full word is handled apart because shifting by 64 is undefined. With n = 70 the words
        // get 64, 6 and 0 bits.
        r.w[i] = left >= 64 ? ~std::uint64_t{0} : left > 0 ? (std::uint64_t{1} << left) - 1 : 0;
    }
    return r;
}

int Count(const Line& x) {
    return __builtin_popcountll(x.w[0]) + __builtin_popcountll(x.w[1]) + __builtin_popcountll(x.w[2]);
}

// Rules 1 and 3 along one line of `size` modules; modules outside count as light, which is what
// the finder rule asks of a pattern at an edge.
std::int32_t LineScore(const Line& x, std::int32_t size, const Line& inner, const Line& last, const Line& starts) {
    std::int32_t score = 0;
    // Rule 1: bit j of `ends` is set where module j ends a run.
    const Line next = ShiftDown(x, 1);
    std::int32_t runStart = 0;
    for (int i = 0; i < 3; ++i) {
        // A run ends where a module differs from its successor. The last module has none, so
        // `last` forces an end there.
        std::uint64_t ends = ((x.w[i] ^ next.w[i]) & inner.w[i]) | last.w[i];
        while (ends) {
            const std::int32_t j = 64 * i + __builtin_ctzll(ends);
            // Clears the lowest set bit, so the loop visits run ends from left to right.
            ends &= ends - 1;
            const std::int32_t end = std::min(j, size - 1);
            // A run of 5 scores 3 and each further module adds 1, so a run of 7 scores 5.
            if (end - runStart + 1 >= 5) score += end - runStart + 1 - 2;
            // Kept across words, so a run that crosses bit 63 is still measured whole.
            runStart = end + 1;
            if (runStart >= size) break;
        }
    }
    // Rule 3: light, dark, light, dark, dark, dark, light, dark, light from module j - 1 on.
    constexpr int kFinder[7] = {1, 0, 1, 1, 1, 0, 1};
    Line match = starts;
    const Line before = ShiftUp(x);
    const Line after = ShiftDown(x, 7);
    // Drops the starts that have a dark module directly before or after the seven.
    for (int i = 0; i < 3; ++i) match.w[i] &= ~before.w[i] & ~after.w[i];
    for (int f = 0; f < 7; ++f) {
        // Shifting by f brings module j + f to bit j, so all start positions are tested at once
        // and bit j survives only if the whole pattern matches there.
        const Line s = ShiftDown(x, f);
        for (int i = 0; i < 3; ++i) match.w[i] &= kFinder[f] ? s.w[i] : ~s.w[i];
    }
    return score + 40 * Count(match);
}

}  // namespace

// Packs rows and columns into bit lines so that the rules work on whole words; BuildMatrix calls
// this for each of the eight masks. The matrix must be square and at most 192 modules wide.
std::int32_t QrMaskScore(const ModuleMatrix& m) {
    const std::int32_t size = m.rows;
    std::vector<Line> rows(static_cast<std::size_t>(size));
    std::vector<Line> columns(static_cast<std::size_t>(size));
    for (std::int32_t i = 0; i < size; ++i)
        for (std::int32_t j = 0; j < size; ++j)
            if (m.dark[std::size_t(i) * size + j]) {
                rows[std::size_t(i)].w[j / 64] |= std::uint64_t{1} << (j % 64);
                columns[std::size_t(j)].w[i / 64] |= std::uint64_t{1} << (i % 64);
            }
    // Modules with a right neighbour; the last module, which always ends a run; finder starts.
    const Line pairs = FirstBits(size - 1);
    Line last;
    last.w[(size - 1) / 64] = std::uint64_t{1} << ((size - 1) % 64);
    // The finder pattern is 7 long, so its last possible start is size - 7.
    const Line starts = FirstBits(size - 6);
    std::int32_t score = 0;
    std::int32_t darkCount = 0;
    for (std::int32_t i = 0; i < size; ++i) {
        const Line& row = rows[std::size_t(i)];
        darkCount += Count(row);
        score +=
            LineScore(row, size, pairs, last, starts) + LineScore(columns[std::size_t(i)], size, pairs, last, starts);
        // The last row has no row below it to form 2 by 2 squares with.
        if (i + 1 == size) continue;
        // Rule 2: a module equal to its right, lower and lower right neighbours.
        const Line& below = rows[std::size_t(i) + 1];
        const Line rowNext = ShiftDown(row, 1);
        const Line belowNext = ShiftDown(below, 1);
        Line same;
        for (int k = 0; k < 3; ++k)
            same.w[k] =
                ~(row.w[k] ^ rowNext.w[k]) & ~(below.w[k] ^ belowNext.w[k]) & ~(row.w[k] ^ below.w[k]) & pairs.w[k];
        // Overlapping squares count separately, so a 3 by 3 area of one colour scores 4 * 3 = 12.
        score += 3 * Count(same);
    }
    const std::int32_t total = size * size;
    // Rule 4 gives 10 points for each full 5 percent away from half dark. With 250 of 441 modules
    // dark the share is 56, the distance 6 and the score 10.
    score += std::abs(darkCount * 100 / total - 50) / 5 * 10;
    return score;
}

// In the order of QrMode, since the index becomes m_mode. The texts also serve as the values that
// OnDataChange looks up, so a changed spelling must reach both sides.
const std::vector<std::string>& CBarcodeQrCode::ModeNames() {
    static const std::vector<std::string> names{"Number", "AlphaNumber", "ASCII", "Japanese", "Chiese"};
    return names;
}

// The index becomes m_level and selects the row of the block tables and of kLevelBits.
const std::vector<std::string>& CBarcodeQrCode::LevelNames() {
    static const std::vector<std::string> names{"L(7%)", "M(15%)", "Q(25%)", "H(30%)"};
    return names;
}

// The option keys must be spelled as in WriteOptions, "ECLeve" included, or saved values are not
// found again.
CBarcodeQrCode::CBarcodeQrCode()
    : m_mode(ReadOption(kQrCodeSection, "EncodeType", 0, 0, 4)),
      m_versionChoice(ReadOption(kQrCodeSection, "CurVersion", 0, 0, kVersions)),
      m_level(ReadOption(kQrCodeSection, "ECLeve", 0, 0, 3)), m_versionNames(VersionNames()) {
    m_name = "QRCode";
}

std::string CBarcodeQrCode::GetName() { return "QRCode"; }

// Sets m_version, which is 0-based while m_versionChoice and the tables count from 1. A fixed
// choice is taken without looking at the text; BuildData rejects a text that is too long for it.
// When no version fits, m_version keeps its old value and BuildData fails.
void CBarcodeQrCode::SelectVersion() {
    if (m_versionChoice > 0) {
        m_version = m_versionChoice - 1;
        return;
    }
    const auto mode = static_cast<QrMode>(m_mode);
    auto count = static_cast<std::int64_t>(m_text.size());
    // The two-byte modes count characters, not bytes.
    if (mode == QrMode::Kanji || mode == QrMode::Chinese) count /= 2;
    for (std::int32_t v = 1; v <= kVersions; ++v)
        if (QrCapacity(v, m_level, mode) >= count) {
            m_version = v - 1;
            return;
        }
}

// Writes mode, count, characters, terminator and padding for the version SelectVersion settled.
// m_data is filled only on success, and then holds exactly the data codewords of the layout, which
// BuildMatrix relies on. Numeric "123" in version 1-L takes 4 + 10 + 10 bits, 4 of terminator and
// 4 to fill the byte, so 4 bytes and 15 pads.
MatrixFailure CBarcodeQrCode::BuildData() {
    const std::int32_t version = m_version + 1;
    const auto mode = static_cast<QrMode>(m_mode);
    const std::string& t = m_text;
    BitWriter w;
    w.Put(static_cast<std::uint32_t>(kModeIndicator[m_mode]), 4);
    // The Chinese mode names its character set in four more bits; 1 is GB 2312.
    if (mode == QrMode::Chinese) w.Put(1, 4);
    const bool pairs = mode == QrMode::Kanji || mode == QrMode::Chinese;
    if (pairs && t.size() % 2) return MatrixFailure::NotEncodable;
    const std::size_t count = pairs ? t.size() / 2 : t.size();
    const std::int32_t countBits = CountBits(version, mode);
    // A larger count would lose its top bits in the field.
    if (count >= (std::size_t{1} << countBits)) return MatrixFailure::TooLong;
    w.Put(static_cast<std::uint32_t>(count), countBits);
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(t[i]); };
    switch (mode) {
    case QrMode::Numeric:
        // Digits go in threes: "12345" becomes 123 in 10 bits and 45 in 7. The loop ends early on
        // overflow, which is reported after the switch.
        for (std::size_t i = 0; i < t.size() && !w.Overflow(); i += 3) {
            const std::size_t n = std::min<std::size_t>(3, t.size() - i);
            std::uint32_t v = 0;
            for (std::size_t k = 0; k < n; ++k) {
                if (byte(i + k) < '0' || byte(i + k) > '9') return MatrixFailure::NotEncodable;
                v = v * 10 + (byte(i + k) - '0');
            }
            w.Put(v, n == 3 ? 10 : n == 2 ? 7 : 4);
        }
        break;
    case QrMode::Alphanumeric:
        for (std::size_t i = 0; i < t.size() && !w.Overflow(); i += 2) {
            const std::size_t n = std::min<std::size_t>(2, t.size() - i);
            std::uint32_t v = 0;
            for (std::size_t k = 0; k < n; ++k) {
                // strchr would find the terminating zero for a NUL character and give it the value
                // 45, so NUL is refused first.
                const char* at = t[i + k] ? std::strchr(kAlphanumeric, t[i + k]) : nullptr;
                if (!at) return MatrixFailure::NotEncodable;
                v = v * 45 + static_cast<std::uint32_t>(at - kAlphanumeric);
            }
            // "AB" becomes 10 * 45 + 11 = 461 in 11 bits; a single last character takes 6.
            w.Put(v, n == 2 ? 11 : 6);
        }
        break;
    case QrMode::Byte:
        for (std::size_t i = 0; i < t.size() && !w.Overflow(); ++i) w.Put(byte(i), 8);
        break;
    case QrMode::Kanji:
    case QrMode::Chinese:
        for (std::size_t i = 0; i + 1 < t.size() && !w.Overflow(); i += 2) {
            const int v = DoubleByteValue(mode, byte(i), byte(i + 1));
            if (v < 0) return MatrixFailure::NotEncodable;
            w.Put(static_cast<std::uint32_t>(v), 13);
        }
        break;
    }
    const QrBlocks layout = QrBlockLayout(version, m_level);
    const std::size_t capacityBits = static_cast<std::size_t>(layout.dataCodewords) * 8;
    if (w.Overflow() || w.Bits() > capacityBits) return MatrixFailure::TooLong;
    // The terminator is cut short when fewer than four bits are left.
    w.Put(0, static_cast<int>(std::min<std::size_t>(4, capacityBits - w.Bits())));
    // The capacity is a whole number of bytes, so filling up the last byte cannot exceed it.
    if (w.Bits() % 8) w.Put(0, static_cast<int>(8 - w.Bits() % 8));
    m_data = std::move(w.Bytes());
    // The XOR switches the pad between 236 and 17, starting with 236.
    for (std::uint8_t pad = 236; m_data.size() < static_cast<std::size_t>(layout.dataCodewords); pad ^= 236 ^ 17)
        m_data.push_back(pad);
    return MatrixFailure::None;
}

// Needs the full m_data from BuildData. Function modules are drawn first, so that the zigzag can
// skip them, and format and version bits are written last, as the format depends on the mask
// chosen.
void CBarcodeQrCode::BuildMatrix() {
    const std::int32_t version = m_version + 1;
    const std::int32_t size = SizeOf(version);
    // Correction codewords per block, then both interleaved column by column.
    const QrBlocks layout = QrBlockLayout(version, m_level);
    // Static, so the field is built once and shared by all objects.
    static const barcode::GaloisField256 field(285);
    const auto generator = field.Generator(layout.eccPerBlock, 0);
    const std::int32_t blocks = layout.shortBlocks + layout.longBlocks;
    std::vector<std::vector<std::uint8_t>> data(static_cast<std::size_t>(blocks));
    std::vector<std::vector<std::uint8_t>> ecc(static_cast<std::size_t>(blocks));
    std::size_t next = 0;
    for (std::int32_t b = 0; b < blocks; ++b) {
        // Short blocks come first and each long block takes one codeword more; together they use
        // up m_data exactly.
        const std::size_t length = static_cast<std::size_t>(layout.shortData + (b >= layout.shortBlocks ? 1 : 0));
        auto& block = data[static_cast<std::size_t>(b)];
        block.assign(m_data.begin() + static_cast<std::ptrdiff_t>(next),
                     m_data.begin() + static_cast<std::ptrdiff_t>(next + length));
        next += length;
        ecc[static_cast<std::size_t>(b)] = field.Remainder(block.data(), block.size(), generator);
    }
    std::vector<std::uint8_t> final;
    final.reserve(static_cast<std::size_t>(RawCodewords(version)));
    // Runs one round past the short length; in that round only the long blocks still have a
    // codeword.
    for (std::size_t k = 0; k <= static_cast<std::size_t>(layout.shortData); ++k)
        for (const auto& block : data)
            if (k < block.size()) final.push_back(block[k]);
    for (std::size_t k = 0; k < static_cast<std::size_t>(layout.eccPerBlock); ++k)
        for (const auto& block : ecc) final.push_back(block[k]);

    // While the matrix is built, a cell holds either a plain data bit or kFunction with an
    // optional kDark.
    ModuleMatrix m(size, size);
    const auto set = [&](std::int32_t row, std::int32_t col, bool dark) {
        m.at(row, col) = static_cast<std::uint8_t>(kFunction | (dark ? kDark : 0));
    };
    // Finder patterns with their separators.
    for (const auto& [top, left] : {std::pair{0, 0}, std::pair{0, size - 7}, std::pair{size - 7, 0}})
        for (std::int32_t dr = -1; dr <= 7; ++dr)
            for (std::int32_t dc = -1; dc <= 7; ++dc) {
                const std::int32_t r = top + dr;
                const std::int32_t c = left + dc;
                // The separators on the outer sides fall off the matrix.
                if (r < 0 || c < 0 || r >= size || c >= size) continue;
                // Distance from the centre in square rings: 0 and 1 are the dark core, 2 is light,
                // 3 is the dark ring and 4 the light separator.
                const std::int32_t d = std::max(std::abs(dr - 3), std::abs(dc - 3));
                set(r, c, d != 2 && d != 4);
            }
    // Format areas (written for good after masking) and version areas.
    for (std::int32_t i = 0; i < 9; ++i) {
        // Position 6 of both strips belongs to the timing patterns, which are drawn over it below.
        if (!(m.at(8, i) & kFunction)) set(8, i, false);
        if (!(m.at(i, 8) & kFunction)) set(i, 8, false);
    }
    for (std::int32_t i = 0; i < 8; ++i) {
        set(8, size - 1 - i, false);
        set(size - 1 - i, 8, false);
    }
    // Two blocks of 3 by 6 modules, reserved here so that no data lands in them.
    if (version >= 7)
        for (std::int32_t i = 0; i < 18; ++i) {
            set(size - 11 + i % 3, i / 3, false);
            set(i / 3, size - 11 + i % 3, false);
        }
    // Alignment patterns before the timing patterns: those centred on row or column 6 are drawn too.
    const auto centres = AlignmentCentres(version);
    for (const std::int32_t r : centres)
        for (const std::int32_t c : centres) {
            if (m.at(r, c) & kFunction) continue;  // the three finder corners
            for (std::int32_t dr = -2; dr <= 2; ++dr)
                for (std::int32_t dc = -2; dc <= 2; ++dc)
                    set(r + dr, c + dc, std::max(std::abs(dr), std::abs(dc)) != 1);
        }
    // Alignment centres are even numbers, so a pattern on row or column 6 agrees with this
    // alternation and is not damaged by it.
    for (std::int32_t i = 8; i < size - 8; ++i) {
        set(6, i, i % 2 == 0);
        set(i, 6, i % 2 == 0);
    }
    set(size - 8, 8, false);

    // The two-column zigzag from the bottom right corner.
    std::size_t bit = 0;
    const std::size_t bits = final.size() * 8;
    for (std::int32_t right = size - 1; right >= 1; right -= 2) {
        // Column 6 is the vertical timing pattern; stepping over it keeps the remaining columns in
        // pairs.
        if (right == 6) right = 5;
        // The right-hand column is a multiple of 4 in the first pair, which runs upward, and the
        // direction then turns with each pair. The skip to column 5 keeps the alternation intact.
        const bool upward = ((right + 1) & 2) == 0;
        for (std::int32_t vert = 0; vert < size; ++vert)
            for (std::int32_t j = 0; j < 2; ++j) {
                const std::int32_t col = right - j;
                const std::int32_t row = upward ? size - 1 - vert : vert;
                // Modules left after the last codeword stay 0 and are still masked.
                if ((m.at(row, col) & kFunction) || bit >= bits) continue;
                if ((final[bit >> 3] >> (7 - (bit & 7))) & 1) m.at(row, col) = 1;
                ++bit;
            }
    }

    // Masks scored with format, version and the dark module still light.
    ModuleMatrix colours(size, size);
    // The pattern of each mask once, so that painting is a table lookup.
    std::vector<std::uint8_t> pattern(m.dark.size());
    const auto paint = [&](int mask) {
        for (std::int32_t i = 0; i < size; ++i)
            for (std::int32_t j = 0; j < size; ++j) pattern[std::size_t(i) * size + j] = MaskBit(mask, i, j);
        for (std::size_t k = 0; k < m.dark.size(); ++k) {
            const std::uint8_t v = m.dark[k];
            // Function modules keep their own colour; data modules are inverted where the pattern
            // is set.
            colours.dark[k] = (v & kFunction) ? ((v & kDark) ? 1 : 0) : ((v & 1) ^ pattern[k]);
        }
    };
    std::int32_t best = -1;
    for (int mask = 0; mask < 8; ++mask) {
        paint(mask);
        const std::int32_t score = QrMaskScore(colours);
        // The strict comparison lets the lowest mask number win a tie.
        if (best < 0 || score < best) {
            best = score;
            m_mask = mask;
        }
    }
    // After the loop `colours` still shows mask 7, so the winner has to be painted again.
    paint(m_mask);

    std::uint32_t format = static_cast<std::uint32_t>(kLevelBits[m_level] << 3 | m_mask);
    std::uint32_t rem = format;
    // Division by the generator 0x537 leaves a 10-bit remainder. Level L with mask 0 gives 8,
    // remainder 0x3D6 and, after the XOR below, 0x77C4.
    for (int i = 0; i < 10; ++i) rem = (rem << 1) ^ ((rem >> 9) * 0x537);
    format = ((format << 10) | rem) ^ 0x5412;
    const auto fbit = [&](int i) -> std::uint8_t { return (format >> i) & 1; };
    // First copy, around the top left finder; the jump from row 5 to row 7 leaves the timing
    // module alone.
    for (int i = 0; i <= 5; ++i) colours.at(i, 8) = fbit(i);
    colours.at(7, 8) = fbit(6);
    colours.at(8, 8) = fbit(7);
    colours.at(8, 7) = fbit(8);
    for (int i = 9; i < 15; ++i) colours.at(8, 14 - i) = fbit(i);
    // Second copy, split between the right end of row 8 and the bottom of column 8.
    for (int i = 0; i < 8; ++i) colours.at(8, size - 1 - i) = fbit(i);
    for (int i = 8; i < 15; ++i) colours.at(size - 15 + i, 8) = fbit(i);
    // This module is always dark and belongs to neither format copy.
    colours.at(size - 8, 8) = 1;
    if (version >= 7) {
        std::uint32_t vrem = static_cast<std::uint32_t>(version);
        // The same division with a 12-bit remainder: version 7 leaves 0xC94, so the word is
        // 0x7C94.
        for (int i = 0; i < 12; ++i) vrem = (vrem << 1) ^ ((vrem >> 11) * 0x1F25);
        const std::uint32_t word = static_cast<std::uint32_t>(version) << 12 | vrem;
        for (int i = 0; i < 18; ++i) {
            const auto b = static_cast<std::uint8_t>((word >> i) & 1);
            colours.at(i / 3, size - 11 + i % 3) = b;
            colours.at(size - 11 + i % 3, i / 3) = b;
        }
    }
    m_matrix = std::move(colours);
}

// m_text must be set before SelectVersion, which measures it, and m_version before BuildData. The
// old data and matrix are dropped first, so a failure leaves none behind.
bool CBarcodeQrCode::EncodeMatrix(std::string text) {
    m_failure = MatrixFailure::None;
    m_text = std::move(text);
    m_data.clear();
    m_matrix = {};
    SelectVersion();
    if (const MatrixFailure failure = BuildData(); failure != MatrixFailure::None) {
        m_data.clear();
        return Fail(failure) != 0;
    }
    BuildMatrix();
    return true;
}

// Clears the old result before the options are checked, so that a refused call does not leave an
// earlier matrix readable.
int CBarcodeQrCode::Encode(std::string text, ISet** result) {
    m_data.clear();
    m_matrix = {};
    if (!result || !ModuleSizeUsable(false)) return Fail(MatrixFailure::ImpossibleOptions);
    if (!EncodeMatrix(std::move(text))) return 0;
    const std::int32_t size = m_matrix.rows;
    // Row 0 of the matrix is the top, but the cells are asked for from the bottom up, so the row
    // is mirrored.
    return HandOutCells(
        size, size, m_moduleWidth,
        [this, size](std::int32_t r, std::int32_t c) { return m_matrix.at(size - 1 - r, c) != 0; }, result);
}

// An unknown value leaves its option as it was; the options are written back in any case.
void CBarcodeQrCode::OnDataChange(std::string /*page*/, std::string attrib, std::string value) {
    if (attrib == "ENCODETYPE") {
        if (const std::int32_t i = IndexOf(ModeNames(), value); i >= 0) m_mode = i;
    } else if (attrib == "VERSION") {
        if (const std::int32_t i = IndexOf(m_versionNames, value); i >= 0) {
            m_versionChoice = i;
            // Brings Version() up to date at once, measuring the last text if the choice is
            // automatic. A new mode or level takes effect on the version only at the next
            // encoding.
            SelectVersion();
        }
    } else if (attrib == "ECLEVE") {
        if (const std::int32_t i = IndexOf(LevelNames(), value); i >= 0) m_level = i;
    }
    WriteOptions();
}

void CBarcodeQrCode::FillPage(IUxAttribEditManager* manager, std::string page) {
    const com::Bstr pageCode = com::Bstr::FromUtf8(page);
    // The attribute names are those OnDataChange tests for. Entry i is shown as the current value,
    // so i must be a valid index of names.
    const auto list = [&](const char* attrib, int caption, const std::vector<std::string>& names, std::int32_t i) {
        Call(manager, &IUxAttribEditManager::AddList, pageCode.Get(), com::Bstr::FromUtf8(attrib).Get(),
             com::Bstr::FromUtf8(Caption(caption)).Get(), StringList(names).Get(),
             com::Bstr::FromUtf8(names[static_cast<std::size_t>(i)]).Get());
    };
    Call(manager, &IUxAttribEditManager::AddTitle, pageCode.Get(),
         com::Bstr::FromUtf8(Caption(kQrCodeTitleString)).Get());
    list("ENCODETYPE", kQrCodeEncodeTypeString, ModeNames(), m_mode);
    list("VERSION", kQrCodeSizeString, m_versionNames, m_versionChoice);
    list("ECLEVE", kQrCodeLevelString, LevelNames(), m_level);
}

std::string CBarcodeQrCode::PageTitle() const { return Caption(kQrCodeTitleString); }

// Reports the version setting, so the automatic choice appears under its caption and not as the
// version it picked.
std::string CBarcodeQrCode::OptionsInForce() const {
    return OptionText(kQrCodeEncodeTypeString, ModeNames()[static_cast<std::size_t>(m_mode)]) + ", " +
           OptionText(kQrCodeSizeString, m_versionNames[static_cast<std::size_t>(m_versionChoice)]) + ", " +
           OptionText(kQrCodeLevelString, LevelNames()[static_cast<std::size_t>(m_level)]);
}

// Stores indexes, not texts, so reordering a name list would change the meaning of saved options.
void CBarcodeQrCode::WriteOptions() const {
    CMatrixBarcode::WriteOptions(kQrCodeSection,
                                 {{"EncodeType", m_mode}, {"CurVersion", m_versionChoice}, {"ECLeve", m_level}});
}

}  // namespace marrowby
