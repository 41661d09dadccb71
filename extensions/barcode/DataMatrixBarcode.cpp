/*
 * Turns a byte string into a Data Matrix ECC 200 module matrix and hands it out as cells. Encode
 * clears the old result and calls EncodeMatrix, which picks a size row, builds the padded data and
 * Reed-Solomon codewords and maps their bits to modules. That order is fixed, as each step reads
 * what the one before left in m_size or m_codewords. The scheme functions append to one bounded
 * buffer, and the member functions decide whether the result fits. The two options, scheme and
 * size mode, are list indices shared by the encoder, the attribute page and the stored settings.
 */
#include "extensions/barcode/DataMatrixBarcode.h"

#include "commands/base/library/CoreCalls.h"
#include "extensions/barcode/GaloisField.h"
#include "platform/com/Bstr.h"

namespace marrowby {

using kestrix::Call;

namespace {

constexpr const char* kDataMatrixSection = "DataMatrix";
// Index of the first rectangular row in DataMatrixSizes. SelectSize splits its two searches here,
// so the squares must stay in front.
constexpr std::int32_t kSquareSizes = 24;
constexpr std::int32_t kFixedModes = 2;  // modes 0 and 1 search, 2 to 31 are table rows
constexpr int kDataMatrixTitleString = 206;
constexpr int kDataMatrixEncodeTypeString = 201;
constexpr int kDataMatrixSizeString = 202;
constexpr int kBestSquareString = 207;
constexpr int kBestRectangleString = 208;

// The first pad is written as this plain value; the pads after it go through Pad.
constexpr std::uint8_t kPad = 129;
constexpr std::uint8_t kUpperShift = 235;
constexpr std::uint8_t kBase256Latch = 231;
constexpr std::uint8_t kC40Latch = 230;
constexpr std::uint8_t kTextLatch = 239;
constexpr std::uint8_t kX12Latch = 238;
constexpr std::uint8_t kEdifactLatch = 240;
// Returns from C40, TEXT and X12 to ASCII; EDIFACT leaves by its own six-bit value 31 instead.
constexpr std::uint8_t kUnlatch = 254;

bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// Codewords bounded by the buffer: a push past the limit marks the whole encodation as too long.
struct Codewords {
    std::vector<std::uint8_t> words;
    std::size_t limit;
    bool overflow = false;
    // Keeps the flag set once the limit is hit, so an encoder may go on pushing and
    // DataMatrixCodewords drops the result at the end.
    void Push(int v) {
        if (words.size() >= limit) {
            overflow = true;
            return;
        }
        words.push_back(static_cast<std::uint8_t>(v));
    }
    std::int32_t Count() const { return static_cast<std::int32_t>(words.size()); }
};

// Triples and Edifact also call this for a tail they do not pack, so it writes no latch or unlatch
// itself.
void Ascii(const std::string& text, std::size_t from, Codewords& out) {
    for (std::size_t i = from; i < text.size() && !out.overflow; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (IsDigit(c) && i + 1 < text.size() && IsDigit(static_cast<unsigned char>(text[i + 1]))) {
            // Two digits share one codeword: "42" gives 130 + 42 = 172. A digit without a partner
            // takes the single-character branch, '7' (55) giving 56.
            out.Push(130 + (c - '0') * 10 + (text[i + 1] - '0'));
            ++i;
        } else if (c > 127) {
            // Bytes above 127 cost two codewords: 200 gives 235 and then 200 - 127 = 73.
            out.Push(kUpperShift);
            out.Push(c - 127);
        } else {
            out.Push(c + 1);
        }
    }
}

void Base256(const std::string& text, std::int32_t capacity, Codewords& out) {
    out.Push(kBase256Latch);
    const auto length = static_cast<std::int32_t>(text.size());
    const std::size_t fieldStart = out.words.size();
    if (length < 250) {
        // A length of 0 means that the data runs to the end of the symbol. With capacity 8 and 6
        // bytes, latch, length and data make 8, so 0 is written in place of 6.
        const bool fillsSymbol = out.Count() + 1 + length == capacity;
        out.Push(fillsSymbol ? 0 : length);
    } else {
        // Longer texts need two length codewords: 300 gives 300 / 250 + 249 = 250 and then 300 %
        // 250 = 50.
        out.Push(length / 250 + 249);
        out.Push(length % 250);
    }
    for (char c : text) {
        if (out.overflow) break;
        out.Push(static_cast<unsigned char>(c));
    }
    // The length field and the data are scrambled by position; the latch before them must stay
    // plain to be recognised. At p = 1 the offset is 298 % 255 + 1 = 44, so a length of 3 is
    // stored as 47.
    for (std::size_t p = fieldStart; p < out.words.size(); ++p)
        out.words[p] = static_cast<std::uint8_t>((out.words[p] + (149 * (p + 1)) % 255 + 1) % 256);
}

// The C40 or TEXT values of one byte.
void C40Values(unsigned char c, bool text, std::vector<int>& values) {
    // A high byte is sent as shift 2 with value 30, then as its low seven bits, so one byte can
    // yield up to four values.
    if (c > 127) {
        values.push_back(1);
        values.push_back(30);
        c = static_cast<unsigned char>(c - 128);
    }
    const char* basic = text ? " 0123456789abcdefghijklmnopqrstuvwxyz" : " 0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    // A basic character needs one value, its list position plus 3, because 0 to 2 are the shifts:
    // 'A' is at position 11 in the C40 list and gives 14. A zero byte ends up in the control
    // branch below, as the loop stops at the terminator.
    for (int i = 0; basic[i]; ++i)
        if (static_cast<unsigned char>(basic[i]) == c) {
            values.push_back(i + 3);
            return;
        }
    if (c < 32) {
        values.push_back(0);
        values.push_back(c);
        return;
    }
    if ((c >= 33 && c <= 47) || (c >= 58 && c <= 64) || (c >= 91 && c <= 95)) {
        values.push_back(1);
        // Shift 2 joins three punctuation ranges without gaps: 33 to 47 give 0 to 14, 58 to 64
        // give 15 to 21, and 91 to 95 give 22 to 26.
        values.push_back(c <= 47 ? c - 33 : c <= 64 ? c - 58 + 15 : c - 91 + 22);
        return;
    }
    // Shift 3: codes 96 to 127 in C40; in TEXT code 96, the capitals, then 123 to 127.
    values.push_back(2);
    if (!text)
        values.push_back(c - 96);
    else
        values.push_back(c == 96 ? 0 : c >= 'A' && c <= 'Z' ? c - 'A' + 1 : c - 123 + 27);
}

// Yields 0 to 39, or -1 for a byte outside the X12 set, which makes Triples fall back to ASCII.
int X12Value(unsigned char c) {
    if (c == 13) return 0;
    if (c == '*') return 1;
    if (c == '>') return 2;
    if (c == ' ') return 3;
    if (IsDigit(c)) return c - '0' + 4;
    if (c >= 'A' && c <= 'Z') return c - 'A' + 14;
    return -1;
}

// Packs three values of 0 to 39 into 16 bits, high byte first. "ABC" in C40 is 14, 15, 16: 22400 +
// 600 + 16 + 1 = 23017, pushed as 89 and 233. The largest result is 64000, so the first byte stays
// at or below 250 and cannot be taken for the unlatch 254.
void PackTriple(int a, int b, int c, Codewords& out) {
    const int v = 1600 * a + 40 * b + c + 1;
    out.Push(v >> 8);
    out.Push(v & 0xFF);
}

// C40, TEXT and X12: values in triples; `pendingFrom` is the text index of the first character
// whose values are not packed yet.
void Triples(const std::string& text, DataMatrixScheme scheme, std::int32_t capacity, Codewords& out) {
    const bool x12 = scheme == DataMatrixScheme::X12;
    out.Push(scheme == DataMatrixScheme::C40 ? kC40Latch : scheme == DataMatrixScheme::Text ? kTextLatch : kX12Latch);
    std::vector<int> values;
    std::size_t pendingFrom = 0;
    for (std::size_t i = 0; i < text.size() && !out.overflow; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (x12) {
            const int v = X12Value(c);
            if (v < 0) {
                // Triples already packed stand; characters still waiting are encoded again in
                // ASCII with the rest. In "ABCDe" the triple ABC is kept, and D and e go out from
                // pendingFrom = 3.
                out.Push(kUnlatch);
                Ascii(text, pendingFrom, out);
                return;
            }
            values.push_back(v);
        } else {
            C40Values(c, scheme == DataMatrixScheme::Text, values);
        }
        std::size_t packed = 0;
        while (values.size() - packed >= 3) {
            PackTriple(values[packed], values[packed + 1], values[packed + 2], out);
            packed += 3;
        }
        values.erase(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(packed));
        // At most two values waited before this character, so once a triple has gone out, whatever
        // is left belongs to this character alone.
        if (values.empty())
            pendingFrom = i + 1;
        else if (packed)
            pendingFrom = i;
        const bool last = i + 1 == text.size();
        if (!last) continue;
        // Two values left over in C40 or TEXT are filled up with a 0 and still go out as a triple.
        if (values.size() == 2 && !x12) {
            PackTriple(values[0], values[1], 0, out);
            values.clear();
        } else if (values.size() == 2) {
            // In X12 each character is one value, so two values left are exactly the last two
            // characters.
            out.Push(kUnlatch);
            Ascii(text, text.size() - 2, out);
            return;
        } else if (values.size() == 1) {
            // A single value cannot form a triple, so the last character goes out whole in ASCII.
            out.Push(kUnlatch);
            Ascii(text, text.size() - 1, out);
            return;
        }
    }
    // The returns above have already unlatched. Here the unlatch is written only if a codeword is
    // still free, as triples that end exactly at the capacity need none.
    if (out.Count() < capacity) out.Push(kUnlatch);
}

// Packs up to four six-bit values into 24 bits, with zeros for missing ones, and writes only the
// bytes the values reach. "ABCD" is 1, 2, 3, 4 and gives 4, 32, 196; a lone 31 gives the single
// byte 124.
void PackEdifact(const std::vector<int>& values, Codewords& out) {
    std::uint32_t bits = 0;
    for (std::size_t k = 0; k < 4; ++k)
        bits = (bits << 6) | static_cast<std::uint32_t>(k < values.size() ? values[k] : 0);
    const std::size_t bytes = values.size() == 1 ? 1 : values.size() == 2 ? 2 : 3;
    for (std::size_t b = 0; b < bytes; ++b) out.Push(static_cast<int>((bits >> (16 - 8 * b)) & 0xFF));
}

void Edifact(const std::string& text, std::int32_t capacity, Codewords& out) {
    out.Push(kEdifactLatch);
    std::vector<int> values;
    std::size_t pendingFrom = 0;
    std::size_t i = 0;
    for (; i < text.size() && !out.overflow; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // Codes 64 to 94 are lowered to 0 to 30 and 32 to 63 stay as they are, which leaves 31
        // free as the unlatch. The first byte outside the range ends EDIFACT for good, and i marks
        // where ASCII takes over.
        if (c < 32 || c > 94) break;
        values.push_back(c >= 64 ? c - 64 : c);
        if (values.size() == 4) {
            PackEdifact(values, out);
            values.clear();
            pendingFrom = i + 1;
        }
    }
    // With fewer than three codewords free, ASCII follows without an unlatch. Characters since the
    // last full group have not been written yet, so encoding restarts at pendingFrom and not at i.
    if (capacity - out.Count() < 3) {
        Ascii(text, pendingFrom, out);
        return;
    }
    // At most three values wait here, so the unlatch still fits into the group.
    values.push_back(31);
    PackEdifact(values, out);
    Ascii(text, i, out);
}

// The 253-state randomised pad at 0-based codeword position p.
std::uint8_t Pad(std::size_t p) {
    // For p = 1, r is 298 % 253 = 45 and the pad 175. From r = 125 on, 130 + r would pass 254, so
    // the value wraps round to 1 to 128.
    const auto r = static_cast<int>((149 * (p + 1)) % 253);
    return static_cast<std::uint8_t>(r < 125 ? 130 + r : r - 124);
}

// The standard ECC 200 placement over the mapping matrix: for every module the codeword index
// (from 1) times 10 plus the bit (1 most significant), or 1 for the fixed dark corner modules.
class ModulePlacement {
public:
    // Sweeps the matrix in diagonals, up to the right and then down to the left, numbering
    // codewords in the order they are met. A cell of 0 is unassigned, and the At tests keep a new
    // shape off modules already taken. The sequence of steps fixes the numbering, so reordering
    // them would give a symbol readers cannot decode.
    ModulePlacement(std::int32_t rows, std::int32_t cols)
        : nrow_(rows), ncol_(cols), cell_(std::size_t(rows) * cols, 0) {
        int chr = 1;
        int row = 4;
        int col = 0;
        do {
            // At these edge positions a special corner layout takes the next number; which one
            // applies depends on the map's width modulo 4 or 8.
            if (row == nrow_ && col == 0) Corner1(chr++);
            if (row == nrow_ - 2 && col == 0 && ncol_ % 4) Corner2(chr++);
            if (row == nrow_ - 2 && col == 0 && ncol_ % 8 == 4) Corner3(chr++);
            if (row == nrow_ + 4 && col == 2 && !(ncol_ % 8)) Corner4(chr++);
            do {
                if (row < nrow_ && col >= 0 && !At(row, col)) Utah(row, col, chr++);
                row -= 2;
                col += 2;
            } while (row >= 0 && col < ncol_);
            row += 1;
            col += 3;
            do {
                if (row >= 0 && col < ncol_ && !At(row, col)) Utah(row, col, chr++);
                row += 2;
                col -= 2;
            } while (row < nrow_ && col >= 0);
            row += 3;
            col += 1;
        } while (row < nrow_ || col < ncol_);
        // Some sizes leave four modules over: the 12x12 symbol has a 10x10 map of 100 modules, but
        // its 12 codewords fill only 96. Two of the four become dark here; the other two stay 0
        // and read as light.
        if (!At(nrow_ - 1, ncol_ - 1)) {
            At(nrow_ - 1, ncol_ - 1) = 1;
            At(nrow_ - 2, ncol_ - 2) = 1;
        }
    }
    // `words` must hold the data and correction codewords together, as the numbering runs through
    // both. A cell of 38 means word index 2 and bit 8, so the shift is 0.
    bool Dark(std::int32_t row, std::int32_t col, const std::vector<std::uint8_t>& words) const {
        const int v = cell_[std::size_t(row) * ncol_ + col];
        if (v < 10) return v == 1;
        const int bit = v % 10;
        return (words[static_cast<std::size_t>(v / 10 - 1)] >> (8 - bit)) & 1;
    }

private:
    int& At(int row, int col) { return cell_[std::size_t(row) * ncol_ + col]; }
    // A position off the top or left edge re-enters at the opposite edge with a sideways shift.
    // With 10 rows, (-1, 3) becomes row 9, column 3 + 4 - 6 = 1. The column test must come second,
    // because the row wrap can itself push the column below 0.
    void Module(int row, int col, int chr, int bit) {
        if (row < 0) {
            row += nrow_;
            col += 4 - ((nrow_ + 4) % 8);
        }
        if (col < 0) {
            col += ncol_;
            row += 4 - ((ncol_ + 4) % 8);
        }
        At(row, col) = 10 * chr + bit;
    }
    // The usual codeword shape: rows of two, three and three modules, with the least significant
    // bit at (row, col), its lower right. Module folds back the parts that stick out.
    void Utah(int row, int col, int chr) {
        Module(row - 2, col - 2, chr, 1);
        Module(row - 2, col - 1, chr, 2);
        Module(row - 1, col - 2, chr, 3);
        Module(row - 1, col - 1, chr, 4);
        Module(row - 1, col, chr, 5);
        Module(row, col - 2, chr, 6);
        Module(row, col - 1, chr, 7);
        Module(row, col, chr, 8);
    }
    // The corner layouts split one codeword between the lower left and the upper right of the map;
    // Corner4 also uses the lower right module.
    void Corner1(int chr) {
        Module(nrow_ - 1, 0, chr, 1);
        Module(nrow_ - 1, 1, chr, 2);
        Module(nrow_ - 1, 2, chr, 3);
        Module(0, ncol_ - 2, chr, 4);
        Module(0, ncol_ - 1, chr, 5);
        Module(1, ncol_ - 1, chr, 6);
        Module(2, ncol_ - 1, chr, 7);
        Module(3, ncol_ - 1, chr, 8);
    }
    void Corner2(int chr) {
        Module(nrow_ - 3, 0, chr, 1);
        Module(nrow_ - 2, 0, chr, 2);
        Module(nrow_ - 1, 0, chr, 3);
        Module(0, ncol_ - 4, chr, 4);
        Module(0, ncol_ - 3, chr, 5);
        Module(0, ncol_ - 2, chr, 6);
        Module(0, ncol_ - 1, chr, 7);
        Module(1, ncol_ - 1, chr, 8);
    }
    void Corner3(int chr) {
        Module(nrow_ - 3, 0, chr, 1);
        Module(nrow_ - 2, 0, chr, 2);
        Module(nrow_ - 1, 0, chr, 3);
        Module(0, ncol_ - 2, chr, 4);
        Module(0, ncol_ - 1, chr, 5);
        Module(1, ncol_ - 1, chr, 6);
        Module(2, ncol_ - 1, chr, 7);
        Module(3, ncol_ - 1, chr, 8);
    }
    void Corner4(int chr) {
        Module(nrow_ - 1, 0, chr, 1);
        Module(nrow_ - 1, ncol_ - 1, chr, 2);
        Module(0, ncol_ - 3, chr, 3);
        Module(0, ncol_ - 2, chr, 4);
        Module(0, ncol_ - 1, chr, 5);
        Module(1, ncol_ - 3, chr, 6);
        Module(1, ncol_ - 2, chr, 7);
        Module(1, ncol_ - 1, chr, 8);
    }

    int nrow_;
    int ncol_;
    std::vector<int> cell_;
};

// Where block b's correction codewords stand in each stride. Only 144x144 has blocks of two
// lengths (eight of 156 data codewords, then two of 155); zint writes its correction codewords
// with the shorter blocks first, and ZXing and the phone scanners built on it read them only that
// way, so we do the same. Every other size keeps the block order.
std::size_t CorrectionSlot(const DataMatrixSize& size, std::size_t b) {
    const auto blocks = static_cast<std::size_t>(size.blocks);
    const std::size_t longer = static_cast<std::size_t>(size.dataCodewords) % blocks;
    // For 144x144 `longer` is 1558 % 10 = 8, so blocks 8 and 9 move to slots 0 and 1, and blocks 0
    // to 7 to slots 2 to 9.
    return longer == 0 ? b : (b + blocks - longer) % blocks;
}

// The list position is the value of m_matrixMode: the two searches, then table row s at s +
// kFixedModes.
std::vector<std::string> SizeNames() {
    std::vector<std::string> names{CMatrixBarcode::Caption(kBestSquareString),
                                   CMatrixBarcode::Caption(kBestRectangleString)};
    for (const DataMatrixSize& s : DataMatrixSizes())
        names.push_back(std::to_string(s.rows) + "x" + std::to_string(s.cols));
    return names;
}

}  // namespace

const std::array<DataMatrixSize, 30>& DataMatrixSizes() {
    // The row order carries meaning. The stored MatrixMode counts rows, and SelectSize takes the
    // first row that fits, so capacities must rise within the squares and within the rectangles.
    // For 144x144, dataPerBlock is the longer block's length.
    static const std::array<DataMatrixSize, 30> sizes{{
        {10, 10, 10, 10, 3, 5, 3, 5, 1, 1},
        {12, 12, 12, 12, 5, 7, 5, 7, 1, 1},
        {14, 14, 14, 14, 8, 10, 8, 10, 1, 1},
        {16, 16, 16, 16, 12, 12, 12, 12, 1, 1},
        {18, 18, 18, 18, 18, 14, 18, 14, 1, 1},
        {20, 20, 20, 20, 22, 18, 22, 18, 1, 1},
        {22, 22, 22, 22, 30, 20, 30, 20, 1, 1},
        {24, 24, 24, 24, 36, 24, 36, 24, 1, 1},
        {26, 26, 26, 26, 44, 28, 44, 28, 1, 1},
        {32, 32, 16, 16, 62, 36, 62, 36, 4, 1},
        {36, 36, 18, 18, 86, 42, 86, 42, 4, 1},
        {40, 40, 20, 20, 114, 48, 114, 48, 4, 1},
        {44, 44, 22, 22, 144, 56, 144, 56, 4, 1},
        {48, 48, 24, 24, 174, 68, 174, 68, 4, 1},
        {52, 52, 26, 26, 204, 84, 102, 42, 4, 2},
        {64, 64, 16, 16, 280, 112, 140, 56, 16, 2},
        {72, 72, 18, 18, 368, 144, 92, 36, 16, 4},
        {80, 80, 20, 20, 456, 192, 114, 48, 16, 4},
        {88, 88, 22, 22, 576, 224, 144, 56, 16, 4},
        {96, 96, 24, 24, 696, 272, 174, 68, 16, 4},
        {104, 104, 26, 26, 816, 336, 136, 56, 16, 6},
        {120, 120, 20, 20, 1050, 408, 175, 68, 36, 6},
        {132, 132, 22, 22, 1304, 496, 163, 62, 36, 8},
        {144, 144, 24, 24, 1558, 620, 156, 62, 36, 10},
        {8, 18, 8, 18, 5, 7, 5, 7, 1, 1},
        {8, 32, 8, 16, 10, 11, 10, 11, 2, 1},
        {12, 26, 12, 26, 16, 14, 16, 14, 1, 1},
        {12, 36, 12, 18, 22, 18, 22, 18, 2, 1},
        {16, 36, 16, 18, 32, 24, 32, 24, 2, 1},
        {16, 48, 16, 24, 49, 28, 49, 28, 2, 1},
    }};
    return sizes;
}

// The result may be longer than `capacity`, which only steers how the text ends; the caller has to
// compare. Passing `limit` is the one case that gives nullopt.
std::optional<std::vector<std::uint8_t>> DataMatrixCodewords(const std::string& text, DataMatrixScheme scheme,
                                                             std::int32_t capacity, std::size_t limit) {
    Codewords out{{}, limit};
    switch (scheme) {
    case DataMatrixScheme::Ascii:
        Ascii(text, 0, out);
        break;
    case DataMatrixScheme::Base256:
        Base256(text, capacity, out);
        break;
    case DataMatrixScheme::C40:
    case DataMatrixScheme::Text:
    case DataMatrixScheme::X12:
        Triples(text, scheme, capacity, out);
        break;
    case DataMatrixScheme::Edifact:
        Edifact(text, capacity, out);
        break;
    }
    if (out.overflow) return std::nullopt;
    return std::move(out.words);
}

const std::vector<std::string>& CBarcodeDataMatrix::EncodeNames() {
    // The order must match DataMatrixScheme, because m_encodeType both indexes this list and is
    // cast to the enum.
    static const std::vector<std::string> names{"ASCII", "BASE 256", "C40", "EDIFACT", "TEXT", "X12"};
    return names;
}

// The bounds 5 and 31 are the last positions in EncodeNames and m_sizeNames, which the two options
// index without a further check.
CBarcodeDataMatrix::CBarcodeDataMatrix()
    : m_encodeType(ReadOption(kDataMatrixSection, "EncodeType", 0, 0, 5)),
      m_matrixMode(ReadOption(kDataMatrixSection, "MatrixMode", 0, 0, 31)), m_sizeNames(SizeNames()) {
    m_name = "DataMatrix";
    // In the search modes this is only a starting row, 0 or 1, until SelectSize has a text to
    // measure.
    m_size = static_cast<std::size_t>(m_matrixMode < kFixedModes ? m_matrixMode : m_matrixMode - kFixedModes);
}

std::string CBarcodeDataMatrix::GetName() { return "DataMatrix"; }

// A fixed mode names its row directly. The search modes encode the text once to count codewords
// and take the first row that holds them; if none does, m_size stays and BuildCodewords reports
// the failure.
void CBarcodeDataMatrix::SelectSize() {
    if (m_matrixMode >= kFixedModes) {
        m_size = static_cast<std::size_t>(m_matrixMode - kFixedModes);
        return;
    }
    // This trial uses the capacity of the row chosen before, and the end of the text may be coded
    // differently for another capacity. BuildCodewords therefore encodes again for the chosen row.
    const auto scratch = DataMatrixCodewords(m_text, static_cast<DataMatrixScheme>(m_encodeType),
                                             DataMatrixSizes()[m_size].dataCodewords, kCodewordLimit);
    if (!scratch) return;
    const std::size_t first = m_matrixMode == 0 ? 0 : kSquareSizes;
    const std::size_t last = m_matrixMode == 0 ? kSquareSizes : DataMatrixSizes().size();
    for (std::size_t s = first; s < last; ++s)
        if (static_cast<std::size_t>(DataMatrixSizes()[s].dataCodewords) >= scratch->size()) {
            m_size = s;
            return;
        }
}

bool CBarcodeDataMatrix::BuildCodewords() {
    const DataMatrixSize& size = Size();
    auto words =
        DataMatrixCodewords(m_text, static_cast<DataMatrixScheme>(m_encodeType), size.dataCodewords, kCodewordLimit);
    if (!words || words->size() > static_cast<std::size_t>(size.dataCodewords)) return false;
    // Pads fill the symbol up to its data capacity. "A" in 10x10 has room for 3 codewords and
    // becomes 66, 129, 70, the last from Pad(2).
    if (words->size() < static_cast<std::size_t>(size.dataCodewords)) words->push_back(kPad);
    while (words->size() < static_cast<std::size_t>(size.dataCodewords)) words->push_back(Pad(words->size()));
    // Block i takes the data codewords i, i + B, ...; its correction codewords go to the same
    // stride after the data, in the slot CorrectionSlot gives.
    static const barcode::GaloisField256 field(301);
    const auto generator = field.Generator(size.eccPerBlock, 1);
    const std::size_t blocks = static_cast<std::size_t>(size.blocks);
    const std::size_t data = static_cast<std::size_t>(size.dataCodewords);
    // The correction codewords are written by index below, not appended, so their room must exist
    // first.
    words->resize(data + static_cast<std::size_t>(size.eccCodewords), 0);
    std::vector<std::uint8_t> block;
    for (std::size_t b = 0; b < blocks; ++b) {
        block.clear();
        // In 52x52, with 204 data codewords and 2 blocks, block 1 reads positions 1, 3, 5 and so
        // on, and its correction codewords go to 205, 207 and on.
        for (std::size_t p = b; p < data; p += blocks) block.push_back((*words)[p]);
        const auto ecc = field.Remainder(block.data(), block.size(), generator);
        const std::size_t slot = CorrectionSlot(size, b);
        for (std::size_t k = 0; k < ecc.size(); ++k) (*words)[data + slot + k * blocks] = ecc[k];
    }
    m_codewords = std::move(*words);
    return true;
}

// Maps the codewords onto the area without borders, then spreads that area over the regions and
// draws each region's border. It needs m_codewords complete with the correction part.
void CBarcodeDataMatrix::PlaceModules() {
    const DataMatrixSize& s = Size();
    const std::int32_t regionsDown = s.rows / s.regionRows;
    const std::int32_t regionsAcross = s.cols / s.regionCols;
    const std::int32_t n = s.rows - 2 * regionsDown;
    const std::int32_t mapCols = s.cols - 2 * regionsAcross;
    const ModulePlacement placement(n, mapCols);
    m_matrix = ModuleMatrix(s.rows, s.cols);
    for (std::int32_t y = 0; y < n; ++y) {
        const std::int32_t up = n - 1 - y;
        // The placement counts rows from the top, the matrix from the bottom. Each region passed
        // adds its two border rows, and the 1 steps over the current region's lower border. In
        // 32x32 a region has 14 data rows, so up = 14 lands on 14 + 2 + 1 = 17.
        const std::int32_t row = up + 2 * (up / (s.regionRows - 2)) + 1;
        for (std::int32_t x = 0; x < mapCols; ++x)
            if (placement.Dark(y, x, m_codewords)) m_matrix.at(row, x + 2 * (x / (s.regionCols - 2)) + 1) = 1;
    }
    // Each region gets a solid bottom row and an alternating top row. All region sizes in the
    // table are even, so testing the absolute position gives the same pattern in every region.
    for (std::int32_t a = 0; a < s.rows; a += s.regionRows)
        for (std::int32_t c = 0; c < s.cols; ++c) {
            m_matrix.at(a, c) = 1;
            if (c % 2 == 0) m_matrix.at(a + s.regionRows - 1, c) = 1;
        }
    // Likewise a solid left column and an alternating right one; together with the bottom row the
    // left column forms the finder's L.
    for (std::int32_t c = 0; c < s.cols; c += s.regionCols)
        for (std::int32_t r = 0; r < s.rows; ++r) {
            m_matrix.at(r, c) = 1;
            if (r % 2 == 0) m_matrix.at(r, c + s.regionCols - 1) = 1;
        }
}

// Drops the old result before anything can fail, and stores m_text first because both SelectSize
// and BuildCodewords read it.
bool CBarcodeDataMatrix::EncodeMatrix(std::string text) {
    m_failure = MatrixFailure::None;
    m_text = std::move(text);
    m_codewords.clear();
    m_matrix = {};
    SelectSize();
    // X12 and EDIFACT fall back to ASCII for what they cannot take, so only the size limits.
    if (!BuildCodewords()) return Fail(MatrixFailure::TooLong) != 0;
    PlaceModules();
    return true;
}

// Clears the last symbol even when the options or a null result end the call early, so Codewords
// and Matrix do not show an outdated one.
int CBarcodeDataMatrix::Encode(std::string text, ISet** result) {
    m_codewords.clear();
    m_matrix = {};
    if (!result || !ModuleSizeUsable(false)) return Fail(MatrixFailure::ImpossibleOptions);
    if (!EncodeMatrix(std::move(text))) return 0;
    return HandOutCells(
        m_matrix.rows, m_matrix.cols, m_moduleWidth,
        [this](std::int32_t r, std::int32_t c) { return m_matrix.at(r, c) != 0; }, result);
}

// Values arrive as list names; an unknown one leaves the option as it was, though the options are
// still written. A new scheme does not choose a size here, as the next Encode does that.
void CBarcodeDataMatrix::OnDataChange(std::string /*page*/, std::string attrib, std::string value) {
    if (attrib == "ENCODETYPE") {
        if (const std::int32_t i = IndexOf(EncodeNames(), value); i >= 0) m_encodeType = i;
    } else if (attrib == "MATRIXMODE") {
        if (const std::int32_t i = IndexOf(m_sizeNames, value); i >= 0) {
            m_matrixMode = i;
            SelectSize();
        }
    }
    WriteOptions();
}

// The codes ENCODETYPE and MATRIXMODE must match those OnDataChange compares, and the lists
// offered must be the ones it searches.
void CBarcodeDataMatrix::FillPage(IUxAttribEditManager* manager, std::string page) {
    const com::Bstr pageCode = com::Bstr::FromUtf8(page);
    Call(manager, &IUxAttribEditManager::AddTitle, pageCode.Get(),
         com::Bstr::FromUtf8(Caption(kDataMatrixTitleString)).Get());
    Call(manager, &IUxAttribEditManager::AddList, pageCode.Get(), com::Bstr::FromUtf8("ENCODETYPE").Get(),
         com::Bstr::FromUtf8(Caption(kDataMatrixEncodeTypeString)).Get(), StringList(EncodeNames()).Get(),
         com::Bstr::FromUtf8(EncodeNames()[static_cast<std::size_t>(m_encodeType)]).Get());
    Call(manager, &IUxAttribEditManager::AddList, pageCode.Get(), com::Bstr::FromUtf8("MATRIXMODE").Get(),
         com::Bstr::FromUtf8(Caption(kDataMatrixSizeString)).Get(), StringList(m_sizeNames).Get(),
         com::Bstr::FromUtf8(m_sizeNames[static_cast<std::size_t>(m_matrixMode)]).Get());
}

std::string CBarcodeDataMatrix::PageTitle() const { return Caption(kDataMatrixTitleString); }

std::string CBarcodeDataMatrix::OptionsInForce() const {
    return OptionText(kDataMatrixEncodeTypeString, EncodeNames()[static_cast<std::size_t>(m_encodeType)]) + ", " +
           OptionText(kDataMatrixSizeString, m_sizeNames[static_cast<std::size_t>(m_matrixMode)]);
}

// Stores list positions under the keys the constructor reads, so reordering either list would
// change the meaning of saved settings.
void CBarcodeDataMatrix::WriteOptions() const {
    CMatrixBarcode::WriteOptions(kDataMatrixSection, {{"EncodeType", m_encodeType}, {"MatrixMode", m_matrixMode}});
}

}  // namespace marrowby
