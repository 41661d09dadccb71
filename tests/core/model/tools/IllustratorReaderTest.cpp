// Illustrator text files read into outlines of straight and Bezier runs and into pictures.
#include <sstream>

#include "core/model/tools/IllustratorReader.h"
#include "tests/core/model/tools/ImportTestSupport.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace import_test;
using ux::CurveRun;
using ux::RunKind;
using Lines = std::vector<std::string>;
using Outlines = std::vector<std::vector<CurveRun>>;

// Feeds small Illustrator texts to the reader and checks the items it gives: outlines with their
// runs, pictures with their box and pixel rows, or a failure with its reason. Helpers wrap the
// lines under test in a header and a layer, since paths outside a layer are not read. The fixture
// writes the text to a temporary file and reads it, and parameterised suites supply the cases for
// paths, pictures and failures. Coordinates are in points in the file and in millimetres in the
// result; the constant converts one to the other.
constexpr double k = 25.4 / 72.0;

const Lines kHeader = {"%!PS-Adobe-3.0", "%%Creator: Adobe Illustrator(R) 8.0", "%%EndProlog"};

// The lines inside one layer, behind the file's header.
std::string InLayer(const Lines& body) {
    // Works on a copy of the header, with the body placed between the layer markers.
    Lines lines = kHeader;
    lines.push_back("%AI5_BeginLayer");
    lines.insert(lines.end(), body.begin(), body.end());
    lines.push_back("%AI5_EndLayer--");
    lines.push_back("%%EOF");
    // JoinLines sets breaks between lines only, so the last one is added here.
    // LastLineWithoutBreak uses JoinLines alone to cover a file that ends without it.
    return JoinLines(lines) + "\n";
}

CurveRun Straight(Points points) { return {RunKind::Straight, std::move(points)}; }
CurveRun Bezier(Points points) { return {RunKind::Bezier, std::move(points)}; }

// Compares items, runs and points in order. A failed ASSERT leaves this function only; the calling
// test goes on after it.
void ExpectOutlines(const ux::DrawingRead& read, const Outlines& expected) {
    // The counts have to match first, because the loops index the read items by the expected ones.
    ASSERT_EQ(read.items.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const auto* outline = std::get_if<ux::Outline>(&read.items[i]);
        ASSERT_NE(outline, nullptr) << "item " << i << " is no outline";
        ASSERT_EQ(outline->runs.size(), expected[i].size()) << "outline " << i;
        for (std::size_t r = 0; r < expected[i].size(); ++r) {
            // Adds the outline and run to failures reported from inside ExpectPointsNear, which
            // knows neither.
            SCOPED_TRACE("outline " + std::to_string(i) + ", run " + std::to_string(r));
            EXPECT_EQ(outline->runs[r].kind, expected[i][r].kind);
            ExpectPointsNear(outline->runs[r].points, expected[i][r].points);
        }
    }
}

class IllustratorTest : public testing::Test {
protected:
    ux::DrawingRead Read(const std::string& text) {
        // The same name is used each time, so a test that reads several texts in a loop writes
        // over the one before.
        const auto file = folder_ / "drawing.ai";
        WriteText(file, text);
        return ux::ReadAiFile(file);
    }

    testing_support::TempFolder folder_;
};

// --- paths

struct PathCase {
    const char* name;
    std::string text;
    // One entry for each painted path, each a list of runs; an empty list means that the file
    // reads well but gives no item.
    Outlines outlines;
};

void PrintTo(const PathCase& c, std::ostream* out) { *out << c.name; }

// Joins the plain fixture with a parameter, so that Read also serves tests that are not
// parameterised.
class IllustratorPathTest : public IllustratorTest, public testing::WithParamInterface<PathCase> {};

TEST_P(IllustratorPathTest, ReadsThePaintedPaths) {
    const ux::DrawingRead read = Read(GetParam().text);
    ASSERT_TRUE(read.Succeeded()) << *read.failure;
    ExpectOutlines(read, GetParam().outlines);
}

// The closing operator s adds no fourth point: the expected run ends at the last corner drawn.
const Points kTriangle = {{100 * k, 200 * k}, {300 * k, 200 * k}, {300 * k, 400 * k}};
// The start point followed by the three operand pairs of one c operator.
const Points kCurve = {{0, 0}, {10 * k, 0}, {20 * k, 10 * k}, {30 * k, 10 * k}};

// Neighbouring curves share one Bezier run: two of them give 1 + 2 * 3 = 7 points. v takes the
// current point as its first control point, y its end point as the second. A segment to the
// current point is dropped, and a path left without runs gives no item. A path begun in a layer
// may be finished behind its end, but one begun outside is ignored. Operators with a wrong number
// of operands do not move the current point: after "10 L" the next line still starts at (0, 0).
INSTANTIATE_TEST_SUITE_P(
    Files, IllustratorPathTest,
    testing::Values(
        PathCase{"StraightPath", InLayer({"100 200 m", "300 200 L", "300 400 L", "s"}), {{Straight(kTriangle)}}},
        PathCase{"OutsideAnyLayer", JoinLines({"100 200 m", "300 200 L", "300 400 L", "s"}), {}},
        PathCase{"SegmentToTheCurrentPoint", InLayer({"100 200 m", "100 200 L", "s"}), {}},
        PathCase{"CurveThenLine",
                 InLayer({"0 0 m", "10 0 20 10 30 10 c", "30 20 L", "S"}),
                 {{Bezier(kCurve), Straight({{30 * k, 10 * k}, {30 * k, 20 * k}})}}},
        PathCase{"LineThenCurves",
                 InLayer({"0 0 m", "0 10 l", "1 2 3 4 5 6 C", "7 8 9 10 11 12 c", "F"}),
                 {{Straight({{0, 0}, {0, 10 * k}}), Bezier({{0, 10 * k},
                                                            {1 * k, 2 * k},
                                                            {3 * k, 4 * k},
                                                            {5 * k, 6 * k},
                                                            {7 * k, 8 * k},
                                                            {9 * k, 10 * k},
                                                            {11 * k, 12 * k}})}}},
        PathCase{"NewPathDropsTheUnpaintedOne", InLayer({"0 0 m", "10 0 20 10 30 10 c", "0 0 m"}), {}},
        PathCase{"CurveFromTheCurrentPoint",
                 InLayer({"0 0 m", "20 10 30 10 v", "f"}),
                 {{Bezier({{0, 0}, {0, 0}, {20 * k, 10 * k}, {30 * k, 10 * k}})}}},
        PathCase{"CurveToItsSecondControlPoint",
                 InLayer({"0 0 m", "10 0 30 10 y", "f"}),
                 {{Bezier({{0, 0}, {10 * k, 0}, {30 * k, 10 * k}, {30 * k, 10 * k}})}}},
        PathCase{"FilledAndStrokedPaths",
                 InLayer({"0 0 m", "10 0 L", "b", "0 0 m", "0 10 L", "B"}),
                 {{Straight({{0, 0}, {10 * k, 0}})}, {Straight({{0, 0}, {0, 10 * k}})}}},
        PathCase{"UnpaintedPath", InLayer({"0 0 m", "10 0 L", "N", "n"}), {}},
        PathCase{"LastLineWithoutBreak",
                 JoinLines({"%AI5_BeginLayer", "100 200 m", "300 200 L", "300 400 L", "s"}),
                 {{Straight(kTriangle)}}},
        PathCase{"PathGoesOnPastTheLayerEnd",
                 JoinLines({"%AI5_BeginLayer", "0 0 m", "10 0 L", "%AI5_EndLayer--", "10 10 L", "S"}),
                 {{Straight({{0, 0}, {10 * k, 0}, {10 * k, 10 * k}})}}},
        PathCase{"OperatorsWithOtherOperandCountsArePassedOver",
                 InLayer({"0 0 m", "10 L", "1 2 3 4 c", "10 0 L", "s"}),
                 {{Straight({{0, 0}, {10 * k, 0}})}}},
        PathCase{"MarkersInAnyCase",
                 JoinLines({"%ai5_beginlayer", "0 0 m", "10 0 L", "s", "%AI5_ENDLAYER--", "0 0 m", "5 5 L", "s"}),
                 {{Straight({{0, 0}, {10 * k, 0}})}}},
        PathCase{"CrLfLinesAndBlanks",
                 "%AI5_BeginLayer\r\n  0  0 m\r\n\r\n10 0\tL \r\ns\r\n",
                 {{Straight({{0, 0}, {10 * k, 0}})}}},
        PathCase{"EmptyFile", "", {}}),
    [](const testing::TestParamInfo<PathCase>& info) { return std::string(info.param.name); });

// --- pictures

// An image operator's 18 operands: the matrix places the picture's top left corner at (tx, ty)
// points, a and d points a pixel.
std::string RasterHeader(int width, int height, int bits, int components, double a = 1, double d = 1, double tx = 0,
                         double ty = 100) {
    std::ostringstream line;
    // With the defaults, a picture of 2 by 1 pixels with 8 bits and 3 components gives "[1 0 0 1 0
    // 100] 0 0 2 1 2 1 8 3 0 0 1 0". The six matrix numbers and the twelve behind them make the 18
    // operands.
    line << '[' << a << " 0 0 " << d << ' ' << tx << ' ' << ty << "] 0 0 " << width << ' ' << height << ' ' << width
         << ' ' << height << ' ' << bits << ' ' << components << " 0 0 1 0";
    return line.str();
}

Lines RasterLines(const std::string& header, const Lines& data) {
    // The count behind BeginData is the same whatever data follows, and the pictures are read all
    // the same: it need not match the real length.
    Lines lines = {"%AI5_BeginRaster", header, "%%BeginData: 100"};
    lines.insert(lines.end(), data.begin(), data.end());
    lines.insert(lines.end(), {"%%EndData", "%AI5_EndRaster"});
    return lines;
}

struct RasterCase {
    const char* name;
    std::string text;
    int width;
    int height;
    // Bits of a whole pixel, which is bits times components from the image operator: 8 and 3 give
    // 24.
    int bits;
    // Rows as a bitmap keeps them, each filled with zero bytes up to a multiple of four: 6 bytes
    // of colour take 8, 3 grey pixels take 4, and ten pixels of one bit take 4.
    std::vector<std::uint8_t> rows;
};

void PrintTo(const RasterCase& c, std::ostream* out) { *out << c.name; }

class IllustratorRasterTest : public IllustratorTest, public testing::WithParamInterface<RasterCase> {};

TEST_P(IllustratorRasterTest, DecodesThePicture) {
    const RasterCase& c = GetParam();
    const ux::DrawingRead read = Read(c.text);
    ASSERT_TRUE(read.Succeeded()) << *read.failure;
    ASSERT_EQ(read.items.size(), 1u);
    const auto* picture = std::get_if<ux::RasterPicture>(&read.items[0]);
    // Must stop the test here, as the checks below go through the pointer.
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->width, c.width);
    EXPECT_EQ(picture->height, c.height);
    EXPECT_EQ(picture->bitsPerPixel, c.bits);
    EXPECT_EQ(picture->rows, c.rows);
}

// Digits run on from one data line to the next, and only lines that start with a percent sign
// supply them: "noise" and the blank line add nothing between AB and CD. In the 3 by 2 picture the
// second line of the file, 04 05 A6, comes first in the rows.
INSTANTIATE_TEST_SUITE_P(
    Files, IllustratorRasterTest,
    testing::Values(
        // A red and a green pixel: blue, green, red each, then two fill bytes.
        RasterCase{"TwentyFourBits",
                   InLayer(RasterLines(RasterHeader(2, 1, 8, 3), {"%FF000000FF00"})),
                   2,
                   1,
                   24,
                   {0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0x00, 0x00}},
        RasterCase{"LowerCaseDigits",
                   InLayer(RasterLines(RasterHeader(2, 1, 8, 3), {"%ff000000ff00"})),
                   2,
                   1,
                   24,
                   {0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0x00, 0x00}},
        // Rows top first in the file, bottom first in the picture.
        RasterCase{"EightBitsOverLines",
                   InLayer(RasterLines(RasterHeader(3, 2, 8, 1), {"%010203", "%0405a6"})),
                   3,
                   2,
                   8,
                   {0x04, 0x05, 0xA6, 0x00, 0x01, 0x02, 0x03, 0x00}},
        RasterCase{
            "OneBit", InLayer(RasterLines(RasterHeader(10, 1, 1, 1), {"%FFC0"})), 10, 1, 1, {0xFF, 0xC0, 0x00, 0x00}},
        RasterCase{"OtherLinesInTheBlockArePassedOver",
                   InLayer(RasterLines(RasterHeader(2, 1, 8, 1), {"noise", "%AB", "", "%CD"})),
                   2,
                   1,
                   8,
                   {0xAB, 0xCD, 0x00, 0x00}}),
    [](const testing::TestParamInfo<RasterCase>& info) { return std::string(info.param.name); });

TEST_F(IllustratorTest, PicturePlacedByItsMatrix) {
    // The two scales differ, so mixing them up would show. Two pixels of 0.5 points are 1 point or
    // 0.353 mm wide; one row of 2 points is 0.706 mm high and reaches down from 50.8 to 50.094 mm.
    const ux::DrawingRead read =
        Read(InLayer(RasterLines(RasterHeader(2, 1, 8, 3, 0.5, 2, 72, 144), {"%FF000000FF00"})));
    ASSERT_TRUE(read.Succeeded()) << *read.failure;
    ASSERT_EQ(read.items.size(), 1u);
    const auto& box = std::get<ux::RasterPicture>(read.items[0]).box;
    EXPECT_NEAR(box.xMin, 25.4, 1e-9);
    EXPECT_NEAR(box.xMax, 25.4 + 2 * 0.5 * k, 1e-9);
    EXPECT_NEAR(box.yMax, 50.8, 1e-9);
    EXPECT_NEAR(box.yMin, 50.8 - 1 * 2 * k, 1e-9);
}

TEST_F(IllustratorTest, PicturesAndPathsKeepTheFileOrder) {
    Lines body = {"0 0 m", "10 0 L", "s"};
    // One grey pixel between two paths. Readers that gathered outlines and pictures separately
    // would give another order.
    const Lines raster = RasterLines(RasterHeader(1, 1, 8, 1), {"%7F"});
    body.insert(body.end(), raster.begin(), raster.end());
    body.insert(body.end(), {"0 0 m", "0 10 L", "s"});
    const ux::DrawingRead read = Read(InLayer(body));
    ASSERT_TRUE(read.Succeeded()) << *read.failure;
    ASSERT_EQ(read.items.size(), 3u);
    EXPECT_TRUE(std::holds_alternative<ux::Outline>(read.items[0]));
    EXPECT_TRUE(std::holds_alternative<ux::RasterPicture>(read.items[1]));
    EXPECT_TRUE(std::holds_alternative<ux::Outline>(read.items[2]));
}

TEST_F(IllustratorTest, PicturesThatAreNotReadAreSkippedWithoutFailing) {
    // The first has four components of 8 bits, a depth that is not taken. The last opens a raster
    // block but lacks the image operator, so the size of its data is unknown.
    const Lines cases[] = {
        RasterLines(RasterHeader(1, 1, 8, 4), {"%00112233"}),  // 32-bit CMYK
        {"%%BeginData: 10", "%7F", "%%EndData"},               // no image operator before it
        {"%AI5_BeginRaster", "%%BeginData: 10", "%7F", "%%EndData", "%AI5_EndRaster"},
    };
    for (const Lines& lines : cases) {
        const ux::DrawingRead read = Read(InLayer(lines));
        // Leaving out a picture is no failure of the file: the read succeeds, merely without an
        // item.
        ASSERT_TRUE(read.Succeeded()) << *read.failure;
        EXPECT_TRUE(read.items.empty()) << JoinLines(lines);
    }
}

// --- files that cannot be read

struct FailureCase {
    const char* name;
    std::string text;
    // A part of the expected message, enough to tell one kind of failure from another.
    std::string reason;
};

void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

class IllustratorFailureTest : public IllustratorTest, public testing::WithParamInterface<FailureCase> {};

TEST_P(IllustratorFailureTest, FailsWithAReason) {
    const ux::DrawingRead read = Read(GetParam().text);
    // Stops here when the read succeeded, since there is then no reason to look into.
    ASSERT_FALSE(read.Succeeded());
    EXPECT_NE(read.failure->find(GetParam().reason), std::string::npos) << *read.failure;
}

using namespace std::string_literals;

// Operands that are no numbers fail, unlike a wrong number of operands, which is passed over. A
// width of 0 is reported with the same words as a bad number. The 2 by 2 picture needs 12 bytes
// and gets 6; FF0 holds one and a half bytes where two are needed; FFGG has the right length, so
// it is the digits that fail. The s suffix on the binary text keeps its zero bytes, at which a
// plain literal would end and leave a harmless header.
INSTANTIATE_TEST_SUITE_P(
    Files, IllustratorFailureTest,
    testing::Values(
        FailureCase{"OperandThatIsNoNumber", InLayer({"0 0 m", "1x 0 L", "s"}), "not numbers"},
        FailureCase{"StartThatIsNoNumber", InLayer({"a b m", "1 0 L", "s"}), "not numbers"},
        FailureCase{"CurveOperandThatIsNoNumber", InLayer({"0 0 m", "1 2 3 4 5 six c", "s"}), "not numbers"},
        FailureCase{"ImageOperatorThatIsNoNumber",
                    InLayer({"%AI5_BeginRaster", "[1 0 0 1 0 0] 0 0 2 1 two 1 8 3 0 0 1 0"}), "not numbers"},
        FailureCase{"EmptyPicture", InLayer({"%AI5_BeginRaster", RasterHeader(0, 1, 8, 3)}), "not numbers"},
        FailureCase{"PictureDataCutShort", InLayer(RasterLines(RasterHeader(2, 2, 8, 3), {"%FF000000FF00"})),
                    "shorter"},
        FailureCase{"PictureDataCutInTheMiddleOfAByte", InLayer(RasterLines(RasterHeader(2, 1, 8, 1), {"%FF0"})),
                    "shorter"},
        FailureCase{"PictureDataOfOtherCharacters", InLayer(RasterLines(RasterHeader(2, 1, 8, 1), {"%FFGG"})),
                    "hexadecimal"},
        FailureCase{"BinaryBytes", "%!PS-Adobe-3.0\n\0\0\x01\x02"s, "binary"},
        FailureCase{"PdfForm", "%PDF-1.5\n%\xE2\xE3\xCF\xD3\n", "PDF form"}),
    [](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

TEST_F(IllustratorTest, AFileThatCannotBeReadFails) {
    // Calls the reader directly, because the fixture's Read would create the file first.
    const ux::DrawingRead read = ux::ReadAiFile(folder_ / "missing.ai");
    ASSERT_FALSE(read.Succeeded());
    EXPECT_NE(read.failure->find("cannot be opened or read"), std::string::npos);
}

}  // namespace
