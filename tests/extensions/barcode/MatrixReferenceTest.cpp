// The 2D encoders against outside references: the symbols drawn and read back by dmtxread,
// zbarimg and ZXingReader; codewords against dmtxwrite's listing; module rows against zint.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <tuple>

#include "extensions/barcode/DataMatrixBarcode.h"
#include "extensions/barcode/Pdf417Barcode.h"
#include "extensions/barcode/QrCodeBarcode.h"
#include "tests/extensions/barcode/BarcodeTestSupport.h"
#include "tests/extensions/barcode/MatrixTestSupport.h"
#include "tests/support/TempFolder.h"

namespace marrowby {
namespace {

using barcode_test::DataMatrixWith;
using barcode_test::EncodeMatrixOrFail;
using barcode_test::kCellWidth;
using barcode_test::PdfWith;
using barcode_test::QrWith;
using barcode_test::RowsFromCells;
using barcode_test::RunTool;
using barcode_test::ShellQuoted;
using barcode_test::TrimLight;
using barcode_test::WriteOption;
using barcode_test::ZintRows;

// In the program's own folder: programs run side by side (the same seed, the same names) never
// share a file.
std::filesystem::path TempFile(const std::string& name) {
    // One folder serves the whole program and the tests reuse a few fixed names in it, so each
    // test removes its file once the tool has read it.
    static const testing_support::TempFolder folder;
    return folder / ("matrix-" + name);
}

// The set drawn into a PNG; its path.
std::string Png(ISet* set, const std::string& name) {
    const auto file = TempFile(name + ".png");
    barcode_test::SavePng(barcode_test::Render(set, kCellWidth), file);
    return file.string();
}

// Our rows go through here before they are compared with what ZintRows returns, which is used as
// it comes.
std::vector<std::string> Trimmed(std::vector<std::string> rows) {
    for (auto& row : rows) row = TrimLight(row);
    return rows;
}

// The rest of ZXingReader's line that starts with `field` (as "Text:"), or a note that it read
// nothing.
std::string ZxingLine(const std::string& png, const std::string& format, const std::string& field) {
    const auto out = RunTool("ZXingReader", "zxing-cpp-tools", "-format " + format + " " + png);
    // No output at all gives an empty string, which stays distinct from the note for a run that
    // printed no such line.
    if (!out) return {};
    // The leading newline ties the match to the start of a line, so the field's name inside other
    // text is not taken for it. The first line has no newline before it and is tested separately
    // below.
    const auto at = out->find("\n" + field);
    if (at == std::string::npos && out->rfind(field, 0) != 0) return "<nothing read>";
    // For the output `Format: X`, newline, `Text: "AB"`, the newline is at 9, so the value starts
    // at 10 + 5 = 15. If the last line has no newline, the length below becomes huge and substr
    // stops at the end of the output.
    const std::size_t from = (at == std::string::npos ? 0 : at + 1) + field.size();
    return out->substr(from, out->find('\n', from) - from);
}

// What ZXingReader read, from its "Text:" line, quotes removed.
std::string ZxingText(const std::string& png, const std::string& format) {
    const std::string line = ZxingLine(png, format, "Text:");
    // Taking the first and the last quote keeps quotes that belong to the text itself. A line
    // without a pair, such as the note that nothing was read, comes back whole and so shows up in
    // the failure message.
    const auto first = line.find('"');
    const auto last = line.rfind('"');
    return first != std::string::npos && last > first ? line.substr(first + 1, last - first - 1) : line;
}

// The bytes ZXingReader read, from its "Bytes:" line of hex pairs: control characters and bytes
// above 127 come back as they were.
std::string ZxingBytes(const std::string& png, const std::string& format) {
    const std::string line = ZxingLine(png, format, "Bytes:");
    if (line == "<nothing read>") return line;
    std::istringstream pairs(line);
    std::string bytes;
    for (std::string pair; pairs >> pair;) {
        // Tested before std::stoi, which throws when it finds no digit to convert. A token of
        // another shape ends the reading with a note that quotes it, while `48 69` gives the two
        // bytes of "Hi".
        if (pair.size() != 2 || !std::isxdigit(static_cast<unsigned char>(pair[0]))) return "<no bytes: " + pair + ">";
        bytes += static_cast<char>(std::stoi(pair, nullptr, 16));
    }
    return bytes;
}

// The position in the list is the scheme number, so the order must follow EncodeNames. The second
// text has its length spelled out: 6 characters of "bytes ", 3 raw bytes and the exclamation mark
// make 10.
const std::vector<std::string>& SchemeTexts() {
    static const std::vector<std::string> texts{"Hello 2D 123456", std::string("bytes \x01\x7F\xFE!", 10),
                                                "C40 TEXT 42",     "EDIFACT 12:34",
                                                "text mode 42",    "X12 ABC 1234"};
    return texts;
}

// The matrix mode of a fixed size named "RxC".
std::int32_t ModeOfSize(const std::string& name) {
    // Matrix modes 0 and 1 come before the fixed sizes, so the size at index 0 is mode 2 and the
    // one at index 29 is mode 31. An unknown name fails the test but still returns a usable mode,
    // so the caller runs on.
    const auto& sizes = DataMatrixSizes();
    for (std::size_t i = 0; i < sizes.size(); ++i)
        if (std::to_string(sizes[i].rows) + "x" + std::to_string(sizes[i].cols) == name)
            return static_cast<std::int32_t>(i) + 2;
    ADD_FAILURE() << "no size " << name;
    return 0;
}

// libdmtx reads 144x144 only with its correction blocks in plain order, which is not the form we
// write (see the ZXing test below), so 132x132 stands for the largest sizes here.
TEST(DataMatrixReference, DmtxreadReadsEverySchemeAtFourSizes) {
    const auto& texts = SchemeTexts();
    // Mode 0 names no fixed size; by zint's numbering, which runs one below ours, 11 is 32x32, 24
    // is 132x132 and 31 is the oblong 16x48.
    for (std::int32_t scheme = 0; scheme < 6; ++scheme)
        for (const std::int32_t mode : {0, 11, 24, 31}) {
            auto dm = DataMatrixWith(scheme, mode);
            const auto set = EncodeMatrixOrFail(dm, texts[static_cast<std::size_t>(scheme)]);
            const std::string png = Png(set.Get(), "dm");
            // -N1 stops dmtxread after the first symbol. It adds no line end to the message, so
            // its whole output can be compared with the text.
            const auto read = RunTool("dmtxread", "dmtx-utils", "-N1 " + png);
            EXPECT_EQ(read.value_or(""), texts[static_cast<std::size_t>(scheme)])
                << CBarcodeDataMatrix::EncodeNames()[static_cast<std::size_t>(scheme)] << " mode " << mode;
            std::filesystem::remove(png);
        }
}

// The largest size, the only one with blocks of two lengths, as ZXing (and the phone scanners
// built on it) reads it; 132x132 beside it has blocks of one length.
TEST(DataMatrixReference, ZxingReadsEverySchemeAtTheLargestSizes) {
    const auto& texts = SchemeTexts();
    for (std::int32_t scheme = 0; scheme < 6; ++scheme)
        for (const char* size : {"144x144", "132x132"}) {
            auto dm = DataMatrixWith(scheme, ModeOfSize(size));
            const auto set = EncodeMatrixOrFail(dm, texts[static_cast<std::size_t>(scheme)]);
            const std::string png = Png(set.Get(), "dm-large");
            // Compared as bytes, because the text of scheme 1 holds control and high bytes that a
            // printed text line need not show unchanged.
            EXPECT_EQ(ZxingBytes(png, "DataMatrix"), texts[static_cast<std::size_t>(scheme)])
                << CBarcodeDataMatrix::EncodeNames()[static_cast<std::size_t>(scheme)] << " " << size;
            std::filesystem::remove(png);
        }
}

// dmtxwrite lists the correction codewords of 144x144 in plain block order; we write that size's
// two shorter blocks first (see CorrectionSlot), so its listing is turned by two blocks.
std::vector<std::uint8_t> ShorterBlocksFirst(const std::vector<std::uint8_t>& listed, const DataMatrixSize& size) {
    const auto data = static_cast<std::size_t>(size.dataCodewords);
    const auto blocks = static_cast<std::size_t>(size.blocks);
    // For 144x144, 1558 data codewords over 10 blocks leave a remainder of 8: eight blocks hold
    // 156 and two hold 155, so this is 2. With blocks of equal length it would equal the block
    // count and the turn below would change nothing.
    const std::size_t shorter = blocks - data % blocks;
    std::vector<std::uint8_t> turned = listed;
    // Data codewords keep their places; only the correction part is turned. Reading from the list
    // and writing to the copy keeps a slot from being overwritten before it is read.
    for (std::size_t p = data; p < listed.size(); ++p) {
        // The start of the group of one codeword per block that p lies in. With data 1558,
        // position 1566 is slot 8 of the group at 1558 and moves to slot (8 + 2) % 10 = 0; slot 0
        // moves to slot 2.
        const std::size_t stride = p - (p - data) % blocks;
        turned[stride + ((p - data) % blocks + shorter) % blocks] = listed[p];
    }
    return turned;
}

TEST(DataMatrixReference, CodewordsMatchDmtxwrite) {
    const std::vector<std::tuple<std::int32_t, const char*, std::string, std::string>> cases{
        {0, "a", "16x16", "123456ABCdef"},
        {0, "a", "32x32", "Data Matrix 2024 / 0123456789"},
        {1, "8", "16x16", "bytes 8"},
        {0, "a", "132x132", std::string(400, '7')},
        {0, "a", "144x144", std::string(400, '9')}};
    for (const auto& [scheme, flag, size, text] : cases) {
        const std::int32_t mode = ModeOfSize(size);
        auto dm = DataMatrixWith(scheme, mode);
        // The returned set is dropped at once, as only the codewords the encoder keeps from this
        // run are compared.
        EncodeMatrixOrFail(dm, text);
        const auto file = TempFile("dm.txt");
        // The unnamed stream closes at the end of this statement, so the text is on disk before
        // dmtxwrite opens the file. Binary mode keeps line ends from being translated.
        std::ofstream(file, std::ios::binary) << text;
        const auto listing =
            RunTool("dmtxwrite", "dmtx-utils", std::string("-c -e ") + flag + " -s " + size + " " + file.string());
        std::filesystem::remove(file);
        std::vector<std::uint8_t> expected;
        std::istringstream lines(listing.value_or(""));
        // Listing lines have one character, a colon and a number: `x:142` gives 142. Lines of
        // another shape are skipped, so an empty listing ends in a mismatch with our codewords.
        for (std::string line; std::getline(lines, line);)
            if (line.size() > 2 && line[1] == ':')
                expected.push_back(static_cast<std::uint8_t>(std::stoi(line.substr(2))));
        // Only a remainder means blocks of two lengths, and with them an order that differs from
        // the listing.
        if (dm.Size().dataCodewords % dm.Size().blocks != 0) expected = ShorterBlocksFirst(expected, dm.Size());
        EXPECT_EQ(dm.Codewords(), expected) << size << " " << flag;
    }
}

TEST(DataMatrixReference, MatrixMatchesZint) {
    // Scheme 0 packs two digits into one codeword, so the 3100 digits fill 1550 of the 1558 places
    // in 144x144, while the 400 digits take 200 and leave the rest to padding. The two cases of
    // mode 25 thus cover a nearly full and a mostly padded symbol.
    for (const auto& [mode, text] :
         std::vector<std::pair<std::int32_t, std::string>>{{2, "123456"},
                                                           {16, std::string(300, '4') + "0123456789"},
                                                           {23, std::string(2000, '1')},
                                                           {25, std::string(400, '9')},
                                                           {25, std::string(3100, '2')},
                                                           {31, std::string(90, '8')}}) {
        auto dm = DataMatrixWith(0, mode);
        const auto set = EncodeMatrixOrFail(dm, text);
        const auto& size = dm.Size();
        // zint numbers the sizes from 1 and our fixed sizes start at mode 2, hence the mode less
        // 1.
        EXPECT_EQ(Trimmed(RowsFromCells(set.Get(), size.rows, size.cols)),
                  ZintRows("-b 71 --vers=" + std::to_string(mode - 1), text))
            << size.rows << "x" << size.cols;
    }
}

TEST(QrReference, DecodersReadEveryMode) {
    // The third value is what the decoder prints, in UTF-8, so it differs from the input bytes for
    // the two-byte modes. The flag limits zbarimg to the cases where both are the same.
    const std::vector<std::tuple<std::int32_t, std::string, std::string, bool>> cases{
        {0, "01234567890123456789", "01234567890123456789", true},
        {1, "HELLO WORLD $%*+-./:", "HELLO WORLD $%*+-./:", true},
        {2, "Hello, world! 123", "Hello, world! 123", true},
        {3, "\x93\xFA\x96\x7B\x8C\xEA", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", false},  // Shift JIS
        {4, "\xD6\xD0\xCE\xC4", "\xE4\xB8\xAD\xE6\x96\x87", false},                      // GB 2312
    };
    // The step of 3 visits levels 0 and 3 only, the least and the most correction.
    for (const auto& [mode, text, expected, zbar] : cases)
        for (std::int32_t level = 0; level < 4; level += 3) {
            auto qr = QrWith(mode, 0, level);
            const auto set = EncodeMatrixOrFail(qr, text);
            const std::string png = Png(set.Get(), "qr");
            EXPECT_EQ(ZxingText(png, "QRCode"), expected) << "mode " << mode << " level " << level;
            if (zbar) {
                const auto read = RunTool("zbarimg", "zbar-tools", "--raw -q " + png);
                // zbarimg ends the data of a symbol with a newline even in raw mode.
                EXPECT_EQ(read.value_or(""), expected + "\n") << "mode " << mode << " level " << level;
            }
            std::filesystem::remove(png);
        }
}

TEST(QrReference, MatrixMatchesZintWithOurMask) {
    // Version 1 has no alignment pattern, versions 2 and 3 have one, and from version 7 on the
    // symbol also carries its version number, so the list crosses each of these changes in layout.
    // Version 40 is the largest.
    const std::vector<std::tuple<std::int32_t, std::int32_t, std::int32_t, std::string>> cases{
        {0, 1, 0, "01234567890123"}, {0, 2, 1, "31415926535897932384626433"},
        {0, 7, 3, "1234567890"},     {0, 12, 2, std::string(300, '7')},
        {1, 1, 2, "HELLO WORLD"},    {1, 3, 0, "ABC DEF GHI $%*+-./:"},
        {0, 40, 0, "2718281828"}};
    for (const auto& [mode, version, level, text] : cases) {
        auto qr = QrWith(mode, version, level);
        const auto set = EncodeMatrixOrFail(qr, text);
        // A QR code grows by 4 modules a side per version: 21 for version 1, 177 for version 40.
        const std::int32_t size = 17 + 4 * version;
        // Two encoders may settle on different masks for the same text, and then nearly all data
        // modules would differ. zint is therefore told to use the mask our encoder chose, which is
        // known only after Encode; the choice itself is not compared. Its levels count from 1,
        // ours from 0.
        EXPECT_EQ(Trimmed(RowsFromCells(set.Get(), size, size)),
                  ZintRows("-b 58 --vers=" + std::to_string(version) + " --secure=" + std::to_string(level + 1) +
                               " --mask=" + std::to_string(qr.Mask()),
                           text))
            << "V" << version << " level " << level << " mask " << qr.Mask();
        const std::string png = Png(set.Get(), "qr");
        EXPECT_EQ(ZxingText(png, "QRCode"), text) << "V" << version;
        std::filesystem::remove(png);
    }
}

TEST(Pdf417Reference, ZxingReadsEveryCompaction) {
    const std::vector<std::pair<std::int32_t, std::string>> cases{
        {0, "Hello World, PDF417! #42 (text)"},
        {1, "Byte mode ~ 123 {}"},
        {2, "1234567890123456789012345678901234567890123456789"}};
    for (const auto& [type, text] : cases)
        for (const std::int32_t level : {0, 2, 5}) {
            // 12 rows of 8 columns give 96 codewords. Level 5 spends 64 of them on correction,
            // which leaves 32 for the length and the text; level 0 spends 2.
            auto pdf = PdfWith(type, level, 12, 8);
            // Rows three times as tall as a module is wide, the least height usually advised for
            // PDF417, give the reader more scan lines per row.
            const auto set = EncodeMatrixOrFail(pdf, text, 3 * kCellWidth);
            const std::string png = Png(set.Get(), "pdf");
            EXPECT_EQ(ZxingText(png, "PDF417"), text) << "compaction " << type << " level " << level;
            std::filesystem::remove(png);
        }
}

TEST(Pdf417Reference, RowsMatchZint) {
    const std::vector<std::tuple<std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::string>> cases{
        {0, 3, 3, 0, "HELLO"},
        {0, 10, 5, 2, "HELLO WORLD FROM THE LASER"},
        {2, 6, 4, 1, "1234567890123"},
        {2, 20, 10, 4, "31415926535897932384626433832795028841971"}};
    for (const auto& [type, rows, cols, level, text] : cases) {
        auto pdf = PdfWith(type, level, rows, cols);
        const auto set = EncodeMatrixOrFail(pdf, text);
        // Each row has a start pattern, two row indicators and a stop pattern around its data
        // columns. All are 17 modules wide except the stop pattern with 18, so 3 columns make 17 *
        // 7 + 1 = 120 modules.
        EXPECT_EQ(Trimmed(RowsFromCells(set.Get(), rows, 17 * (cols + 4) + 1)),
                  ZintRows("-b 55 --rows=" + std::to_string(rows) + " --cols=" + std::to_string(cols) +
                               " --secure=" + std::to_string(level),
                           text))
            << text;
    }
}

}  // namespace
}  // namespace marrowby
