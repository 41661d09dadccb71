// The 2D encoders: cells, merging, quiet zone and inversion; DataMatrix, QR Code and PDF417
// codewords and sizes; the refusals; the options in Default.ini and on the property page.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <tuple>

#include "commands/base/library/CoreCalls.h"
#include "core/interfaces/PointInterfaces.h"
#include "core/interfaces/PolylineInterfaces.h"
#include "extensions/barcode/BarGeometry.h"
#include "extensions/barcode/DataMatrixBarcode.h"
#include "extensions/barcode/Pdf417Barcode.h"
#include "extensions/barcode/QrCodeBarcode.h"
#include "platform/com/Bstr.h"
#include "platform/com/Object.h"
#include "tests/extensions/barcode/BarcodeTestSupport.h"
#include "tests/extensions/barcode/MatrixTestSupport.h"
#include "tests/support/RealAttribBar.h"

namespace marrowby {
namespace {

using barcode_test::BarsOf;
using barcode_test::DataMatrixWith;
using barcode_test::EncodeAnswer;
using barcode_test::EncodeMatrixOrFail;
using barcode_test::kCellWidth;
using barcode_test::PdfWith;
using barcode_test::QrWith;
using barcode_test::ReadOption;
using barcode_test::RowsFromCells;
using barcode_test::WriteOption;

using barcode_test::ExpectRectNear;
using barcode_test::kTolerance;

// A fixed matrix behind the base's cell rules.
class FixedMatrix : public CMatrixBarcode {
public:
    // The rows are given as they are seen, top row first. There must be at least one, and each
    // must be as long as the first, which sets the column count.
    explicit FixedMatrix(std::vector<std::string> rows) : rows_(std::move(rows)) {}
    int Encode(std::string, ISet** result) override {
        const auto r = static_cast<std::int32_t>(rows_.size());
        // The text is ignored. HandOutCells counts rows from the bottom, so row 0 asks for the
        // last string: with two rows, r - 1 - row gives index 1 for row 0 and index 0 for row 1.
        return HandOutCells(
            r, static_cast<std::int32_t>(rows_[0].size()), m_moduleHeight,
            [&](std::int32_t row, std::int32_t c) { return rows_[std::size_t(r - 1 - row)][std::size_t(c)] == '1'; },
            result);
    }

private:
    std::vector<std::string> rows_;
};

// Cells are square here, and the quiet zone is a length in drawing units, not a number of modules.
// The runs come back in set order, which the tests below rely on.
std::vector<BarRect> Runs(CMatrixBarcode& encoder, double width, double quiet, std::int32_t invert) {
    encoder.SetModuleSize(width, width);
    encoder.SetQuietZoneAndInvert(quiet, invert);
    ISet* out = nullptr;
    EXPECT_EQ(encoder.Encode("", &out), 1);
    const auto set = com::ComPtr<ISet>::Adopt(out);
    return BarsOf(set.Get());
}

// The two left modules touch vertically but stay separate rectangles; only neighbours within one
// row are joined.
TEST(MatrixBarcode, DarkModulesMergeAlongARowOnly) {
    FixedMatrix m({"110", "100"});
    const auto runs = Runs(m, 1.0, 5.0, 0);
    ASSERT_EQ(runs.size(), 2u);
    ExpectRectNear(runs[0], {0, 0, 1, 1});  // the bottom row comes first
    ExpectRectNear(runs[1], {0, 1, 2, 2});
}

TEST(MatrixBarcode, InvertDrawsLightModulesAndAFrameOfTruncatedWidth) {
    FixedMatrix m({"10", "01"});
    // 3 × 0.7 / 0.7 lies just below 3: a frame two modules wide.
    const auto runs = Runs(m, 0.7, 3 * 0.7, 1);
    // Two frame rows below, two runs in each of the two matrix rows, and two frame rows above make
    // 8.
    ASSERT_EQ(runs.size(), 8u);
    ExpectRectNear(runs[0], {-1.4, -1.4, 2.8, -0.7});
    // In the bottom row "01" the light module is column 0, from 0 to 0.7. It touches the left
    // frame, which ends at 0, so the run spans -1.4 to 0.7.
    ExpectRectNear(runs[2], {-1.4, 0.0, 0.7, 0.7});  // frame and the light module merge
    ExpectRectNear(runs[3], {1.4, 0.0, 2.8, 0.7});
    ExpectRectNear(runs[4], {-1.4, 0.7, 0.0, 1.4});
    ExpectRectNear(runs[5], {0.7, 0.7, 2.8, 1.4});
    ExpectRectNear(runs[7], {-1.4, 2.1, 2.8, 2.8});
    // Without a quiet zone no frame is drawn, and only the light module in column 1 is left.
    FixedMatrix bare({"10"});
    const auto inverted = Runs(bare, 1.0, 0.0, 1);
    ASSERT_EQ(inverted.size(), 1u);
    ExpectRectNear(inverted[0], {1, 0, 2, 1});
}

TEST(MatrixBarcode, MergeKeepsTheToleranceAndOutlinesFromTheUpperLeftClockwise) {
    // The limit is strict: a gap of 0.0009 is closed, one of 0.001 is not. An overlap of 0.0009
    // merges as well.
    const std::vector<std::tuple<double, std::size_t>> gaps{{0.0009, 1u}, {0.001, 2u}, {-0.0009, 1u}};
    for (const auto& [gap, expected] : gaps) {
        auto set = kestrix::CreateCoreObject<ISet>(CLSID_Set);
        set->Add(barcode::RectangleOf({-1, 0, 0, 1}).Get());
        set->Add(barcode::RectangleOf({gap, 0, 1, 1}).Get());
        set->Add(barcode::RectangleOf({-1, 1, 0, 2}).Get());
        CMatrixBarcode::MergeMatrixCells(set.Get());
        // The extra one is the rectangle in the row above. It touches the first but must never
        // join it.
        EXPECT_EQ(BarsOf(set.Get()).size(), expected + 1) << "gap " << gap;
    }
    // An empty set has to survive the merge before the single rectangle is tried.
    auto one = kestrix::CreateCoreObject<ISet>(CLSID_Set);
    CMatrixBarcode::MergeMatrixCells(one.Get());
    EXPECT_TRUE(BarsOf(one.Get()).empty());
    one->Add(barcode::RectangleOf({0, 0, 1, 1}).Get());
    CMatrixBarcode::MergeMatrixCells(one.Get());
    com::ComPtr<IUnknown> member;
    one->GetAt(0, member.Put());
    auto polyline = member.As<IUxGePolyline2d>();
    ASSERT_TRUE(polyline);
    // Upper left, upper right, lower right, lower left and back to the start. Whole-number
    // coordinates allow exact comparison.
    const double expected[5][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}, {0, 1}};
    for (LONG i = 0; i < 5; ++i) {
        com::ComPtr<IUxGePoint2d> p;
        polyline->fitPointAt(i, p.Put());
        double x = 0, y = 0;
        p->get(&x, &y);
        EXPECT_EQ(x, expected[i][0]);
        EXPECT_EQ(y, expected[i][1]);
    }
}

TEST(MatrixBarcode, UnusableModuleSizesAreRefused) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (double w : {0.0, -1.0, nan, inf}) {
        CBarcodeDataMatrix dm;
        CBarcodeQrCode qr;
        CBarcodePdf417 pdf;
        for (CMatrixBarcode* e : std::initializer_list<CMatrixBarcode*>{&dm, &qr, &pdf}) {
            // The height comes first and the width second, so this loop spoils the width only. The
            // digits suit each encoder, so the size is the cause of the refusal.
            e->SetModuleSize(1.0, w);
            ISet* out = nullptr;
            EXPECT_EQ(e->Encode("12345", &out), 0) << e->GetName() << " width " << w;
            EXPECT_EQ(out, nullptr);
            EXPECT_EQ(e->LastFailure(), MatrixFailure::ImpossibleOptions);
        }
        // For PDF417 the row height is tried as well. No result pointer is passed, so only the
        // answer is checked.
        pdf.SetModuleSize(w, 1.0);
        EXPECT_EQ(pdf.Encode("ABC", nullptr), 0);
    }
}

// The options live in stored settings that outlast a test, so each test starts by writing the
// defaults. Encoders pick them up when constructed, so a test that changes stored options must do
// so before it creates the encoder.
class MatrixOptions : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* key : {"EncodeType", "MatrixMode"}) WriteOption("DataMatrix", key, "0");
        for (const char* key : {"EncodeType", "CurVersion", "ECLeve"}) WriteOption("QRCode", key, "0");
        WriteOption("PDF417Code", "EncodeType", "0");
        WriteOption("PDF417Code", "ECLeve", "0");
        WriteOption("PDF417Code", "Row", "3");
        WriteOption("PDF417Code", "Col", "3");
    }
};

// ---- DataMatrix ----

std::vector<std::uint8_t> DmData(CBarcodeDataMatrix& dm) {
    // Codewords holds the data followed by the error correction; only the data part is returned.
    // It is meaningful only after a successful Encode, which settles the size.
    const auto& cw = dm.Codewords();
    return {cw.begin(), cw.begin() + dm.Size().dataCodewords};
}

TEST_F(MatrixOptions, DataMatrixAsciiCodewordsAndPads) {
    CBarcodeDataMatrix dm;
    EncodeMatrixOrFail(dm, "");
    EXPECT_EQ(dm.Size().rows, 10);
    // The smallest symbol has three data codewords. Empty text leaves them all to padding: first
    // 129, then 129 plus (149 × position mod 253) + 1, less 254 when above 254. Position 2 gives
    // 129 + 46 = 175, and position 3 gives 129 + 195 - 254 = 70.
    EXPECT_EQ(DmData(dm), (std::vector<std::uint8_t>{129, 175, 70}));
    EncodeMatrixOrFail(dm, "123456");
    // A pair of digits takes one codeword, its value plus 130: 12 gives 142, 34 gives 164 and 56
    // gives 186. The three fill the symbol without padding, and five correction codewords make the
    // total 8.
    EXPECT_EQ(DmData(dm), (std::vector<std::uint8_t>{142, 164, 186}));
    EXPECT_EQ(dm.Codewords().size(), 8u);
}

TEST_F(MatrixOptions, DataMatrixBase256LengthFieldIsRandomised) {
    auto dm = DataMatrixWith(1, 0);
    EncodeMatrixOrFail(dm, std::string(300, 'x'));
    const auto& cw = dm.Codewords();
    // Undoes the position-dependent scrambling. The index p counts from 0 and the positions of the
    // standard from 1, hence p + 1. Adding 256 first keeps the difference from going negative.
    const auto derandomise = [](std::uint8_t v, std::size_t p) { return (v + 256 - (149 * (p + 1)) % 255 - 1) % 256; };
    EXPECT_EQ(cw[0], 231);
    // A length above 249 takes two codewords: 249 + 300 / 250 = 250 and 300 mod 250 = 50. The
    // latch 231 before them is not scrambled, but the length field and the data are.
    EXPECT_EQ(derandomise(cw[1], 1), 250);
    EXPECT_EQ(derandomise(cw[2], 2), 50);
    EXPECT_EQ(derandomise(cw[3], 3), 'x');
}

TEST_F(MatrixOptions, DataMatrixEdifactAndX12Ends) {
    // Four capitals fill one group: latch, three codewords, the unlatch 124, then pads.
    auto edifact = DataMatrixWith(3, 2 + 4);  // 18x18
    // EDIFACT packs four 6-bit characters into three codewords, at indexes 1 to 3. The unlatch
    // value 31 then starts a new group: 011111 followed by two zero bits is 124.
    EncodeMatrixOrFail(edifact, "ABCD");
    EXPECT_EQ(DmData(edifact)[0], 240);
    EXPECT_EQ(DmData(edifact)[4], 124);
    EXPECT_EQ(DmData(edifact)[5], 129);
    // A lower-case letter ends X12: unlatch and ASCII.
    auto x12 = DataMatrixWith(5, 2 + 4);
    // X12 packs three characters into two codewords, so ABC fills indexes 1 and 2. D would start a
    // triplet that the lower-case letter cannot complete.
    EncodeMatrixOrFail(x12, "ABCDa");
    const auto data = DmData(x12);
    EXPECT_EQ(data[0], 238);
    EXPECT_EQ(data[3], 254);  // D is dropped from X12 and follows in ASCII
    EXPECT_EQ(data[4], 'D' + 1);
    EXPECT_EQ(data[5], 'a' + 1);
}

TEST_F(MatrixOptions, DataMatrixSizesAndBlocks) {
    const auto& sizes = DataMatrixSizes();
    // The table index is the size choice less two, because choices 0 and 1 pick a square or a
    // rectangle automatically. Index 29 is the largest rectangle, 16x48, and index 23 the largest
    // square, 144x144.
    EXPECT_EQ(sizes[29].dataCodewords, 49);
    EXPECT_EQ(sizes[23].dataCodewords, 1558);
    EXPECT_EQ(sizes[23].eccCodewords, 620);
    EXPECT_EQ(sizes[23].blocks, 10);
    auto rect = DataMatrixWith(0, 1);
    // 98 digits make 49 codewords, which exactly fills the largest rectangle. Two more digits pass
    // it, and the automatic rectangle does not fall back to a square.
    EncodeMatrixOrFail(rect, std::string(98, '7'));
    EXPECT_EQ(rect.Size().cols, 48);
    EXPECT_EQ(EncodeAnswer(rect, std::string(100, '7')), 0);  // 50 codewords fit no rectangle
    auto square = DataMatrixWith(0, 0);
    // 3000 digits make 1500 codewords, more than the 1304 of the 132x132 square and within the
    // 1558 of this one.
    const auto set = EncodeMatrixOrFail(square, std::string(3000, '1'));
    EXPECT_EQ(square.Size().rows, 144);
    std::string alternating;
    for (int c = 0; c < 144; ++c) alternating += c % 2 == 0 ? '1' : '0';
    const auto rows = RowsFromCells(set.Get(), 144, 144);
    EXPECT_EQ(rows.front(), alternating);  // the alternating edge on top, the solid one below
    EXPECT_EQ(rows.back(), std::string(144, '1'));
}

TEST_F(MatrixOptions, TextThatDoesNotFitIsRefusedWithNothingHandedOut) {
    auto dm = DataMatrixWith(0, 2);  // 10x10
    ISet* out = nullptr;
    // 2000 digits need 1000 codewords and the chosen size holds 3. A fixed size is not enlarged to
    // fit the text.
    EXPECT_EQ(EncodeAnswer(dm, std::string(2000, '5'), &out), 0);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(dm.LastFailure(), MatrixFailure::TooLong);
    EXPECT_EQ(EncodeAnswer(dm, std::string(10000, '\xE9')), 0);

    CBarcodeQrCode qr;  // numeric
    // The letter cannot be written in numeric mode, and the encoder does not switch modes for it.
    EXPECT_EQ(EncodeAnswer(qr, "12A45"), 0);
    EXPECT_EQ(qr.LastFailure(), MatrixFailure::NotEncodable);
    // Version 40 at the lowest correction level holds 7089 digits.
    EXPECT_EQ(EncodeAnswer(qr, std::string(8000, '1')), 0);
    EXPECT_EQ(qr.LastFailure(), MatrixFailure::TooLong);
    EXPECT_EQ(qr.Version(), 1);  // no version holds it: the first stays

    CBarcodePdf417 pdf;
    // The Text compaction has no code for this control character.
    EXPECT_EQ(EncodeAnswer(pdf, "\x01"), 0);
    EXPECT_EQ(pdf.LastFailure(), MatrixFailure::NotEncodable);
    // Twenty letters take 10 codewords and the length descriptor one more. The default 3 x 3
    // layout has 9 codewords, 2 of them for correction, which leaves 7.
    EXPECT_EQ(EncodeAnswer(pdf, std::string(20, 'A')), 0);
    EXPECT_EQ(pdf.LastFailure(), MatrixFailure::TooLong);
    EXPECT_EQ(EncodeAnswer(pdf, "HELLO"), 1);  // 3 + 1 descriptor: within the 7 data codewords
}

// ---- QR Code ----

TEST_F(MatrixOptions, QrNumericBitsAndPads) {
    CBarcodeQrCode qr;
    EncodeMatrixOrFail(qr, "12345");
    EXPECT_EQ(qr.Version(), 1);
    // The bits are the mode 0001, the count 5 in ten bits, 123 in ten bits, 45 in seven and four
    // zeros as terminator. That makes 35 bits, filled up with zeros to 40, so five codewords.
    std::vector<std::uint8_t> expected{16, 20, 123, 90, 0};
    // The rest of the 19 data codewords of version 1 at level L alternates between 236 and 17,
    // beginning with 236.
    for (int i = 0; expected.size() < 19; ++i) expected.push_back(i % 2 ? 17 : 236);
    EXPECT_EQ(qr.DataCodewords(), expected);
}

TEST_F(MatrixOptions, QrVersionsAndCapacities) {
    // The arguments are mode, version and level, where version 0 means the smallest that fits. The
    // 11 characters stay within the 16 that version 1 holds at level Q.
    auto q = QrWith(1, 0, 2);
    EncodeMatrixOrFail(q, "HELLO WORLD");
    EXPECT_EQ(q.Version(), 1);
    EXPECT_EQ(QrCapacity(1, 2, QrMode::Alphanumeric), 16);
    EXPECT_EQ(QrCapacity(1, 0, QrMode::Numeric), 41);
    EXPECT_EQ(QrCapacity(40, 0, QrMode::Byte), 2953);
    // Three codewords more than the byte capacity above: the mode and the 16-bit count take 20
    // bits, which costs three of the 2956.
    EXPECT_EQ(QrBlockLayout(40, 0).dataCodewords, 2956);
    // Version 1 is fixed at level H, which holds 7 bytes. The eighth is refused rather than moved
    // to version 2.
    auto h = QrWith(2, 1, 3);
    EncodeMatrixOrFail(h, "1234567");
    EXPECT_EQ(EncodeAnswer(h, "12345678"), 0);
    auto big = QrWith(0, 40, 0);
    const auto set = EncodeMatrixOrFail(big, "1");
    // A version v symbol has 17 + 4v modules a side, here 17 + 160. The single digit takes 4
    // codewords, and the 2952 pads after it are an even number, so the last one is 17.
    EXPECT_EQ(big.Matrix().rows, 177);
    EXPECT_EQ(big.DataCodewords().back(), 17);
}

// The four penalty rules read the slow way, module by module, as they are written.
std::int32_t PlainMaskScore(const ModuleMatrix& m) {
    const std::int32_t size = m.rows;
    std::int32_t score = 0;
    // The first pass reads rows and the second reads columns by swapping the indexes, so the run
    // and finder rules are written once. The matrix must be square.
    for (int pass = 0; pass < 2; ++pass) {
        const auto at = [&](std::int32_t line, std::int32_t k) { return pass == 0 ? m.at(line, k) : m.at(k, line); };
        for (std::int32_t line = 0; line < size; ++line) {
            for (std::int32_t k = 0; k < size;) {
                std::int32_t end = k;
                while (end < size && at(line, end) == at(line, k)) ++end;
                // A run of 5 equal modules costs 3, and each further module one more, so 7 cost 5.
                // Light runs count as well as dark ones.
                if (end - k >= 5) score += end - k - 2;
                k = end;
            }
            const std::uint8_t finder[7] = {1, 0, 1, 1, 1, 0, 1};
            for (std::int32_t k = 0; k + 7 <= size; ++k) {
                bool match = true;
                for (int f = 0; f < 7; ++f) match = match && at(line, k + f) == finder[f];
                // The pattern counts only where it stands free, with a light module or the edge of
                // the symbol on each side.
                if (match && (k == 0 || !at(line, k - 1)) && (k + 7 == size || !at(line, k + 7))) score += 40;
            }
        }
    }
    std::int32_t dark = 0;
    for (std::int32_t i = 0; i < size; ++i)
        for (std::int32_t j = 0; j < size; ++j) {
            dark += m.at(i, j);
            // Blocks may overlap: a uniform area of 3 x 3 modules contains four of them and costs
            // 12.
            if (i + 1 < size && j + 1 < size && m.at(i, j) == m.at(i, j + 1) && m.at(i, j) == m.at(i + 1, j) &&
                m.at(i, j) == m.at(i + 1, j + 1))
                score += 3;
        }
    // Integer division throughout. In a 21 x 21 symbol with 270 dark modules the share is 61
    // percent, 11 away from 50, which holds two full steps of 5 and costs 20.
    return score + std::abs(dark * 100 / (size * size) - 50) / 5 * 10;
}

TEST(QrMask, ScoreFollowsTheFourRulesAsWritten) {
    // A fixed seed makes a failing matrix come back on the next run.
    std::mt19937 rng(7);
    // The sides of versions 1, 2, 7 and 40.
    for (const std::int32_t size : {21, 25, 45, 177})
        for (int round = 0; round < 6; ++round) {
            ModuleMatrix m(size, size);
            // Sparse, dense and finder-like rows, so that every rule has something to count.
            for (auto& v : m.dark) v = static_cast<std::uint8_t>(rng() % (2 + round % 3) == 0);
            // Random modules rarely form the finder pattern, so it is planted every nine modules
            // in one row. The two random modules in between leave some copies free and others not.
            for (std::int32_t j = 0; j + 7 <= size; j += 9)
                for (int f = 0; f < 7; ++f) m.at(round, j + f) = static_cast<std::uint8_t>((0b1011101 >> (6 - f)) & 1);
            EXPECT_EQ(QrMaskScore(m), PlainMaskScore(m)) << size << " round " << round;
        }
}

// ---- PDF417 ----

TEST(Pdf417Compaction, CodewordsOfEachCompaction) {
    // Text packs two values per codeword as high × 30 + low. For "abc" that is the lower-case
    // latch 27 with a = 0, giving 810, then 1 × 30 + 2 = 32. An odd count is filled with 29.
    // Numeric puts a 1 before the digits: 112345 = 124 × 900 + 745. Byte turns six bytes into five
    // base 900 digits after 924; with a remainder the latch is 901 and the extra bytes follow one
    // by one.
    const std::vector<std::tuple<std::string, Pdf417Compaction, std::vector<std::uint32_t>>> cases{
        {"abc", Pdf417Compaction::Text, {810, 32}},
        {"A1", Pdf417Compaction::Text, {28, 59}},
        {"12345", Pdf417Compaction::Numeric, {902, 124, 745}},
        {"aB", Pdf417Compaction::Text, {810, 27 * 30 + 1}},
        {"A!", Pdf417Compaction::Text, {29, 10 * 30 + 29}},
        {std::string("\0\0\0\0\0\1", 6), Pdf417Compaction::Byte, {924, 0, 0, 0, 0, 1}},
        {std::string("\0\0\0\0\0\1\xFF", 7), Pdf417Compaction::Byte, {901, 0, 0, 0, 0, 1, 255}},
    };
    for (const auto& [text, compaction, expected] : cases)
        EXPECT_EQ(Pdf417Compact(text, compaction, 1000).codewords, expected) << text;
    // The last argument limits the number of codewords. 5000 letters need more than 2500, well
    // past 1000.
    EXPECT_EQ(Pdf417Compact("12a", Pdf417Compaction::Numeric, 1000).failure, MatrixFailure::NotEncodable);
    EXPECT_EQ(Pdf417Compact(std::string(5000, 'a'), Pdf417Compaction::Text, 1000).failure, MatrixFailure::TooLong);
}

TEST_F(MatrixOptions, Pdf417LayoutAndCorrection) {
    CBarcodePdf417 pdf;
    const double height = 1.5;
    const auto set = EncodeMatrixOrFail(pdf, "HELLO", height);
    const auto& cw = pdf.Codewords();
    // Three rows of three. The descriptor counts itself, the three codewords of the text and the
    // three pads of 900 after them, but not the two correction codewords, hence 7.
    ASSERT_EQ(cw.size(), 9u);
    EXPECT_EQ(cw[0], 7u);
    EXPECT_EQ(cw[4], 900u);
    EXPECT_EQ(cw[6], 900u);
    // The level 0 correction of a single zero codeword: the generator's coefficients negated.
    EXPECT_EQ(Pdf417Correction({0}, 0), (std::vector<std::uint32_t>{0, 0}));
    // The level 0 generator is (x - 3)(x - 9) = x² - 12x + 27. Its lower coefficients modulo 929
    // are 929 - 12 = 917 and 27.
    EXPECT_EQ(Pdf417Correction({1}, 0), (std::vector<std::uint32_t>{917, 27}));
    // Start pattern, left indicator, three data columns, right indicator and stop make seven
    // groups of 17 modules, and the stop has one more. A row height other than the module width
    // shows that the two are kept apart.
    const auto rows = RowsFromCells(set.Get(), 3, 17 * 7 + 1, height);
    for (const auto& row : rows) {
        EXPECT_EQ(row.substr(0, 17), "11111111010101000");
        EXPECT_EQ(row.substr(17 * 6), "111111101000101001");
    }
}

TEST_F(MatrixOptions, Pdf417OptionsPastTheCodewordSpaceAreRefused) {
    // 90 rows of 20 columns are each within range, but their 1800 codewords pass the 928 a symbol
    // may hold. Stored options are therefore accepted separately and refused together at Encode.
    auto big = PdfWith(0, 0, 90, 20);
    EXPECT_EQ(big.Rows(), 90);
    EXPECT_EQ(EncodeAnswer(big, "A"), 0);
    EXPECT_EQ(big.LastFailure(), MatrixFailure::ImpossibleOptions);
    auto wide = PdfWith(0, 0, 3, 31);
    EXPECT_EQ(wide.Cols(), 3);  // a stored value outside the list counts as the default
    auto pdf = PdfWith(0, 0, 30, 30);
    // An edit is checked against the other option at once: 40 x 30 = 1200 is too many, so the rows
    // stay at 30.
    pdf.OnDataChange("BARCODE", "ROW", "40");
    EXPECT_EQ(pdf.Rows(), 30);
    pdf.OnDataChange("BARCODE", "COL", "31");
    EXPECT_EQ(pdf.Cols(), 30);
    // With 3 rows, 31 columns would make only 93 codewords, so it is the column limit of 30 that
    // refuses the edit here.
    pdf.OnDataChange("BARCODE", "ROW", "3");
    pdf.OnDataChange("BARCODE", "COL", "31");
    EXPECT_EQ(pdf.Cols(), 30);
    pdf.OnDataChange("BARCODE", "COL", "0");
    EXPECT_EQ(pdf.Cols(), 30);
    EXPECT_EQ(ReadOption("PDF417Code", "Row"), "3");
}

// ---- Options and the property page ----

TEST_F(MatrixOptions, StoredValuesOutsideTheirListsCountAsDefaults) {
    // Mostly the first value past the end of a list, plus a negative number and a text that is no
    // number. They are written before the encoders are created, which is when they are read.
    WriteOption("DataMatrix", "EncodeType", "6");
    WriteOption("DataMatrix", "MatrixMode", "-1");
    WriteOption("QRCode", "EncodeType", "x");
    WriteOption("QRCode", "CurVersion", "41");
    WriteOption("QRCode", "ECLeve", "4");
    CBarcodeDataMatrix dm;
    CBarcodeQrCode qr;
    EXPECT_EQ(dm.EncodeType(), 0);
    EXPECT_EQ(dm.MatrixMode(), 0);
    EXPECT_EQ(qr.Mode(), 0);
    EXPECT_EQ(qr.VersionChoice(), 0);
    EXPECT_EQ(qr.Level(), 0);
    // There are three compactions and the levels 0 to 8, and the smallest layout has 3 rows and 1
    // column, so all four values are out of range. Rows and columns fall back to 3, not to 0.
    auto pdf = PdfWith(3, 9, 2, 0);
    EXPECT_EQ(pdf.EncodeType(), 0);
    EXPECT_EQ(pdf.EcLevel(), 0);
    EXPECT_EQ(pdf.Rows(), 3);
    EXPECT_EQ(pdf.Cols(), 3);
}

TEST_F(MatrixOptions, EveryEditRewritesTheSection) {
    CBarcodeDataMatrix dm;
    dm.OnDataChange("BARCODE", "ENCODETYPE", "X12");
    // The page reports the caption of a choice, while the stored value is its position in the
    // list.
    dm.OnDataChange("BARCODE", "MATRIXMODE", "16x48");
    EXPECT_EQ(ReadOption("DataMatrix", "EncodeType"), "5");
    EXPECT_EQ(ReadOption("DataMatrix", "MatrixMode"), "31");
    // Changes the stored value behind the encoder's back. The next edit names no choice but still
    // writes the encoder's own 5 over it.
    WriteOption("DataMatrix", "EncodeType", "2");
    dm.OnDataChange("BARCODE", "ENCODETYPE", "x12");  // no such name: unchanged, still written
    EXPECT_EQ(dm.EncodeType(), 5);
    EXPECT_EQ(ReadOption("DataMatrix", "EncodeType"), "5");

    CBarcodeQrCode qr;
    // Entry 0 is the automatic choice, so the version number and the list position agree.
    qr.OnDataChange("BARCODE", "VERSION", "V40(177x177)");
    qr.OnDataChange("BARCODE", "ECLEVE", "H(30%)");
    qr.OnDataChange("BARCODE", "ENCODETYPE", "Chiese");
    EXPECT_EQ(ReadOption("QRCode", "CurVersion"), "40");
    EXPECT_EQ(ReadOption("QRCode", "ECLeve"), "3");
    EXPECT_EQ(ReadOption("QRCode", "EncodeType"), "4");
}

TEST_F(MatrixOptions, PagesListTheOptions) {
    // The three encoders fill the same page one after another, so the rows below are in the order
    // of the FillPage calls.
    testing_support::RealAttribBar bar;
    bar.manager->AddPage(com::Bstr::FromUtf8("BARCODE").Get(), com::Bstr::FromUtf8("Barcode").Get());
    CBarcodeDataMatrix dm;
    dm.FillPage(bar.manager.Get(), "BARCODE");
    CBarcodeQrCode qr;
    qr.FillPage(bar.manager.Get(), "BARCODE");
    CBarcodePdf417 pdf;
    pdf.FillPage(bar.manager.Get(), "BARCODE");
    // The row shows what was typed until the page puts the rows it allows back.
    bar.Show("BARCODE", "ROW", "95");
    pdf.OnDataChange("BARCODE", "ROW", "95");
    // The number after "of" is how many choices a row offers: 32 is two automatic ones and 30
    // sizes, 41 is automatic and 40 versions. Captions of the automatic choices are looked up by
    // number rather than spelled out.
    const std::vector<std::string> expected{"title BARCODE",
                                            "ENCODETYPE=ASCII of 6",
                                            "MATRIXMODE=" + CMatrixBarcode::Caption(207) + " of 32",
                                            "title BARCODE",
                                            "ENCODETYPE=Number of 5",
                                            "VERSION=" + CMatrixBarcode::Caption(204) + " of 41",
                                            "ECLEVE=L(7%) of 4",
                                            "title BARCODE",
                                            "ENCODETYPE=Text Mode(TC) of 3",
                                            "ECLEVE=0 of 9",
                                            "ROW=3",
                                            "COL=3"};
    EXPECT_EQ(bar.Rows("BARCODE"), expected);
    EXPECT_EQ(CMatrixBarcode::Caption(206), "DataMatrix EnCode");
    EXPECT_EQ(CMatrixBarcode::Caption(129), "Rows");
}

}  // namespace
}  // namespace marrowby
