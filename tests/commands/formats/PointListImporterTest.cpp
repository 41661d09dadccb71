/*
 * Checks point-list reading at two levels: the field splitter and the coordinate parser are called
 * directly, then whole files are imported. Most file tests go through the factory, which fills the
 * fixture's items and summary for the assertions to read. The last two drive a PointListImporter
 * by hand.
 */
#include "commands/formats/native/PointListImporter.h"

#include <gtest/gtest.h>

#include "commands/formats/io/RecordFields.h"
#include "tests/commands/formats/ReaderTestSupport.h"

namespace {

using namespace kestrix;
using formats_test::ReaderFixture;
using formats_test::XY;

struct FieldsCase {
    const char* text;
    std::vector<std::string> fields;
};

TEST(PointList, SplitFieldsByCommasThenBlanks) {
    // Each single blank separates, so double blanks leave empty fields and the first number of "d
    // 10  0  0" lands at index 2. A semicolon is dropped without splitting: x;y becomes xy.
    const FieldsCase cases[] = {
        {"d  10  0  0", {"d", "", "10", "", "0", "", "0"}},
        {"a,1,2 3 x;y", {"a", "1", "2", "3", "xy"}},
        {"c", {"c"}},
        {"", {""}},
        {"a;", {"a"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> fields;
        SplitFields(c.text, fields);
        EXPECT_EQ(fields, c.fields) << c.text;
    }
}

TEST(PointList, CoordinatesMustBeWholeFiniteNumbersOfSaneSize) {
    EXPECT_EQ(ParseCoordinate("1.5E-003"), 0.0015);
    EXPECT_EQ(ParseCoordinate("1.5E+003"), 1500.0);
    EXPECT_EQ(ParseCoordinate("+2"), 2.0);
    EXPECT_EQ(ParseCoordinate(" -1e9 "), -1e9);
    // strtod would accept inf, nan and 0x10, and read 1.5x as 1.5, so the parser has to be
    // stricter. 1e10 fails on size, while -1e9 above still passes.
    for (const char* bad : {"", "abc", "1.5x", "inf", "nan", "1e10", "--1", "+-1", "0x10"})
        EXPECT_FALSE(ParseCoordinate(bad)) << bad;
}

class PointListFiles : public ReaderFixture {};

TEST_F(PointListFiles, ContoursBecomePolylinesOfColour0) {
    ASSERT_TRUE(Import(Write("x.a", "HEADER\r\na  0  0  1\r\nd  10  0  0\nd  10  10  0;v  1  1\nc  5  5\n")));
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(PointsOf(*items[0]), (std::vector<XY>{{0, 0}, {10, 0}, {10, 10}}));
    EXPECT_EQ(PointsOf(*items[1]), (std::vector<XY>{{5, 5}}));
    EXPECT_EQ(items[0]->colourKey, 0);
    EXPECT_EQ(items[1]->colourKey, 0);
    EXPECT_EQ(summary.colours, (std::vector<int32_t>{0}));
    EXPECT_EQ(summary.itemCount, 2);
    EXPECT_EQ(summary.xmin, 0);
    EXPECT_EQ(summary.xmax, 10);
    EXPECT_EQ(summary.ymin, 0);
    EXPECT_EQ(summary.ymax, 10);
    EXPECT_GT(summary.fileLength, 0);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(PointListFiles, RecordKindsAreCaseSensitiveAndVerticesNeedAStart) {
    // The first d is dropped because no contour is open yet, and the upper-case A opens none.
    ASSERT_TRUE(Import(Write("x.a", "d  1  1\nA  9  9\na  1.5E-003  2;d  3  4")));
    ASSERT_EQ(items.size(), 1u);
    // The last record has no ending and is read all the same.
    EXPECT_EQ(PointsOf(*items[0]), (std::vector<XY>{{0.0015, 2}, {3, 4}}));
}

TEST_F(PointListFiles, OnlyVerticesGiveNoItems) {
    ASSERT_TRUE(Import(Write("x.a", "d  1  1\nd  2  2\n")));
    EXPECT_TRUE(items.empty());
    EXPECT_EQ(summary.itemCount, 0);
    // With no item to widen them, the bounds keep their starting values, which leaves xmin above
    // xmax.
    EXPECT_EQ(summary.xmax, -1000000.0);
    EXPECT_EQ(summary.xmin, 10000000.0);
}

// The reported number counts text lines, not records: a blank line counts, while records parted by
// semicolons share one. Contours begun before the damage are not handed over either.
TEST_F(PointListFiles, ADamagedRecordRefusesTheWholeFile) {
    const struct {
        const char* text;
        const char* line;
    } cases[] = {
        {"a  0  0\nd  abc  5\n", "(line 2)"},
        {"a  0  0\r\nd  1\r\n", "(line 2)"},
        {"a  0  0\n\nc  1  1e300\n", "(line 3)"},
        {"a  0  0;d  1  2;d  nan  1\n", "(line 1)"},
    };
    for (const auto& c : cases) {
        ui::ModalScript::Instance().Start();
        EXPECT_FALSE(Import(Write("x.a", c.text))) << c.text;
        EXPECT_TRUE(items.empty()) << c.text;
        EXPECT_EQ(Messages(), (std::vector<std::string>{std::string("Invalid file type ! ") + c.line})) << c.text;
    }
}

TEST_F(PointListFiles, ReadInfoOnlyResets) {
    PointListImporter reader;
    reader.SetFileName(Write("x.a", "a  1  1\n"));
    summary.colours = {3};
    ASSERT_EQ(reader.ReadInfo(&summary), 1);
    EXPECT_TRUE(summary.colours.empty());
    // The file holds one contour, yet the count stays 0 because ReadInfo does not tally the
    // contents.
    EXPECT_EQ(summary.itemCount, 0);
    EXPECT_EQ(summary.fileLength, 0);
}

TEST_F(PointListFiles, AFileThatCannotBeOpenedIsRefusedWithoutACopy) {
    PointListImporter reader;
    reader.SetFileName((folder / "missing.a").string());
    EXPECT_EQ(reader.ReadItems(-1, items), 0);
    EXPECT_EQ(reader.Import(&summary, items), 0);
    EXPECT_FALSE(std::filesystem::exists(folder / "MISSING.A1"));
    EXPECT_TRUE(Messages().empty());
}

}  // namespace
