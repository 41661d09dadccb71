/*
 * Checks the reading of DST embroidery files at three levels: decoding records into runs,
 * simplifying a list of points, and a whole import with its options dialog and refusals. Files are
 * put together in memory from Header, Step and the start and end records, so an expected position
 * is the sum of the steps before it. The decoder and simplifier tests work on values directly,
 * while the DstFiles tests write the bytes to a file, import it through the fixture and look at
 * its items, summary and messages. Dialog answers must be queued in the modal script before
 * ShowOptions runs.
 */
#include "commands/formats/stitches/DstImporter.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>

#include <cmath>
#include <cstdio>

#include "commands/base/library/LibrarySettings.h"
#include "commands/formats/stitches/DstOptionsDlg.h"
#include "commands/formats/stitches/DstStitchDecoder.h"
#include "tests/commands/formats/ReaderTestSupport.h"

namespace {

using namespace kestrix;
using formats_test::ReaderFixture;
using formats_test::XY;

// A 512-byte header with the four extent numbers (0.1 mm) in their 5-character fields.
std::string Header(int plusX = 0, int minusX = 0, int plusY = 0, int minusY = 0) {
    std::string header(512, ' ');
    header.replace(0, 3, "LA:");
    const int values[] = {plusX, minusX, plusY, minusY};
    const size_t offsets[] = {41, 50, 59, 68};
    for (int n = 0; n < 4; ++n) {
        char field[16];
        // Right-aligned in five characters, so 300 is written as two spaces and 300. A number of
        // six characters would make the replace below lengthen the header and shift the records
        // after it.
        std::snprintf(field, sizeof field, "%5d", values[n]);
        header.replace(offsets[n], 5, field);
    }
    return header;
}

// One record of a step of at most 121 in each axis, in the published bit layout, written
// independently of the reader's key tables.
std::string Step(int dx, int dy, uint8_t control = 0x03) {
    // The control bits go in first and put only ORs further bits on top, so y +81 (0x20) with
    // control 0x83 gives 0xA3.
    uint8_t bytes[3] = {0, 0, control};
    auto put = [&](int value, int byte, int plusBit, int minusBit) {
        if (value > 0) bytes[byte] |= static_cast<uint8_t>(1 << plusBit);
        if (value < 0) bytes[byte] |= static_cast<uint8_t>(1 << minusBit);
    };
    // Balanced ternary digits of 1, 3, 9, 27 and 81.
    auto digits = [](int value) {
        std::array<int, 5> d{};
        for (int& digit : d) {
            // The remainder is brought into 0..2 first, since % keeps the sign of a negative
            // value. A remainder of 2 becomes the digit -1 with a carry: 2 gives -1, then (2 + 1)
            // / 3 = 1, so 2 = 3 - 1.
            int r = ((value % 3) + 3) % 3;
            digit = r == 2 ? -1 : r;
            value = (value - digit) / 3;
        }
        return d;
    };
    const auto x = digits(dx);
    const auto y = digits(dy);
    // Step(2, 0) has the x digits -1 and 1, which set bit 1 of byte 0 and bit 0 of byte 1: 02 01
    // 03. For x the plus bit lies below the minus bit, for y above it.
    put(x[0], 0, 0, 1), put(x[2], 0, 2, 3), put(x[1], 1, 0, 1), put(x[3], 1, 2, 3), put(x[4], 2, 2, 3);
    put(y[0], 0, 7, 6), put(y[2], 0, 5, 4), put(y[1], 1, 7, 6), put(y[3], 1, 5, 4), put(y[4], 2, 5, 4);
    return std::string(reinterpret_cast<const char*>(bytes), 3);
}

// Both records begin with zero bytes, so without the explicit length these strings would be empty.
const std::string kEnd("\x00\x00\xF3", 3);
// A stitch with no movement. It puts the origin into the first run, which is why a run has one
// point more than the steps that follow.
const std::string kStart("\x00\x00\x03", 3);

std::string Design(const std::vector<std::pair<int, int>>& steps) {
    std::string file = Header(300, 300, 300, 300) + kStart;
    for (auto [dx, dy] : steps) file += Step(dx, dy);
    return file + kEnd;
}

TEST(DstStitchDecoder, RecordsBecomeRuns) {
    DstStitchDecoder decoder;
    const std::string one("\x01\x00\x03", 3);
    // The start record and two steps give points at x 0, 1 and 2; the end record adds none.
    ASSERT_EQ(decoder.ReadStitches(std::string_view(Header() + kStart + one + one + kEnd)), 1);
    ASSERT_EQ(decoder.runs.size(), 1u);
    ASSERT_EQ(decoder.runs[0].size(), 3u);
    EXPECT_EQ(decoder.runs[0][2].x, 2);

    // A jump closes the run; the next stitch starts a new one at its own position.
    const std::string jump("\x01\x00\x83", 3);
    // The stitches reach x 2, two jumps move on to 4 without leaving a point, and the next stitch
    // lands on 5. Finding two runs and not three also shows that ReadStitches drops the runs of
    // the call before.
    ASSERT_EQ(decoder.ReadStitches(std::string_view(Header() + kStart + one + one + jump + jump + one + one + kEnd)),
              1);
    ASSERT_EQ(decoder.runs.size(), 2u);
    EXPECT_EQ(decoder.runs[1].front().x, 5);
    EXPECT_EQ(decoder.runs[1].size(), 2u);

    // The values take in both limits and steps that need a carry, such as 80 = 81 - 1.
    for (int dx : {-121, -100, -81, -40, -1, 1, 13, 80, 121})
        for (int dy : {-121, -55, -1, 1, 27, 121}) {
            ASSERT_EQ(decoder.ReadStitches(std::string_view(Header() + kStart + Step(1, 1) + Step(dx, dy) + kEnd)), 1);
            ASSERT_EQ(decoder.undecodableRecords, 0);
            ASSERT_EQ(decoder.runs.size(), 1u) << dx << " " << dy;
            EXPECT_EQ(decoder.runs[0].back().x, 1 + dx);
            EXPECT_EQ(decoder.runs[0].back().y, 1 + dy);
        }
}

// The steps of 81 are bits of byte 2 whatever control bits stand beside them: a colour change
// carrying y +81 (0xE3) moves up, as a stitch (0x23) and a jump (0xA3) do.
TEST(DstStitchDecoder, StepsOf81RideOnEveryControl) {
    DstStitchDecoder decoder;
    const std::pair<int, int> steps[] = {{0, 81}, {0, -81}, {81, 0}, {-81, 0}, {82, -80}, {-121, 121}};
    for (uint8_t control : {0x03, 0x83, 0xC3})
        for (auto [dx, dy] : steps) {
            // A jump leaves no point of its own, so its movement shows only in where the next
            // stitch lands. The last Step(1, 1) provides that stitch for each control, at 1 + dx +
            // 1.
            const std::string file = Header() + kStart + Step(1, 1) + Step(dx, dy, control) + Step(1, 1) + kEnd;
            ASSERT_EQ(decoder.ReadStitches(std::string_view(file)), 1);
            ASSERT_EQ(decoder.undecodableRecords, 0);
            ASSERT_FALSE(decoder.runs.empty());
            const std::string what = std::to_string(control) + ": " + std::to_string(dx) + " " + std::to_string(dy);
            EXPECT_EQ(decoder.runs.back().back().x, 2 + dx) << what;
            EXPECT_EQ(decoder.runs.back().back().y, 2 + dy) << what;
        }
}

TEST(DstStitchDecoder, BadKeysAndShortFiles) {
    DstStitchDecoder decoder;
    const std::string both("\x03\x00\x03", 3);  // x +1 and x -1 together
    // A record that cannot be decoded is counted, but the decoder still returns 1. Refusing a file
    // with many of them is left to the importer, as DamagedFilesAreRefusedWithOneMessage shows.
    ASSERT_EQ(decoder.ReadStitches(std::string_view(Header() + kStart + both + Step(2, 0) + kEnd)), 1);
    EXPECT_EQ(decoder.undecodableRecords, 1);
    EXPECT_EQ(decoder.ReadStitches(std::string_view(Header() + "\x00\x00")), 0);
    // 512 + 3n bytes give n - 1 records: the last is never read.
    ASSERT_EQ(decoder.ReadStitches(std::string_view(Header() + kStart + Step(1, 0) + Step(1, 0))), 1);
    EXPECT_EQ(decoder.runs.at(0).size(), 2u);
}

struct SmoothCase {
    const char* what;
    std::vector<XY> points;
    double smoothTol;
    int32_t close;
    size_t kept;  // 0: nothing returned
};

class SmoothDst : public testing::TestWithParam<SmoothCase> {};

TEST_P(SmoothDst, KeepsTurnsDropsNearPointsAndCloses) {
    const auto& c = GetParam();
    std::vector<ge::Point2d> points;
    for (auto [x, y] : c.points) points.push_back({x, y});
    const auto smoothed = SmoothDstPolyline(points, c.smoothTol, c.close);
    if (c.kept == 0) {
        EXPECT_FALSE(smoothed);
        return;
    }
    ASSERT_TRUE(smoothed);
    EXPECT_EQ(smoothed->size(), c.kept);
}

INSTANTIATE_TEST_SUITE_P(
    DstImporter, SmoothDst,
    testing::Values(SmoothCase{"SmallTolKeepsTheTurn", {{0, 0}, {10, 0}, {20, 0.1}, {30, 0}}, 0.5, 0, 4},
                    SmoothCase{"LargeTolDropsIt", {{0, 0}, {10, 0}, {20, 0.1}, {30, 0}}, 2.0, 0, 3},
                    SmoothCase{"AlongMinusXSmallTol", {{0, 0}, {-10, 0}, {-20, 0.1}, {-30, 0}}, 0.5, 0, 4},
                    SmoothCase{"AlongMinusXLargeTol", {{0, 0}, {-10, 0}, {-20, 0.1}, {-30, 0}}, 2.0, 0, 3},
                    SmoothCase{"NearPointGoes", {{0, 0}, {10, 0}, {10.03, 0}, {10, 5}}, 0.05, 0, 3},
                    SmoothCase{"PointAt0_05Stays", {{0, 0}, {10, 0}, {10.05, 0}, {10, 5}}, 0.05, 0, 4},
                    SmoothCase{"SquareCloses", {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 1}}, 0.05, 1, 6},
                    SmoothCase{"SquareStaysOpen", {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 1}}, 0.05, 0, 5},
                    SmoothCase{"TwoPointsDropped", {{0, 0}, {10, 0}}, 0.05, 0, 0}),
    [](const auto& info) { return std::string(info.param.what); });

class DstFiles : public ReaderFixture {
protected:
    // The dialog tests create Qt widgets, which need an application object to exist first.
    static void SetUpTestSuite() { formats_test::EnsureApplication(); }
};

TEST_F(DstFiles, TheHeaderGivesTheExtents) {
    DstImporter reader;
    // The arguments run plus x, minus x, plus y, minus y, in 0.1 mm, and the minus values are
    // written without a sign: 500 becomes an xmin of -50. The only stitch is at the origin, so
    // these extents can come from the header alone.
    reader.SetFileName(Write("x.dst", Header(1000, 500, 200, 300) + kStart + kEnd));
    ASSERT_EQ(reader.ReadInfo(&summary), 1);
    EXPECT_DOUBLE_EQ(summary.xmin, -50);
    EXPECT_DOUBLE_EQ(summary.xmax, 100);
    EXPECT_DOUBLE_EQ(summary.ymin, -30);
    EXPECT_DOUBLE_EQ(summary.ymax, 20);
    EXPECT_EQ(summary.colours, (std::vector<int32_t>{0}));
    EXPECT_EQ(summary.itemCount, 1);
}

TEST_F(DstFiles, EveryRunOfTwoOrMoreBecomesAPolyline) {
    const std::string jump = Step(50, 50, 0x83);
    // In 0.1 mm the first run ends at (300, 0). The jump leads to (350, 50), where a single stitch
    // at (351, 51) is too short a run to become an item. The second jump leads to (401, 101), and
    // the last run holds (403, 103) and (403, 113).
    const std::string file = Header(300, 300, 300, 300) + kStart + Step(100, 0) + Step(100, 1) + Step(100, -1) + jump +
                             Step(1, 1) + jump + Step(2, 2) + Step(0, 10) + kEnd;
    ASSERT_TRUE(Import(Write("x.DST", file)));
    ASSERT_EQ(items.size(), 2u);
    const auto points = PointsOf(*items[0]);
    ASSERT_EQ(points.size(), 4u);
    EXPECT_NEAR(points[2].first, 20, 1e-9);
    EXPECT_NEAR(points[2].second, 0.1, 1e-9);
    EXPECT_EQ(PointsOf(*items[1]).size(), 2u);
    EXPECT_EQ(items[0]->colourKey, 0);
    EXPECT_EQ(summary.colours, (std::vector<int32_t>{0}));
    EXPECT_EQ(summary.itemCount, 2);
    // The header gives 30 here, so the import has replaced the header's extent with that of the
    // items.
    EXPECT_NEAR(summary.xmax, 40.3, 1e-9);  // the second run, after two jumps
}

TEST_F(DstFiles, ShowOptionsTakesTheDialogsValuesAndSavesThem) {
    // The same four points as in the LargeTolDropsIt case, so a tolerance of 2 without closing
    // must leave three.
    ASSERT_TRUE(Import(Write("x.dst", Design({{100, 0}, {100, 1}, {100, -1}}))));
    ASSERT_EQ(items.size(), 1u);
    auto& script = ui::ModalScript::Instance();
    // The callback runs while the dialog is open and changes its controls before IDOK is returned.
    script.Answer(IDOK, [](QDialog& dialog) {
        auto& options = static_cast<DstOptionsDlg&>(dialog);
        EXPECT_EQ(static_cast<QComboBox*>(options.GetDlgItem(DstOptionsDlg::kPrecisionList))->currentText(), "0.05");
        static_cast<QComboBox*>(options.GetDlgItem(DstOptionsDlg::kPrecisionList))->setCurrentIndex(5);
        static_cast<QCheckBox*>(options.GetDlgItem(DstOptionsDlg::kSelfClosedBox))->setChecked(false);
    });
    double unused = 0;
    ASSERT_EQ(factory.ShowOptions(&items, &unused, &unused, &unused, &unused), 1);
    EXPECT_EQ(script.Asked().back().text.toStdString(), "Import dst options");
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(PointsOf(*items[0]).size(), 3u);
    EXPECT_EQ(LibrarySettings().ReadProfileString("FileFormatCfg_dst", "SmoothTol", "x"), "2.000000");
    EXPECT_EQ(LibrarySettings().ReadProfileString("FileFormatCfg_dst", "MustCloseBlock", "x"), "0");
}

TEST_F(DstFiles, ClosingTheDialogKeepsTheValuesButStillSimplifies) {
    // Stored settings stand in for the dialog's input, since cancelling takes nothing from its
    // controls.
    LibrarySettings().WriteProfileString("FileFormatCfg_dst", "SmoothTol", "2.0");
    LibrarySettings().WriteProfileString("FileFormatCfg_dst", "MustCloseBlock", "0");
    // A run of two stitches, which simplification drops, and the bent run.
    ASSERT_TRUE(Import(Write("x.dst", Header(1, 1, 1, 1) + kStart + Step(5, 5) + Step(50, 50, 0x83) + Step(1, 0) +
                                          Step(100, 0) + Step(100, 1) + Step(100, -1) + kEnd)));
    ASSERT_EQ(items.size(), 2u);
    ui::ModalScript::Instance().Answer(IDCANCEL);
    double unused = 0;
    ASSERT_EQ(factory.ShowOptions(&items, &unused, &unused, &unused, &unused), 1);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(PointsOf(*items[0]).size(), 3u);
    // Written as 2.0 above and read back as 2.000000, so the values are saved again even after a
    // cancel.
    EXPECT_EQ(LibrarySettings().ReadProfileString("FileFormatCfg_dst", "SmoothTol", "x"), "2.000000");
}

TEST_F(DstFiles, DamagedFilesAreRefusedWithOneMessage) {
    const std::string bad("\x03\x00\x03", 3);
    std::string many = Header() + kStart + Step(1, 1) + Step(1, 1);
    for (int n = 0; n < 1000; ++n) many += bad;
    many += kEnd;
    std::string unreadable = Header() + kStart + Step(1, 1) + kEnd;
    // Spoils the second extent field, at 50. The message expected below still names byte 41, where
    // the first of the four fields begins.
    unreadable.replace(50, 5, "  ab ");
    const struct {
        const char* what;
        std::string bytes;
        const char* message;
    } cases[] = {
        {"undecodable records", many, "Invalid file type ! (1000 undecodable records)"},
        {"too short", Header() + "\x01", "Invalid file type ! (byte 513)"},
        {"extents no number", unreadable, "Invalid file type ! (byte 41)"},
        {"no label", "XX" + Header().substr(2) + kStart + kEnd, "Invalid file type !"},
    };
    for (const auto& c : cases) {
        // Starts the script afresh, so that Messages holds the text of this case alone.
        ui::ModalScript::Instance().Start();
        EXPECT_FALSE(Import(Write("x.dst", c.bytes))) << c.what;
        EXPECT_TRUE(items.empty()) << c.what;
        EXPECT_EQ(Messages(), std::vector<std::string>{c.message}) << c.what;
    }
}

}  // namespace
