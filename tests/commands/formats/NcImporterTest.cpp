// The NC readers through the factory: reader A's curves (runs, arcs by R and by I and J, modes,
// comments) and reader B's G-code paths (entities per feed, rapid and arc, speeds, tool colours,
// heights, flags), with a program whose end points and centres were worked out by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "commands/base/library/GCodeInterface.h"
#include "commands/base/library/LibrarySettings.h"
#include "commands/formats/nc/NcImporterA.h"
#include "commands/formats/nc/NcImporterB.h"
#include "commands/machining/UxDbGCode.h"
#include "platform/com/Runtime.h"
#include "platform/ge/CircArc2d.h"
#include "platform/ge/CircArc3d.h"
#include "platform/ge/Polyline3d.h"
#include "tests/commands/formats/ReaderTestSupport.h"

namespace {

using formats_test::ReaderFixture;
using formats_test::XY;
using kestrix::LibrarySettings;

constexpr double kNcNear = 1e-4;

// What a curve of either reader is, in words a failing check can show: "line x,y z ..." for a
// polyline, "arc c=x,y r=R from x,y mid x,y to x,y" for an arc (2-D arcs run counter-clockwise).
std::string NcNumber(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", std::fabs(v) < 5e-5 ? 0.0 : v);
    return text;
}
std::string NcPointText(double x, double y) { return NcNumber(x) + "," + NcNumber(y); }

// Either kind of arc, by its centre, radius, ends and middle.
template <class Arc>
std::string NcArcText(const Arc& arc) {
    const auto s = arc.startPoint(), m = arc.evalPoint((arc.startAng() + arc.endAng()) / 2), e = arc.endPoint();
    return "arc c=" + NcPointText(arc.center().x, arc.center().y) + " r=" + NcNumber(arc.radius()) + " from " +
           NcPointText(s.x, s.y) + " mid " + NcPointText(m.x, m.y) + " to " + NcPointText(e.x, e.y);
}

std::string NcCurveText(const ge::Curve2d& curve) {
    if (curve.type() == ge::EntityId::kCircArc2d) return NcArcText(static_cast<const ge::CircArc2d&>(curve));
    std::string text = "line";
    for (const auto& p : static_cast<const ge::Polyline2d&>(curve).points()) text += " " + NcPointText(p.x, p.y);
    return text;
}

std::string NcCurveText(const ge::Curve3d& curve, VARIANT_BOOL clockwise) {
    std::string text;
    if (curve.type() == ge::EntityId::kCircArc3d) {
        const auto& arc = static_cast<const ge::CircArc3d&>(curve);
        text = NcArcText(arc) + " z " + NcNumber(arc.center().z);
    } else {
        text = "line";
        for (const auto& p : static_cast<const ge::Polyline3d&>(curve).points())
            text += " " + NcPointText(p.x, p.y) + " " + NcNumber(p.z);
    }
    return clockwise ? text + " cw" : text;
}

class NcReader : public ReaderFixture {
protected:
    void SetUp() override {
        ReaderFixture::SetUp();
        com::RegisterProcessClass(CLSID_UxDbGCode, "Kestrix.UxDbGCode.1", &com::CreateObject<kestrix::UxDbGCode>);
        ncType_ = LibrarySettings().ReadProfileString("IMPORTFILE", "NCTYPE", "0");
        LibrarySettings().WriteProfileString(kestrix::kNcSettingsSection, "CoordinateType", "90");
    }
    void TearDown() override {
        LibrarySettings().WriteProfileString("IMPORTFILE", "NCTYPE", ncType_);
        ReaderFixture::TearDown();
        com::RevokeClass(CLSID_UxDbGCode);
    }

    // Imports the program with the reader of the NC type.
    bool ImportNc(const std::string& program, const char* ncType) {
        LibrarySettings().WriteProfileString("IMPORTFILE", "NCTYPE", ncType);
        kestrix::FreeGeoEntityList(items);
        return Import(Write("program.nc", program));
    }

    // Reader A's items, one text each.
    std::vector<std::string> Curves() const {
        std::vector<std::string> texts;
        for (const auto& item : items)
            texts.push_back(NcCurveText(*static_cast<const kestrix::GeoCurveEntity&>(*item).geoCurve));
        return texts;
    }

    struct Path {
        std::vector<std::string> curves;
        double speed = 0;
        int32_t key = 0;
    };
    // Reader B's items.
    std::vector<Path> Paths() const {
        std::vector<Path> paths;
        for (const auto& item : items) {
            auto gcode = static_cast<const kestrix::GeoObjectEntity&>(*item).dbEntity.As<IUxDbGCode>();
            Path path;
            gcode->get_Speed(&path.speed);
            path.key = item->colourKey;
            LONG count = 0;
            gcode->GetCount(&count);
            for (LONG k = 0; k < count; ++k) {
                const ge::Curve3d* curve = nullptr;
                VARIANT_BOOL clockwise = VARIANT_FALSE, found = VARIANT_FALSE;
                gcode->GetCurve(k, &curve, &clockwise, &found);
                path.curves.push_back(NcCurveText(*curve, clockwise));
            }
            paths.push_back(path);
        }
        return paths;
    }
    std::vector<std::string> PathCurves() const {
        std::vector<std::string> texts;
        for (const auto& path : Paths()) texts.insert(texts.end(), path.curves.begin(), path.curves.end());
        return texts;
    }

    std::string ncType_;
};

TEST_F(NcReader, ReaderAMakesRunsAndArcs) {
    const struct {
        const char* what;
        const char* program;
        std::vector<std::string> curves;
    } cases[] = {
        {"a run of feeds",
         "N10 G0 X0 Y0\nN20 G1 X10\nN30 Y10\nN40 G0 X20\n",
         {"line 0.0000,0.0000 10.0000,0.0000 10.0000,10.0000"}},
        {"an arc by R",
         "N10 G1 X10 Y0\nN20 G2 X20 Y0 R5\n",
         {"line 0.0000,0.0000 10.0000,0.0000",
          "arc c=15.0000,0.0000 r=5.0000 from 20.0000,0.0000 mid 15.0000,5.0000 to 10.0000,0.0000"}},
        {"R under half the chord",
         "N10 G1 X10 Y0\nN20 G2 X20 Y0 R1\n",
         {"line 0.0000,0.0000 10.0000,0.0000",
          "arc c=15.0000,0.0000 r=5.0000 from 20.0000,0.0000 mid 15.0000,5.0000 to 10.0000,0.0000"}},
        {"a negative R is the longer arc",
         "N10 G0 X0 Y0\nN20 G2 X2 Y0 R-1.414213562\n",
         {"arc c=1.0000,1.0000 r=1.4142 from 2.0000,0.0000 mid 1.0000,2.4142 to 0.0000,0.0000"}},
        {"a counter-clockwise arc by I and J",
         "N10 G0 X10 Y0\nN20 G3 X0 Y10 I-10 J0\n",
         {"arc c=0.0000,0.0000 r=10.0000 from 10.0000,0.0000 mid 7.0711,7.0711 to 0.0000,10.0000"}},
        {"incremental", "N10 G91 G1 X10\nN20 X10\n", {"line 0.0000,0.0000 10.0000,0.0000 20.0000,0.0000"}},
        {"nothing after M30", "N10 G1 X10\nN20 M30 G1 X5\nN30 X20 Y20\n", {"line 0.0000,0.0000 10.0000,0.0000"}},
        {"a Z-only block draws nothing", "N10 G1 Z5\nN20 G0 Z1\n", {}},
        {"lone rapid points are dropped", "N10 G0 X1 Y1\nN20 G0 X5 Y5\nN30 G0 X6 Y6\n", {}},
        // A plunge by G1 draws nothing, but the cut after it still starts where the tool is.
        {"a cut after a plunge",
         "N10 G1 X1 Y0 F100\nN20 G0 X5\nN30 G1 Z-1\nN40 X10\n",
         {"line 0.0000,0.0000 1.0000,0.0000", "line 5.0000,0.0000 10.0000,0.0000"}},
        {"a full circle by I and J",
         "N10 G0 X10 Y0\nN20 G2 X10 Y0 I5 J0\n",
         {"arc c=15.0000,0.0000 r=5.0000 from 20.0000,0.0000 mid 10.0000,0.0000 to 20.0000,0.0000"}},
        {"a full circle by R is nothing", "N10 G0 X10 Y0\nN20 G2 X10 Y0 R5\n", {}},
        // A comment's words would move to Y0 and draw a path the program does not cut.
        {"comments are not words",
         "N10 G0 X5 Y5 (START)\nN20 G1 X10 (Y AXIS)\nN30 Y8 ; X AXIS\n",
         {"line 5.0000,5.0000 10.0000,5.0000 10.0000,8.0000"}},
        {"unnumbered lines are passed over",
         "%\nN10 G0 X1 Y1\nG1 X9\nn20 g1 x2 y1\n",
         {"line 1.0000,1.0000 2.0000,1.0000"}},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(ImportNc(c.program, "0")) << c.what;
        EXPECT_EQ(Curves(), c.curves) << c.what;
        for (const auto& item : items) EXPECT_EQ(item->colourKey, 0) << c.what;
    }
    EXPECT_TRUE(Messages().empty());
}

TEST_F(NcReader, ReaderAKeepsItsModesAndSummarises) {
    // CoordinateType sets the first read's coordinates; the modes stay for the handler's next read.
    LibrarySettings().WriteProfileString(kestrix::kNcSettingsSection, "CoordinateType", "91");
    kestrix::NcImporterA reader;
    reader.LoadSettings();
    reader.SetFileName(Write("first.nc", "N10 G1 X10\nN20 X10\n"));
    ASSERT_EQ(reader.ReadItems(7, items), 1);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(Curves(), std::vector<std::string>{"line 0.0000,0.0000 10.0000,0.0000 20.0000,0.0000"});
    EXPECT_EQ(items[0]->colourKey, 7);
    kestrix::FreeGeoEntityList(items);
    reader.SetFileName(Write("second.nc", "N10 X3\n"));
    ASSERT_EQ(reader.ReadItems(0, items), 1);
    EXPECT_EQ(Curves(), std::vector<std::string>{"line 0.0000,0.0000 3.0000,0.0000"});

    kestrix::ImportData info;
    reader.SetFileName(Write("two.nc", "N10 G90 G1 X10 Y0\nN20 G3 X0 Y10 I-10 J0\n"));
    ASSERT_EQ(reader.ReadInfo(&info), 1);
    EXPECT_EQ(info.colours, std::vector<int32_t>{0});
    EXPECT_EQ(info.itemCount, 1);
    EXPECT_EQ(info.fileLength, 1);
    EXPECT_NEAR(info.xmax, 10.0, 1e-9);
    EXPECT_NEAR(info.ymax, 10.0, 1e-9);
    EXPECT_NEAR(info.xmin, 0.0, 1e-9);
}

TEST_F(NcReader, AFileWithoutBlocksIsRefusedOnce) {
    for (const char* type : {"0", "1"}) {
        ui::ModalScript::Instance().Start();
        EXPECT_FALSE(ImportNc("G0 X0 Y0\nG1 X10 Y10\n", type)) << type;
        EXPECT_TRUE(items.empty());
        EXPECT_EQ(summary.itemCount, -1);
        EXPECT_EQ(
            Messages(),
            std::vector<std::string>{"Can't import the NC file: it holds no numbered block (a line starting with N)"})
            << type;
    }
}

// Numbers beyond 1e9 refuse their block, counted in one message; long and crowded lines read.
TEST_F(NcReader, DamagedBlocksAreCountedOnce) {
    std::string crowded = "N40";
    for (int k = 0; k < 100000; ++k) crowded += " G1";
    const std::string program = "N10 G0 X0 Y0\nN20 G1 X" + std::string(400, '9') + " F100\nN30 X-2000000000\n" +
                                crowded + " X5 (" + std::string(1 << 20, 'X') + "\nN50 Y1 F" + std::string(30, '7') +
                                "\n";
    // Reader A uses no feed, so the last block's F beyond the limit keeps its move there.
    const struct {
        const char* type;
        std::vector<std::string> curves;
        const char* count;
    } cases[] = {{"0", {"line 0.0000,0.0000 5.0000,0.0000 5.0000,1.0000"}, "2"},
                 {"1", {"line 0.0000,0.0000 0.0000 5.0000,0.0000 0.0000"}, "3"}};
    for (const auto& c : cases) {
        ui::ModalScript::Instance().Start();
        ASSERT_TRUE(ImportNc(program, c.type)) << c.type;
        EXPECT_EQ(c.type[0] == '0' ? Curves() : PathCurves(), c.curves) << c.type;
        EXPECT_EQ(Messages(), std::vector<std::string>{"Can't import NC blocks with a number missing, malformed or "
                                                       "beyond 1,000,000,000, count: " +
                                                       std::string(c.count)})
            << c.type;
    }
}

// A word of X, Y, Z, I, J, K or R whose letter has no number after it refuses its block, and is
// counted with the numbers beyond the limit: "XNAN" splits into the words X, N, A and N, and read
// as 0 the X would send the tool to the origin, the R or I of an arc would make a half or a
// three-quarter circle the program never asked for. So does such a G word: passed over, it left
// the block to move in the mode before it, a rapid to 5,5 where a cut was meant. Either reader
// draws what it draws without the block.
TEST_F(NcReader, WordsWithoutANumberRefuseTheirBlock) {
    const char* const refused[] = {
        "N20 G1 XNaN YNaN\n",    "N20 G2 X10 Y10 RNaN\n",  "N20 G2 X0 Y0 INaN J0\n", "N20 G1 Xinf Y-inf\n",
        "N20 G3 X10 Y10 Rinf\n", "N20 G2 X0 Y0 Iinf J0\n", "N20 G1 X- Y5\n",         "N20 G1 X1.2.3 Y5\n",
        "N20 G1 X+5 Y5\n",       "N20 G 1 X5 Y5\n",        "N20 G X5 Y5\n",          "N20 GA X5 Y5\n",
        "N20 G1.0.0 X5 Y5\n",
    };
    const std::string before = "N10 G0 X10 Y0\n", after = "N30 G1 X20 Y0\n";
    for (const char* type : {"0", "1"}) {
        const auto drawn = [&](const std::string& program) {
            EXPECT_TRUE(ImportNc(program, type)) << program;
            return type[0] == '0' ? Curves() : PathCurves();
        };
        ui::ModalScript::Instance().Start();
        const auto without = drawn(before + after);
        if (type[0] == '0') {
            EXPECT_EQ(without, std::vector<std::string>{"line 10.0000,0.0000 20.0000,0.0000"});
        }
        for (const char* block : refused) {
            ui::ModalScript::Instance().Start();
            EXPECT_EQ(drawn(before + block + after), without) << type << ": " << block;
            EXPECT_EQ(Messages(), std::vector<std::string>{"Can't import NC blocks with a number missing, malformed or "
                                                           "beyond 1,000,000,000, count: 1"})
                << type << ": " << block;
        }
        // Numbers as programs write them still read.
        ui::ModalScript::Instance().Start();
        const auto read = drawn("N10 G0 X10 Y0\nN20 G1 X-.5 Y5. F100\nN30 X20 Y0\n");
        if (type[0] == '0') {
            EXPECT_EQ(read, std::vector<std::string>{"line 10.0000,0.0000 -0.5000,5.0000 20.0000,0.0000"});
        }
        EXPECT_TRUE(Messages().empty()) << type;
    }
}

// An F word without a readable number ("F 100" of a post that writes a blank) costs reader A, which
// uses no feed, nothing: the square stays a square, not a diagonal, and nothing is said. Reader B
// cuts at the feed, so there the block moves nothing and is counted, as for any other word.
TEST_F(NcReader, AnUnreadableFeedKeepsTheMoveOfReaderA) {
    const char* const feeds[] = {"F 100", "FNaN", "F", "F-", "F1.2.3", "F99999999999", "G20 F100000000"};
    const auto square = [](const std::string& block20) {
        return "N10 G0 X0 Y0\nN20 " + block20 + "\nN30 X10 Y10\nN40 X0 Y10\nN50 X0 Y0\n";
    };
    for (const char* feed : feeds) {
        const bool inches = feed[0] == 'G';
        const double unit = inches ? 25.4 : 1.0;
        const auto corner = [&](double x, double y) { return " " + NcPointText(x * unit, y * unit); };
        const std::string block = std::string("G1 X10 Y0 ") + feed;
        ui::ModalScript::Instance().Start();
        ASSERT_TRUE(ImportNc(square(block), "0")) << feed;
        EXPECT_EQ(Curves(), std::vector<std::string>{"line" + corner(0, 0) + corner(10, 0) + corner(10, 10) +
                                                     corner(0, 10) + corner(0, 0)})
            << feed;
        EXPECT_TRUE(Messages().empty()) << feed;

        // Reader B draws what the program draws with the block's modal words and without its move.
        ui::ModalScript::Instance().Start();
        ASSERT_TRUE(ImportNc(square(inches ? "G1 G20" : "G1"), "1")) << feed;
        const auto withoutTheMove = PathCurves();
        ui::ModalScript::Instance().Start();
        ASSERT_TRUE(ImportNc(square(block), "1")) << feed;
        EXPECT_EQ(PathCurves(), withoutTheMove) << feed;
        EXPECT_EQ(Messages(), std::vector<std::string>{"Can't import NC blocks with a number missing, malformed or "
                                                       "beyond 1,000,000,000, count: 1"})
            << feed;
    }
}

TEST_F(NcReader, ReaderBMakesOnePathPerFeedRapidAndArc) {
    const struct {
        const char* what;
        const char* program;
        std::vector<std::string> curves;
        std::vector<double> speeds;
    } cases[] = {
        {"the four-block program",
         "N10 G0 X0 Y0 Z5\nN20 G1 X10 F100\nN30 Y10\nN40 G0 X20\n",
         {"line 0.0000,0.0000 5.0000 10.0000,0.0000 5.0000 10.0000,10.0000 5.0000", "line 20.0000,10.0000 5.0000"},
         {100, 0}},
        {"a feed change",
         "N10 G0 X0 Y0\nN20 G1 X10 F100\nN30 X20 F200\n",
         {"line 0.0000,0.0000 0.0000 10.0000,0.0000 0.0000", "line 10.0000,0.0000 0.0000 20.0000,0.0000 0.0000"},
         {100, 200}},
        {"a rapid down keeps the rapid path",
         "N10 G0 X1 Y1\nN20 G0 X2 Y2\nN30 G0 Z-1\nN40 G1 X3 F10\n",
         {"line 2.0000,2.0000 0.0000 2.0000,2.0000 -1.0000", "line 2.0000,2.0000 -1.0000 3.0000,2.0000 -1.0000"},
         {0, 10}},
        {"each arc its own path with its flag",
         "N10 G0 X10 Y0 Z2\nN20 G2 X20 Y0 R5 F30\nN30 G3 X30 Y0 R5\n",
         {"arc c=15.0000,0.0000 r=5.0000 from 20.0000,0.0000 mid 15.0000,5.0000 to 10.0000,0.0000 z 2.0000 cw",
          "arc c=25.0000,0.0000 r=5.0000 from 20.0000,0.0000 mid 25.0000,-5.0000 to 30.0000,0.0000 z 2.0000"},
         {30, 30}},
        // The middle of an arc across 0 degrees lies at 0 degrees, not on the far side.
        {"an arc from 350 to 10 degrees",
         "N10 G0 X9.84807753 Y-1.73648178\nN20 G3 X9.84807753 Y1.73648178 I-9.84807753 J1.73648178 F5\n",
         {"arc c=0.0000,0.0000 r=10.0000 from 9.8481,-1.7365 mid 10.0000,0.0000 to 9.8481,1.7365 z 0.0000"},
         {5}},
        {"a negative R is the longer arc",
         "N10 G0 X0 Y0\nN20 G2 X2 Y0 R-1.414213562 F1\n",
         {"arc c=1.0000,1.0000 r=1.4142 from 2.0000,0.0000 mid 1.0000,2.4142 to 0.0000,0.0000 z 0.0000 cw"},
         {1}},
        {"a flat arc is its chord",
         "N10 G0 X0 Y0\nN20 G2 X0.1 Y0 R5000 F7\n",
         {"line 0.0000,0.0000 0.0000 0.1000,0.0000 0.0000"},
         {7}},
        {"a full circle by I and J",
         "N10 G0 X10 Y0\nN20 G3 X10 Y0 I5 J0 F3\n",
         {"arc c=15.0000,0.0000 r=5.0000 from 10.0000,0.0000 mid 20.0000,0.0000 to 10.0000,0.0000 z 0.0000"},
         {3}},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(ImportNc(c.program, "1")) << c.what;
        const auto paths = Paths();
        std::vector<std::string> curves;
        std::vector<double> speeds;
        for (const auto& path : paths) {
            curves.insert(curves.end(), path.curves.begin(), path.curves.end());
            speeds.push_back(path.speed);
            EXPECT_EQ(path.curves.size(), 1u) << c.what;
        }
        EXPECT_EQ(curves, c.curves) << c.what;
        EXPECT_EQ(speeds, c.speeds) << c.what;
    }
}

TEST_F(NcReader, ReaderBColoursPathsByTool) {
    const struct {
        const char* tool;
        int32_t key;
    } tools[] = {{"T7", 0x808080}, {"T8", 0xC0C0C0},   {"T1", 0x000000},
                 {"", 0x00FFFF},   {"T300", 0x00FFFF}, {"T-2", 0x00FFFF}};
    for (const auto& t : tools) {
        ASSERT_TRUE(ImportNc(std::string("N10 G0 X0 Y0\nN20 ") + t.tool + " G1 X10 F100\nN30 G0 X20\n", "1")) << t.tool;
        ASSERT_FALSE(items.empty());
        EXPECT_EQ(items[0]->colourKey, t.key) << t.tool;
    }
    const struct {
        int32_t tool, colour;
    } entries[] = {{0, 0x00FFFF},  {6, 0xFFFFFF},   {9, 0x7F7FFF},   {10, 0x0000CC},  {31, 0x6699FE}, {18, 0x003FFF},
                   {75, 0x3F7D5F}, {247, 0x2F274C}, {248, 0x333333}, {253, 0xEAEAEA}, {254, 0x00FFFF}};
    for (const auto& e : entries) EXPECT_EQ(kestrix::NcToolColour(e.tool), e.colour) << e.tool;
}

TEST_F(NcReader, ReaderBStoresNoUnknownHeight) {
    ASSERT_TRUE(ImportNc("N10 G0 X0 Y0\nN20 G1 X10 F100\nN30 G2 X20 Y0 R5\nN40 G0 X30\nN50 G1 Y3\n", "1"));
    const auto curves = PathCurves();
    ASSERT_EQ(curves.size(), 4u);
    for (const auto& curve : curves) EXPECT_EQ(curve.find("-9999999"), std::string::npos) << curve;
    EXPECT_EQ(curves[0], "line 0.0000,0.0000 0.0000 10.0000,0.0000 0.0000");
}

TEST_F(NcReader, ReaderBReadsItsSettingsAndSummarises) {
    // The key is written "DisperseTolerance " and kept without its blank.
    LibrarySettings().WriteProfileString(kestrix::kGCodeSettingsSection, "DisperseTolerance", "0.125");
    LibrarySettings().WriteProfileString(kestrix::kGCodeSettingsSection, "MinPointNum", "9");
    kestrix::NcImporterB reader;
    reader.LoadSettings();
    EXPECT_EQ(reader.disperseTolerance, 0.125);
    EXPECT_EQ(reader.minPointNumber, 9);

    ASSERT_TRUE(ImportNc("N10 T7 G0 X0 Y0\nN20 G1 X10 Y5 F100\nN30 G0 X20\n", "1"));
    EXPECT_EQ(summary.colours, (std::vector<int32_t>{0, 0x808080}));
    EXPECT_EQ(summary.itemCount, 2);
    EXPECT_NEAR(summary.xmax, 20.0, 1e-9);
    EXPECT_NEAR(summary.ymax, 5.0, 1e-9);
}

// Cancel in the processing window ends the read with the paths finished so far.
TEST_F(NcReader, CancelEndsTheReadWithThePathsSoFar) {
    const formats_test::ProcessingCanceller canceller;
    std::string program;
    for (int k = 0; k < 20000; ++k)
        program += "N" + std::to_string(k) + " G1 X" + std::to_string(k) + " F" + std::to_string(k % 2 + 1) + "\n";
    EXPECT_FALSE(ImportNc(program, "1"));
    EXPECT_FALSE(items.empty());
    EXPECT_LT(items.size(), 19999u);
}

// A program in millimetres with comments, R and I/J arcs, its end points and centres worked out
// by hand; both readers must agree with them within 1e-4.
constexpr const char* kNcHandWorkedProgram =
    "%\n"
    "(hand-worked program, mm)\n"
    "N5 G21 G90 G17 (metric, absolute)\n"
    "N10 G0 X0 Y0 Z2 ; above the start\n"
    "N20 G1 Z-1 F300\n"
    "N30 X30 (along X)\n"
    "N40 G3 X40 Y10 R10 ; quarter turn up\n"
    "N50 G1 Y30\n"
    "N60 G2 X50 Y40 I10 J0 (quarter turn clockwise about 50,30)\n"
    "N70 G3 X30 Y40 I-10 J0 ; half turn about 40,40\n"
    "N80 G1 X0 Y40\n"
    "N90 G2 X0 Y0 R-20 (half turn clockwise about 0,20)\n"
    "N100 G0 Z5\n"
    "N110 M30\n";

TEST_F(NcReader, BothReadersAgreeWithAHandWorkedProgram) {
    const std::vector<std::string> curvesA = {
        "line 0.0000,0.0000 30.0000,0.0000",
        "arc c=30.0000,10.0000 r=10.0000 from 30.0000,0.0000 mid 37.0711,2.9289 to 40.0000,10.0000",
        "line 40.0000,10.0000 40.0000,30.0000",
        "arc c=50.0000,30.0000 r=10.0000 from 50.0000,40.0000 mid 42.9289,37.0711 to 40.0000,30.0000",
        "arc c=40.0000,40.0000 r=10.0000 from 50.0000,40.0000 mid 40.0000,50.0000 to 30.0000,40.0000",
        "line 30.0000,40.0000 0.0000,40.0000",
        "arc c=0.0000,20.0000 r=20.0000 from 0.0000,0.0000 mid 20.0000,20.0000 to 0.0000,40.0000",
    };
    ASSERT_TRUE(ImportNc(kNcHandWorkedProgram, "0"));
    EXPECT_EQ(Curves(), curvesA);

    const std::vector<std::string> curvesB = {
        "line 0.0000,0.0000 2.0000 0.0000,0.0000 -1.0000 30.0000,0.0000 -1.0000",
        "arc c=30.0000,10.0000 r=10.0000 from 30.0000,0.0000 mid 37.0711,2.9289 to 40.0000,10.0000 z -1.0000",
        "line 40.0000,10.0000 -1.0000 40.0000,30.0000 -1.0000",
        "arc c=50.0000,30.0000 r=10.0000 from 50.0000,40.0000 mid 42.9289,37.0711 to 40.0000,30.0000 z -1.0000 cw",
        "arc c=40.0000,40.0000 r=10.0000 from 50.0000,40.0000 mid 40.0000,50.0000 to 30.0000,40.0000 z -1.0000",
        "line 30.0000,40.0000 -1.0000 0.0000,40.0000 -1.0000",
        "arc c=0.0000,20.0000 r=20.0000 from 0.0000,0.0000 mid 20.0000,20.0000 to 0.0000,40.0000 z -1.0000 cw",
        "line 0.0000,0.0000 -1.0000 0.0000,0.0000 5.0000",
    };
    ASSERT_TRUE(ImportNc(kNcHandWorkedProgram, "1"));
    EXPECT_EQ(PathCurves(), curvesB);
}

// The program with every length and feed in inches and G20 in the place of G21.
std::string NcInInches(std::string_view program) {
    std::string inches;
    for (size_t at = 0; at < program.size();) {
        const char c = program[at++];
        inches += c;
        const bool measure = std::string_view("XYZIJKRF").find(c) != std::string_view::npos;
        const size_t end = program.find_first_not_of("0123456789-.", at);
        if (!measure || end == at) continue;
        char number[40];
        std::snprintf(number, sizeof number, "%.12f", std::stod(std::string(program.substr(at, end - at))) / 25.4);
        inches += number;
        at = end;
    }
    for (size_t g = inches.find("G21"); g != std::string::npos; g = inches.find("G21", g)) inches.replace(g, 3, "G20");
    return inches;
}

// G20 makes the numbers that follow inches: the hand-worked program in inches gives both readers
// the curves and feeds of the same program in millimetres.
TEST_F(NcReader, InchProgramsMatchTheirMillimetreTwins) {
    const std::string inches = NcInInches(kNcHandWorkedProgram);
    ASSERT_NE(inches.find("N5 G20"), std::string::npos) << inches;
    ASSERT_NE(inches.find("X1.181102362205"), std::string::npos) << inches;  // X30
    ASSERT_TRUE(ImportNc(kNcHandWorkedProgram, "0"));
    const auto millimetresA = Curves();
    ASSERT_TRUE(ImportNc(inches, "0"));
    EXPECT_EQ(Curves(), millimetresA);

    ASSERT_TRUE(ImportNc(kNcHandWorkedProgram, "1"));
    const auto millimetresB = Paths();
    ASSERT_TRUE(ImportNc(inches, "1"));
    const auto inchesB = Paths();
    ASSERT_EQ(inchesB.size(), millimetresB.size());
    for (size_t k = 0; k < inchesB.size(); ++k) {
        EXPECT_EQ(inchesB[k].curves, millimetresB[k].curves) << k;
        EXPECT_NEAR(inchesB[k].speed, millimetresB[k].speed, 1e-9) << k;
    }
}

// G20 and G21 hold from their own block on, whatever the order of its words; every read starts in
// millimetres.
TEST_F(NcReader, UnitWordsHoldFromTheirBlockOn) {
    const struct {
        const char* what;
        const char* program;
        std::vector<std::string> curves;
    } cases[] = {
        {"inches, then millimetres",
         "N10 G20 G1 X1\nN20 G21 X30\nN30 G20 Y1\n",
         {"line 0.0000,0.0000 25.4000,0.0000 30.0000,0.0000 30.0000,25.4000"}},
        {"G20 after the words of its block", "N10 G1 X1 Y2 G20\n", {"line 0.0000,0.0000 25.4000,50.8000"}},
        {"an arc by R in inches",
         "N10 G20 G0 X1 Y0\nN20 G3 X-1 Y0 R1\n",
         {"arc c=0.0000,0.0000 r=25.4000 from 25.4000,0.0000 mid 0.0000,25.4000 to -25.4000,0.0000"}},
        {"an arc by I and J in inches",
         "N10 G20 G0 X1 Y0\nN20 G3 X0 Y1 I-1 J0\n",
         {"arc c=0.0000,0.0000 r=25.4000 from 25.4000,0.0000 mid 17.9605,17.9605 to 0.0000,25.4000"}},
        {"the next read starts in millimetres", "N10 G1 X1\n", {"line 0.0000,0.0000 1.0000,0.0000"}},
    };
    kestrix::NcImporterA reader;
    reader.LoadSettings();
    for (const auto& c : cases) {
        kestrix::FreeGeoEntityList(items);
        reader.SetFileName(Write("units.nc", c.program));
        ASSERT_EQ(reader.ReadItems(0, items), 1) << c.what;
        EXPECT_EQ(Curves(), c.curves) << c.what;
    }
    // A length within the limit in inches but beyond it in millimetres refuses its block.
    ui::ModalScript::Instance().Start();
    ASSERT_TRUE(ImportNc("N10 G20 G1 X1\nN20 X100000000\nN30 Y1\n", "0"));
    EXPECT_EQ(Curves(), std::vector<std::string>{"line 0.0000,0.0000 25.4000,0.0000 25.4000,25.4000"});
    EXPECT_EQ(Messages(),
              std::vector<std::string>{
                  "Can't import NC blocks with a number missing, malformed or beyond 1,000,000,000, count: 1"});
}

// rs274 (LinuxCNC's stand-alone interpreter) as a second opinion on the same program's arcs,
// when it is installed: each of its ARC_FEED centres, and the distance of its end point from the
// centre, is that of reader A's arc in turn.
TEST_F(NcReader, Rs274AgreesWhenInstalled) {
    if (std::system("command -v rs274 >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "rs274 (linuxcnc-uspace) is not installed";
    const std::string path = Write("oracle.ngc", kNcHandWorkedProgram);
    const std::string output = (folder / "oracle.txt").string();
    ASSERT_EQ(std::system(("rs274 " + path + " " + output + " >/dev/null 2>&1 </dev/null").c_str()), 0);
    ASSERT_TRUE(ImportNc(kNcHandWorkedProgram, "0"));
    std::vector<std::pair<XY, double>> arcsA;  // centre and radius
    for (const auto& item : items) {
        const auto& curve = *static_cast<const kestrix::GeoCurveEntity&>(*item).geoCurve;
        if (curve.type() != ge::EntityId::kCircArc2d) continue;
        const auto& arc = static_cast<const ge::CircArc2d&>(curve);
        arcsA.push_back({{arc.center().x, arc.center().y}, arc.radius()});
    }
    std::istringstream lines(testing_support::ReadBytes(output).value_or(""));
    std::string line;
    size_t arcs = 0;
    while (std::getline(lines, line)) {
        const size_t at = line.find("ARC_FEED(");
        if (at == std::string::npos) continue;
        double e1, e2, c1, c2;
        ASSERT_EQ(std::sscanf(line.c_str() + at, "ARC_FEED(%lf, %lf, %lf, %lf", &e1, &e2, &c1, &c2), 4) << line;
        ASSERT_LT(arcs, arcsA.size()) << line;
        EXPECT_NEAR(arcsA[arcs].first.first, c1, kNcNear) << line;
        EXPECT_NEAR(arcsA[arcs].first.second, c2, kNcNear) << line;
        EXPECT_NEAR(arcsA[arcs].second, std::hypot(e1 - c1, e2 - c2), kNcNear) << line;
        ++arcs;
    }
    EXPECT_EQ(arcs, arcsA.size());
}

}  // namespace
