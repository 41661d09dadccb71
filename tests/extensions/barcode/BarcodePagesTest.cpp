// The attribute bar's pages of the barcode entities, bound to the real bar: binding, the rows of COMMON, BARCODE and
// VARIANTPAGE, the edits and their refusals, decoded symbols after edits, and random edits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "extensions/barcode/BarGeometry.h"
#include "extensions/barcode/BarcodeEntity.h"
#include "extensions/text/MarrowbyModule.h"
#include "platform/com/Bstr.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/Stream.h"
#include "tests/core/CoreTestSupport.h"
#include "tests/extensions/barcode/BarcodeTestSupport.h"
#include "tests/extensions/barcode/MatrixTestSupport.h"
#include "tests/support/RealAttribBar.h"
#include "tests/support/TempFolder.h"

namespace {

using marrowby::BarRect;
using marrowby::UxDb2DBarCode;
using marrowby::UxDbBarCode;

template <class T>
struct Bound {
    com::ComPtr<T> entity = com::MakeObject<T>();
    testing_support::RealAttribBar bar;

    Bound() {
        entity->Regenerate();
        bar.Bind(entity.Get());
    }
    HRESULT Edit(const std::string& page, const std::string& code, const std::string& value) {
        return entity->OnDataChange(0, com::Bstr::FromUtf8(page).Get(), com::Bstr::FromUtf8(code).Get(),
                                    com::Bstr::FromUtf8(value).Get());
    }
    BarRect Box() const { return marrowby::barcode::BoundsOfSet(entity->Outlines()).value_or(BarRect{}); }
};

std::string Decoded(ISet* set, double moduleWidth) {
    testing_support::TempFolder folder;
    const auto png = folder.path() / "symbol.png";
    barcode_test::SavePng(barcode_test::Render(set, moduleWidth), png);
    const auto read =
        barcode_test::RunTool("zbarimg", "zbar-tools", "--raw -q " + barcode_test::ShellQuoted(png.string()));
    if (!read) return "";
    std::string text = *read;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

TEST(BarcodePages, UpdateDataFillsThreePagesInOrderAndRemembersThePage) {
    Bound<UxDbBarCode> b;
    EXPECT_EQ(b.bar.PageOrder(), (std::vector<std::string>{"COMMON", "BARCODE", "VARIANTPAGE"}));
    EXPECT_EQ(b.bar.Codes("COMMON"), (std::vector<std::string>{"OUTPUT", "XPOSTION", "YPOSTION", "BOUNDX", "BOUNDY",
                                                               "SCALEFIX", "ROTATEANGLE", "ALIGN", "ISARRAY"}));
    EXPECT_EQ(b.bar.Codes("BARCODE"),
              (std::vector<std::string>{"TEXT", "BARCODETYPE", "CHECKCODE", "BARHEIGHT", "BARWIDTH", "SPACEWIDTH",
                                        "SHOWTEXT", "CONVERT", "FILLMODE", "FILLANGLE", "FILLSPACE", "OUTBOUND"}));
    EXPECT_EQ(b.bar.Codes("VARIANTPAGE"), (std::vector<std::string>{"VARIANT", "PREFIX", "NUMBER", "SUFFIX", "STEP"}));
    EXPECT_EQ(b.bar.ActivePage(), "BARCODE");
    EXPECT_EQ(b.entity->Settings().bFill, 1);

    b.entity->SetActivePage(com::Bstr::FromUtf8("COMMON").Get());
    const auto before = b.entity->Settings().barText;
    b.entity->UpdateData(VARIANT_TRUE);
    EXPECT_EQ(b.bar.ActivePage(), "COMMON");
    EXPECT_EQ(b.entity->Settings().barText, before);
    EXPECT_EQ(b.Edit("ELSEWHERE", "TEXT", "9"), S_OK);
}

// Both entities on the real bar: their three pages are there, and a bar width typed into its row
// reaches the entity and widens its outline.
template <class T>
void TypedWidthWidens() {
    Bound<T> b;
    EXPECT_EQ(b.bar.PageOrder(), (std::vector<std::string>{"COMMON", "BARCODE", "VARIANTPAGE"}));
    for (const char* page : {"COMMON", "BARCODE", "VARIANTPAGE"}) EXPECT_FALSE(b.bar.Codes(page).empty()) << page;
    const BarRect before = b.Box();
    const double width = b.entity->Settings().barWidth * 2;
    char text[64];
    std::snprintf(text, sizeof text, "%.4f", width);
    ASSERT_TRUE(b.bar.Type("BARCODE", "BARWIDTH", text));
    EXPECT_DOUBLE_EQ(b.entity->Settings().barWidth, width);
    const BarRect after = b.Box();
    EXPECT_GT(after.x1 - after.x0, 1.5 * (before.x1 - before.x0));
}

TEST(BarcodePages, BothEntitiesTakeAnEditTypedIntoARowOfTheRealBar) {
    TypedWidthWidens<UxDbBarCode>();
    TypedWidthWidens<UxDb2DBarCode>();
}

TEST(BarcodePages, TheMatrixPageCarriesTheEncoderRowsAndHeightOnlyForPdf417) {
    Bound<UxDb2DBarCode> b;
    b.Edit("BARCODE", "BARCODETYPE", "QRCode");
    const auto qr = b.bar.Codes("BARCODE");
    EXPECT_EQ(qr, (std::vector<std::string>{"TEXT", "BARCODETYPE", "ENCODETYPE", "VERSION", "ECLEVE", "BARWIDTH",
                                            "SPACEWIDTH", "CONVERT", "FILLMODE", "FILLANGLE", "FILLSPACE"}));
    EXPECT_EQ(b.bar.ActiveAttrib("BARCODE"), "BARCODE/BARCODETYPE");
    b.Edit("BARCODE", "BARCODETYPE", "PDF417");
    const auto pdf = b.bar.Codes("BARCODE");
    EXPECT_NE(std::find(pdf.begin(), pdf.end(), "BARHEIGHT"), pdf.end());
}

TEST(BarcodePages, LockedWidthScalesBothAxesAboutTheAlignPoint) {
    for (const char* align : {"Left top", "Center", "Right bottom"}) {
        Bound<UxDbBarCode> b;
        b.Edit("COMMON", "SCALEFIX", "1");
        const BarRect unaligned = b.Box();
        b.Edit("COMMON", "ALIGN", align);
        const BarRect r = b.Box();
        EXPECT_DOUBLE_EQ(r.x0, unaligned.x0);  // aligning moves nothing
        const double w = r.x1 - r.x0, h = r.y1 - r.y0;
        const auto point = [&](const BarRect& q) {
            const std::string a = align;
            if (a == "Left top") return std::pair{q.x0, q.y1};
            if (a == "Center") return std::pair{(q.x0 + q.x1) / 2, (q.y0 + q.y1) / 2};
            return std::pair{q.x1, q.y0};
        };
        const auto before = point(r);
        char text[64];
        std::snprintf(text, sizeof text, "%.10f", 2 * w);
        EXPECT_EQ(b.Edit("COMMON", "BOUNDX", text), S_OK);
        const BarRect n = b.Box();
        EXPECT_NEAR(n.x1 - n.x0, 2 * w, 1e-6) << align;
        EXPECT_NEAR(n.y1 - n.y0, 2 * h, 1e-6) << align;
        EXPECT_NEAR(point(n).first, before.first, 1e-9) << align;
        EXPECT_NEAR(point(n).second, before.second, 1e-9) << align;
    }
}

TEST(BarcodePages, CommonRefusalsRewriteTheRowAndChangeNothing) {
    Bound<UxDbBarCode> b;
    const BarRect r = b.Box();
    const std::string shown = b.bar.Value("COMMON", "BOUNDX");
    for (const char* bad : {"0.000009", "0", "abc", "nan", "inf"}) {
        b.bar.Show("COMMON", "BOUNDX", bad);
        b.Edit("COMMON", "BOUNDX", bad);
        const BarRect n = b.Box();
        EXPECT_DOUBLE_EQ(n.x1 - n.x0, r.x1 - r.x0) << bad;
        EXPECT_EQ(b.bar.Value("COMMON", "BOUNDX"), shown) << bad;
    }
    EXPECT_EQ(b.Edit("COMMON", "ROTATEANGLE", "nan"), E_INVALIDARG);
    EXPECT_EQ(b.entity->Settings().rotateAngle, 0.0);

    b.Edit("COMMON", "ISARRAY", "1");
    EXPECT_EQ(b.bar.ActiveAttrib("COMMON"), "COMMON/ISARRAY");
    EXPECT_EQ(b.bar.Codes("COMMON").back(), "ROWOFFSET");
    b.bar.Show("COMMON", "ROWS", "-3");
    b.Edit("COMMON", "ROWS", "-3");
    EXPECT_EQ(b.bar.Value("COMMON", "ROWS"), "1");
    b.Edit("COMMON", "COLS", "1000");
    com::TakeErrorDescription();
    EXPECT_EQ(b.Edit("COMMON", "ROWS", "1001"), E_INVALIDARG);
    EXPECT_NE(com::TakeErrorDescription().find("an array of 1001 x 1000, makes more than 1,000,000 copies"),
              std::string::npos);
    EXPECT_EQ(b.entity->Settings().row, 1);
    EXPECT_EQ(b.Edit("COMMON", "ROWS", "1000"), S_OK);
    b.Edit("COMMON", "ISARRAY", "0");
    EXPECT_EQ(b.bar.Codes("COMMON").back(), "ISARRAY");
}

// A barcode opened with more copies than the bound comes down from the page one count at a time,
// whichever count goes first; a count that asks for more than it holds is still refused.
TEST(BarcodePages, AStoredArrayPastTheBoundComesDownOneCountAtATime) {
    for (const bool rowsFirst : {true, false}) {
        SCOPED_TRACE(rowsFirst ? "rows first" : "columns first");
        Bound<UxDbBarCode> b;
        b.Edit("COMMON", "ISARRAY", "1");
        b.entity->put_Row(65536);
        b.entity->put_Column(32768);
        EXPECT_EQ(b.Edit("COMMON", rowsFirst ? "ROWS" : "COLS", "65537"), E_INVALIDARG);
        EXPECT_EQ(b.Edit("COMMON", rowsFirst ? "ROWS" : "COLS", "1"), S_OK);
        EXPECT_EQ(b.Edit("COMMON", rowsFirst ? "COLS" : "ROWS", "1"), S_OK);
        EXPECT_EQ(b.entity->Settings().row, 1);
        EXPECT_EQ(b.entity->Settings().column, 1);
    }
}

TEST(BarcodePages, RotationTurnsByTheDifference) {
    Bound<UxDbBarCode> b;
    const BarRect r = b.Box();
    b.Edit("COMMON", "ROTATEANGLE", "370");
    b.Edit("COMMON", "ROTATEANGLE", "450");
    EXPECT_EQ(b.bar.Value("COMMON", "ROTATEANGLE"), "450.0000");
    const BarRect n = b.Box();
    EXPECT_NEAR(n.x1 - n.x0, r.y1 - r.y0, 1e-6);
}

TEST(BarcodePages, BarcodeLimitsAndFillRows) {
    Bound<UxDbBarCode> b;
    struct Case {
        const char* code;
        const char* value;
        bool accepted;
    };
    for (const Case& c :
         {Case{"BARHEIGHT", "0.00005", false}, Case{"BARHEIGHT", "0.0001", true}, Case{"BARHEIGHT", "101", false},
          Case{"BARHEIGHT", "nan", false}, Case{"BARWIDTH", "1e308", false}, Case{"SPACEWIDTH", "-2", false},
          Case{"SPACEWIDTH", "-1", true}, Case{"TEXT", "", false}}) {
        const auto before = b.entity->Settings();
        const HRESULT hr = b.Edit("BARCODE", c.code, c.value);
        EXPECT_EQ(SUCCEEDED(hr), c.accepted) << c.code << " " << c.value;
        if (!c.accepted) {
            EXPECT_EQ(b.entity->Settings().barHeight, before.barHeight);
            EXPECT_EQ(b.entity->Settings().barWidth, before.barWidth);
            EXPECT_EQ(b.entity->Settings().quietZone, before.quietZone);
        }
    }
    EXPECT_EQ(b.entity->Settings().barHeight, 0.0001);
    EXPECT_EQ(b.entity->Settings().quietZone, -1);
    const double gap = b.entity->Settings().fillGap;
    const std::string shown = b.bar.Value("BARCODE", "FILLSPACE");
    b.bar.Show("BARCODE", "FILLSPACE", "0");
    b.Edit("BARCODE", "FILLSPACE", "0");
    EXPECT_EQ(b.entity->Settings().fillGap, gap);
    EXPECT_EQ(b.bar.Value("BARCODE", "FILLSPACE"), shown);
    b.Edit("BARCODE", "FILLANGLE", "-30");
    EXPECT_EQ(b.entity->Settings().fillAngle, -30.0);
    b.Edit("BARCODE", "FILLMODE", marrowby::LibraryString(125));
    EXPECT_EQ(b.entity->Settings().fillMode, 2);
}

TEST(BarcodePages, Ean13TextIsFilteredAndDecodes) {
    Bound<UxDbBarCode> b;
    b.Edit("BARCODE", "BARCODETYPE", "EAN-13");
    ASSERT_EQ(b.Edit("BARCODE", "TEXT", "12345"), S_OK);
    EXPECT_EQ(b.bar.Value("BARCODE", "TEXT"), "000000012345");
    EXPECT_EQ(Decoded(b.entity->Outlines(), b.entity->Settings().barWidth), "0000000123457");
    // Typed with its check digit: the right one keeps the data, a wrong one is refused.
    EXPECT_EQ(b.Edit("BARCODE", "TEXT", "4006381333931"), S_OK);
    EXPECT_EQ(b.entity->Settings().barText, "400638133393");
    EXPECT_EQ(b.Edit("BARCODE", "TEXT", "4006381333932"), E_INVALIDARG);
    EXPECT_EQ(b.entity->Settings().barText, "400638133393");
    b.Edit("BARCODE", "BARCODETYPE", "UPC-E");
    EXPECT_EQ(b.Edit("BARCODE", "TEXT", "04252614"), S_OK);
    EXPECT_EQ(b.entity->Settings().barText, "425261");
}

TEST(BarcodePages, FullAsciiCode39KeepsTheTypedText) {
    Bound<UxDbBarCode> b;
    b.Edit("BARCODE", "BARCODETYPE", "39 Extended Code");
    ASSERT_EQ(b.Edit("BARCODE", "TEXT", "a"), S_OK);
    EXPECT_EQ(b.entity->Settings().barText, "a");
    for (int i = 0; i < 3; ++i) b.entity->Regenerate();
    EXPECT_EQ(Decoded(b.entity->Outlines(), b.entity->Settings().barWidth), "+A");
}

TEST(BarcodePages, ARefusedQrVersionKeepsEverything) {
    Bound<UxDb2DBarCode> b;
    b.Edit("BARCODE", "BARCODETYPE", "QRCode");
    b.Edit("BARCODE", "ENCODETYPE", "ASCII");
    b.Edit("BARCODE", "VERSION", marrowby::CMatrixBarcode::Caption(204));
    const std::string text = "the quick brown fox jumps over the lazy dog";
    ASSERT_EQ(b.Edit("BARCODE", "TEXT", text), S_OK);
    const BarRect before = b.Box();
    const HRESULT hr = b.Edit("BARCODE", "VERSION", "V1(21x21)");
    EXPECT_TRUE(FAILED(hr));
    EXPECT_EQ(b.bar.Value("BARCODE", "VERSION"), marrowby::CMatrixBarcode::Caption(204));
    const BarRect after = b.Box();
    EXPECT_DOUBLE_EQ(after.x1, before.x1);
    EXPECT_EQ(Decoded(b.entity->Outlines(), b.entity->Settings().barWidth), text);
    EXPECT_EQ(barcode_test::ReadOption("QRCode", "CurVersion"), "0");
    const std::string why = com::TakeErrorDescription();
    EXPECT_NE(why.find("does not fit"), std::string::npos) << why;
    b.entity->Regenerate();  // the encoder's option went back too
    ASSERT_NE(b.entity->Outlines(), nullptr);
}

TEST(BarcodePages, WithoutOutlinesOrBarTheEntityStaysEditable) {
    auto entity = com::MakeObject<UxDbBarCode>();
    EXPECT_EQ(entity->OnDataChange(0, com::Bstr::FromUtf8("COMMON").Get(), com::Bstr::FromUtf8("BOUNDX").Get(),
                                   com::Bstr::FromUtf8("5").Get()),
              S_OK);
    entity->put_AlignPosition(9);
    testing_support::RealAttribBar bar;
    bar.Bind(entity.Get());
    EXPECT_EQ(bar.Value("COMMON", "BOUNDX"), "0.0000");
    EXPECT_EQ(bar.Value("COMMON", "ALIGN"), marrowby::LibraryString(118));
    for (const char* code : {"XPOSTION", "BOUNDY", "ROTATEANGLE"})
        entity->OnDataChange(0, com::Bstr::FromUtf8("COMMON").Get(), com::Bstr::FromUtf8(code).Get(),
                             com::Bstr::FromUtf8("3").Get());
    EXPECT_EQ(entity->Outlines(), nullptr);
    entity->OnDataChange(0, com::Bstr::FromUtf8("BARCODE").Get(), com::Bstr::FromUtf8("TEXT").Get(),
                         com::Bstr::FromUtf8("77").Get());
    EXPECT_NE(entity->Outlines(), nullptr);
}

TEST(BarcodePages, SerialNumberRows) {
    Bound<UxDbBarCode> b;
    b.Edit("BARCODE", "BARCODETYPE", "128-B Code");
    b.Edit("VARIANTPAGE", "VARIANT", "1");
    b.Edit("VARIANTPAGE", "NUMBER", "-0042");
    EXPECT_EQ(b.entity->Settings().serialNum, "42");
    EXPECT_EQ(b.entity->Settings().curNum, "42");
    b.bar.Show("VARIANTPAGE", "NUMBER", "");
    EXPECT_EQ(b.Edit("VARIANTPAGE", "NUMBER", ""), E_INVALIDARG);
    EXPECT_EQ(b.bar.Value("VARIANTPAGE", "NUMBER"), "42");
    b.Edit("VARIANTPAGE", "STEP", "0");
    EXPECT_EQ(b.entity->Settings().step, 1);
    b.Edit("VARIANTPAGE", "STEP", "-1");
    EXPECT_EQ(b.entity->Settings().step, -1);
    b.entity->Settings().serialNum = "45";
    b.Edit("VARIANTPAGE", "PREFIX", "A");
    EXPECT_EQ(b.entity->Settings().serialNum, "42");
}

// Random edits (10,000 for each class) leave an entity that is whole: finite bounds or none, and a record that reads
// back.
template <class T>
void FuzzRound(std::uint32_t seed, int edits) {
    Bound<T> b;
    // The text line's glyph curves make every bound a hundred times dearer; they stay off here.
    b.Edit("BARCODE", "SHOWTEXT", "0");
    std::mt19937 random(seed);
    const std::vector<std::pair<std::string, std::string>> codes{
        {"COMMON", "XPOSTION"},     {"COMMON", "YPOSTION"},     {"COMMON", "BOUNDX"},      {"COMMON", "BOUNDY"},
        {"COMMON", "SCALEFIX"},     {"COMMON", "ROTATEANGLE"},  {"COMMON", "ALIGN"},       {"COMMON", "ISARRAY"},
        {"COMMON", "ROWS"},         {"COMMON", "COLS"},         {"COMMON", "ROWOFFSET"},   {"COMMON", "COLOFFSET"},
        {"BARCODE", "TEXT"},        {"BARCODE", "BARCODETYPE"}, {"BARCODE", "BARHEIGHT"},  {"BARCODE", "BARWIDTH"},
        {"BARCODE", "SPACEWIDTH"},  {"BARCODE", "CHECKCODE"},   {"BARCODE", "OUTBOUND"},   {"BARCODE", "CONVERT"},
        {"BARCODE", "VERSION"},     {"BARCODE", "ECLEVE"},      {"BARCODE", "ENCODETYPE"}, {"BARCODE", "FILLSPACE"},
        {"VARIANTPAGE", "VARIANT"}, {"VARIANTPAGE", "NUMBER"},  {"VARIANTPAGE", "PREFIX"}, {"VARIANTPAGE", "STEP"}};
    const std::vector<std::string> values{"nan",
                                          "1e308",
                                          "-0",
                                          "",
                                          "0",
                                          "1",
                                          "-1",
                                          "2",
                                          "0.5",
                                          "3",
                                          "7",
                                          "12345",
                                          "abc",
                                          std::string(300, '9'),
                                          std::string(2000, 'x'),
                                          "QRCode",
                                          "PDF417",
                                          "DataMatrix",
                                          "EAN-13",
                                          "39 Extended Code",
                                          "V1(21x21)",
                                          "Center",
                                          "-4e9",
                                          "10"};
    for (int i = 0; i < edits; ++i) {
        const auto& [page, code] = codes[random() % codes.size()];
        b.Edit(page, code, values[random() % values.size()]);
        if (i % 100 == 0) b.entity->UpdateData(VARIANT_FALSE);
    }
    if (b.entity->Outlines()) {
        const auto box = marrowby::barcode::BoundsOfSet(b.entity->Outlines());
        if (box) {
            EXPECT_TRUE(std::isfinite(box->x0) && std::isfinite(box->x1) && std::isfinite(box->y0) &&
                        std::isfinite(box->y1));
        }
    }
    const core_test::Bytes bytes = core_test::RecordOf(b.entity->Identity());
    auto copy = com::MakeObject<T>();
    auto in = com::CreateMemoryStream(bytes);
    EXPECT_EQ(copy->Read(in.Get(), 0), S_OK);
}

// Every recorded move, turn and scaling is replayed at each rebuild, so one entity taking all the
// edits would spend the run replaying; the edits go to a fresh entity every 500. The 20 rounds of
// each class come in four cases of five, which the test run's shards share out.
constexpr std::uint32_t kFuzzRoundsPerCase = 5;
constexpr std::uint32_t kFuzzCases = 4;

template <class T>
void FuzzEdits(std::uint32_t seed, std::uint32_t part) {
    for (std::uint32_t round = part * kFuzzRoundsPerCase; round < (part + 1) * kFuzzRoundsPerCase; ++round)
        FuzzRound<T>(seed * 100 + round, 500);
}

class BarcodePagesRandomEdits : public testing::TestWithParam<std::uint32_t> {};

TEST_P(BarcodePagesRandomEdits, LeaveAWholeLinearEntity) { FuzzEdits<UxDbBarCode>(56, GetParam()); }
TEST_P(BarcodePagesRandomEdits, LeaveAWholeMatrixEntity) { FuzzEdits<UxDb2DBarCode>(57, GetParam()); }

INSTANTIATE_TEST_SUITE_P(Rounds, BarcodePagesRandomEdits, testing::Range(0u, kFuzzCases));

}  // namespace
