// The 2D encoders against outside references: the symbols drawn and read back by dmtxread,
// zbarimg and ZXingReader; codewords against dmtxwrite's listing; module rows against zint.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <tuple>

#include "extensions/barcode/DataMatrixBarcode.h"
#include "extensions/barcode/Pdf417Barcode.h"
#include "extensions/barcode/QrCodeBarcode.h"
#include "tests/extensions/barcode/BarcodeTestSupport.h"
#include "tests/extensions/barcode/MatrixTestSupport.h"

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

std::filesystem::path TempFile(const std::string& name) {
    return std::filesystem::temp_directory_path() /
           ("matrix-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" + name);
}

// The set drawn into a PNG; its path.
std::string Png(ISet* set, const std::string& name) {
    const auto file = TempFile(name + ".png");
    barcode_test::SavePng(barcode_test::Render(set, kCellWidth), file);
    return file.string();
}

std::vector<std::string> Trimmed(std::vector<std::string> rows) {
    for (auto& row : rows) row = TrimLight(row);
    return rows;
}

// What ZXingReader read, from its "Text:" line, quotes removed.
std::string ZxingText(const std::string& png, const std::string& format) {
    const auto out = RunTool("ZXingReader", "zxing-cpp-tools", "-format " + format + " " + png);
    if (!out) return {};
    const auto at = out->find("Text:");
    if (at == std::string::npos) return "<nothing read>";
    std::string line = out->substr(at + 5, out->find('\n', at) - at - 5);
    const auto first = line.find('"');
    const auto last = line.rfind('"');
    return first != std::string::npos && last > first ? line.substr(first + 1, last - first - 1) : line;
}

TEST(DataMatrixReference, DmtxreadReadsEverySchemeAtFourSizes) {
    const std::vector<std::string> texts{"Hello 2D 123456", std::string("bytes \x01\x7F\xFE!", 10), "C40 TEXT 42",
                                         "EDIFACT 12:34", "text mode 42", "X12 ABC 1234"};
    for (std::int32_t scheme = 0; scheme < 6; ++scheme)
        for (const std::int32_t mode : {0, 11, 25, 31}) {
            auto dm = DataMatrixWith(scheme, mode);
            const auto set = EncodeMatrixOrFail(dm, texts[static_cast<std::size_t>(scheme)]);
            const std::string png = Png(set.Get(), "dm");
            const auto read = RunTool("dmtxread", "dmtx-utils", "-N1 " + png);
            EXPECT_EQ(read.value_or(""), texts[static_cast<std::size_t>(scheme)])
                << CBarcodeDataMatrix::EncodeNames()[static_cast<std::size_t>(scheme)] << " mode " << mode;
            std::filesystem::remove(png);
        }
}

TEST(DataMatrixReference, CodewordsMatchDmtxwrite) {
    const std::vector<std::tuple<std::int32_t, const char*, std::string, std::string>> cases{
        {0, "a", "16x16", "123456ABCdef"}, {0, "a", "32x32", "Data Matrix 2024 / 0123456789"},
        {1, "8", "16x16", "bytes 8"}, {0, "a", "144x144", std::string(400, '9')}};
    for (const auto& [scheme, flag, size, text] : cases) {
        const auto& names = DataMatrixSizes();
        std::int32_t mode = 2;
        while (std::to_string(names[static_cast<std::size_t>(mode - 2)].rows) + "x" +
                   std::to_string(names[static_cast<std::size_t>(mode - 2)].cols) != size)
            ++mode;
        auto dm = DataMatrixWith(scheme, mode);
        EncodeMatrixOrFail(dm, text);
        const auto file = TempFile("dm.txt");
        std::ofstream(file, std::ios::binary) << text;
        const auto listing =
            RunTool("dmtxwrite", "dmtx-utils", std::string("-c -e ") + flag + " -s " + size + " " + file.string());
        std::filesystem::remove(file);
        std::vector<std::uint8_t> expected;
        std::istringstream lines(listing.value_or(""));
        for (std::string line; std::getline(lines, line);)
            if (line.size() > 2 && line[1] == ':') expected.push_back(static_cast<std::uint8_t>(std::stoi(line.substr(2))));
        EXPECT_EQ(dm.Codewords(), expected) << size << " " << flag;
    }
}

// zint 2.11 draws 144x144 with its correction blocks rotated (for readers of old), so that size is
// checked through dmtxwrite's codewords and dmtxread above; 52x52 and 120x120 stand in for it here
// with several blocks and data regions.
TEST(DataMatrixReference, MatrixMatchesZint) {
    for (const auto& [mode, text] : std::vector<std::pair<std::int32_t, std::string>>{
             {2, "123456"}, {16, std::string(300, '4') + "0123456789"}, {23, std::string(2000, '1')},
             {31, std::string(90, '8')}}) {
        auto dm = DataMatrixWith(0, mode);
        const auto set = EncodeMatrixOrFail(dm, text);
        const auto& size = dm.Size();
        EXPECT_EQ(Trimmed(RowsFromCells(set.Get(), size.rows, size.cols)),
                  ZintRows("-b 71 --vers=" + std::to_string(mode - 1), text))
            << size.rows << "x" << size.cols;
    }
}

TEST(QrReference, DecodersReadEveryMode) {
    const std::vector<std::tuple<std::int32_t, std::string, std::string, bool>> cases{
        {0, "01234567890123456789", "01234567890123456789", true},
        {1, "HELLO WORLD $%*+-./:", "HELLO WORLD $%*+-./:", true},
        {2, "Hello, world! 123", "Hello, world! 123", true},
        {3, "\x93\xFA\x96\x7B\x8C\xEA", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", false},  // Shift JIS
        {4, "\xD6\xD0\xCE\xC4", "\xE4\xB8\xAD\xE6\x96\x87", false},                      // GB 2312
    };
    for (const auto& [mode, text, expected, zbar] : cases)
        for (std::int32_t level = 0; level < 4; level += 3) {
            auto qr = QrWith(mode, 0, level);
            const auto set = EncodeMatrixOrFail(qr, text);
            const std::string png = Png(set.Get(), "qr");
            EXPECT_EQ(ZxingText(png, "QRCode"), expected) << "mode " << mode << " level " << level;
            if (zbar) {
                const auto read = RunTool("zbarimg", "zbar-tools", "--raw -q " + png);
                EXPECT_EQ(read.value_or(""), expected + "\n") << "mode " << mode << " level " << level;
            }
            std::filesystem::remove(png);
        }
}

TEST(QrReference, MatrixMatchesZintWithOurMask) {
    const std::vector<std::tuple<std::int32_t, std::int32_t, std::int32_t, std::string>> cases{
        {0, 1, 0, "01234567890123"}, {0, 2, 1, "31415926535897932384626433"},
        {0, 7, 3, "1234567890"},     {0, 12, 2, std::string(300, '7')},
        {1, 1, 2, "HELLO WORLD"},    {1, 3, 0, "ABC DEF GHI $%*+-./:"},
        {0, 40, 0, "2718281828"}};
    for (const auto& [mode, version, level, text] : cases) {
        auto qr = QrWith(mode, version, level);
        const auto set = EncodeMatrixOrFail(qr, text);
        const std::int32_t size = 17 + 4 * version;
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
            auto pdf = PdfWith(type, level, 12, 8);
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
        EXPECT_EQ(Trimmed(RowsFromCells(set.Get(), rows, 17 * (cols + 4) + 1)),
                  ZintRows("-b 55 --rows=" + std::to_string(rows) + " --cols=" + std::to_string(cols) +
                               " --secure=" + std::to_string(level),
                           text))
            << text;
    }
}

}  // namespace
}  // namespace marrowby
