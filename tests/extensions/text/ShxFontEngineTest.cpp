/*
 * Tests the SHX font engine and its curve converter against small fonts written by the fixture.
 * OutlineOf sets the fonts and asks for one character; ShapesOf then reduces the returned set to
 * kinds and points, which are compared with what ReaderShapes gets from the font reader directly.
 * An outline has three outcomes: TRUE with a set, TRUE without one when the fonts lack the
 * character, and FALSE with a reason in LastError. The last tests call the converter on curves
 * built by hand.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "commands/base/geometry/CoreGeometryAccess.h"
#include "commands/draw/shx/ShxFontFile.h"
#include "core/interfaces/BezierInterfaces.h"
#include "core/interfaces/PolylineInterfaces.h"
#include "extensions/text/ShxFontEngine.h"
#include "platform/ge/CircArc2d.h"
#include "platform/ge/EllipArc2d.h"
#include "platform/ge/LineSeg2d.h"
#include "platform/ge/Polyline2d.h"
#include "platform/win/DataFolder.h"
#include "tests/commands/draw/shx/ShxTestFonts.h"
#include "tests/extensions/text/ShxFontFixtures.h"

namespace {

using marrowby::CShxFontEngine;
using shx_font_test::CurveShape;
using shx_font_test::ShapesOf;

// The shapes of the reader's own curves, arcs by their end points as the engine's Beziers give them.
std::vector<CurveShape> ReaderShapes(const std::filesystem::path& font, uint32_t code) {
    kestrix::ShxFontFile reader;
    EXPECT_TRUE(reader.Load(font));
    std::vector<ge::CurvePtr> curves;
    reader.CalcOutline(code, curves);
    std::vector<CurveShape> shapes;
    for (const ge::CurvePtr& curve : curves) {
        // The casts in both branches are valid only because the curve's type has been compared
        // first.
        if (curve->type() == ge::EntityId::kCircArc2d) {
            const auto& arc = static_cast<const ge::CircArc2d&>(*curve);
            // Keeps the two ends alone, because ShapesOf reduces a Bezier to its first and last
            // control points. Arc and Bezier can then be compared without comparing the inner
            // control points.
            shapes.push_back({UxBezierCurve2dType, {arc.startPoint(), arc.endPoint()}});
        } else if (curve->type() == ge::EntityId::kPolyline2d) {
            const auto& polyline = static_cast<const ge::Polyline2d&>(*curve);
            CurveShape shape{UxPolyline2dType, {}};
            for (int i = 0; i < polyline.numFitPoints(); ++i) shape.points.push_back(polyline.fitPointAt(i));
            shapes.push_back(shape);
        } else {
            // A curve of another kind fails the test and is left out of the result, so the number
            // of shapes no longer matches either.
            ADD_FAILURE() << "the reader made a curve of kind " << static_cast<int>(curve->type());
        }
    }
    return shapes;
}

// Owns the returned set, so it stays alive while a test inspects it after the engine call.
struct Answer {
    BOOL answer = FALSE;
    com::ComPtr<ISet> set;
};

// Sets the font anew for each call, so one engine can serve many names. The reason for a failure
// stays in the engine and is read there by the caller.
Answer OutlineOf(CShxFontEngine& engine, const std::string& font, const std::string& bigFont,
                 std::string_view character) {
    engine.SetFont(font, bigFont);
    Answer result;
    result.answer = engine.GetOutline(character, result.set.Put());
    return result;
}

class ShxEngine : public shx_font_test::ShxFontFolder {};

TEST_F(ShxEngine, NamesInAnyCaseGiveTheReadersCurves) {
    const std::vector<CurveShape> expected = ReaderShapes(Folder() / "txt.shx", 'A');
    // These two checks guard the fixture: without a second curve and a closing arc, the comparison
    // below would no longer cover the conversion from arc to Bezier.
    ASSERT_GE(expected.size(), 2u);
    ASSERT_EQ(expected.back().kind, UxBezierCurve2dType) << "the fixture's A ends with an arc";
    CShxFontEngine engine(Folder());
    // The file is txt.shx, so the names differ from it in case, in the missing extension, or in
    // both. On a file system that tells case apart, opening the name as given would miss it.
    for (const char* name : {"TXT", "txt.shx", "Txt.SHX"}) {
        SCOPED_TRACE(name);
        const Answer found = OutlineOf(engine, name, "", "A");
        ASSERT_EQ(found.answer, TRUE) << engine.LastError();
        ASSERT_TRUE(found.set);
        shx_font_test::ExpectSameShapes(ShapesOf(found.set.Get()), expected);
    }
}

// The three expectations are kept apart because TRUE without a set is a valid answer: the fonts
// were readable but do not hold the character. It must not leave an error behind.
struct OutlineCase {
    const char* behaviour;
    const char* font;
    const char* bigFont;
    const char* character;
    BOOL answer;
    bool hasSet;
    bool reportsError;
};

// The bytes B0 A1 form the code 0xB0A1, the one shape in big.shx. Z is in none of the fixture
// fonts, so it gets past the small font to the big one. The fixture really puts files at ../x.shx,
// sub/x.shx and a\b.shx, so those rows show that the name is refused, not that a file is missing.
const OutlineCase kOutlines[] = {
    {"DoubleByteCodeFromTheBigFont", "txt", "big", "\xB0\xA1", TRUE, true, false},
    {"DoubleByteCodeWithoutBigFontHasNoSet", "txt", "", "\xB0\xA1", TRUE, false, false},
    {"CodeInNeitherFontHasNoSet", "txt", "big", "Z", TRUE, false, false},
    {"SmallFontFirst", "romans", "big", "R", TRUE, true, false},
    {"ParentFolderRefused", "../x", "", "A", FALSE, false, true},
    {"ParentFolderRefusedAsBigFont", "txt", "../x", "Z", FALSE, false, true},
    {"AbsolutePathRefused", "/tmp/x", "", "A", FALSE, false, true},
    {"BackslashRefused", "a\\b", "", "A", FALSE, false, true},
    {"SubfolderRefused", "sub/x", "", "A", FALSE, false, true},
    {"MissingFontFails", "nosuchfont", "", "A", FALSE, false, true},
    {"TextFileNamedShxFails", "x", "", "A", FALSE, false, true},
    {"TruncatedFontFails", "broken", "", "A", FALSE, false, true},
    {"TruncatedBigFontFails", "txt", "broken", "\xB0\xA1", FALSE, false, true},
};

// Takes WithParamInterface instead of TestWithParam, because the folder fixture already brings the
// testing::Test base.
class ShxEngineOutlines : public shx_font_test::ShxFontFolder, public testing::WithParamInterface<OutlineCase> {};

TEST_P(ShxEngineOutlines, AnswerAsTheFontsAllow) {
    const OutlineCase& c = GetParam();
    CShxFontEngine engine(Folder());
    const Answer found = OutlineOf(engine, c.font, c.bigFont, c.character);
    EXPECT_EQ(found.answer, c.answer);
    EXPECT_EQ(static_cast<bool>(found.set), c.hasSet);
    EXPECT_EQ(!engine.LastError().empty(), c.reportsError) << engine.LastError();
}

// The behaviour text becomes part of the test's name, so it must be unique in the table and hold
// only letters and digits.
INSTANTIATE_TEST_SUITE_P(Cases, ShxEngineOutlines, testing::ValuesIn(kOutlines),
                         [](const auto& info) { return std::string(info.param.behaviour); });

TEST_F(ShxEngine, ArcComesOutAsBezierOnly) {
    CShxFontEngine engine(Folder());
    const Answer found = OutlineOf(engine, "txt", "", "O");
    ASSERT_TRUE(found.set);
    const std::vector<CurveShape> shapes = ShapesOf(found.set.Get());
    // Checked first, since the loop below would pass on an empty list without looking at anything.
    ASSERT_FALSE(shapes.empty());
    for (const CurveShape& shape : shapes) EXPECT_EQ(shape.kind, UxBezierCurve2dType);
}

TEST_F(ShxEngine, NullOutPointerAnswersFalse) {
    CShxFontEngine engine(Folder());
    // A font that can be drawn is set, so the FALSE below is due to the null pointer and not to
    // the font.
    engine.SetFont("txt", "");
    EXPECT_EQ(engine.GetOutline("A", nullptr), FALSE);
}

// The order ignores case: broken, ROMANS, txt. A plain byte comparison would put ROMANS first, as
// capitals sort before small letters.
TEST_F(ShxEngine, ListsSmallAndBigFontsByNameWithoutCase) {
    CShxFontEngine engine(Folder());
    std::int32_t type = -1;
    EXPECT_EQ(engine.GetEngineType(type), TRUE);
    EXPECT_EQ(type, marrowby::CFontEngine::kShxEngine);
    // Reads the names from 0 to count - 1, then asks for index count, which must be refused. For
    // the small fonts that is 0 to 2 with 3 refused. Flag 1 stands for the small fonts and 0 for
    // the big ones.
    const auto list = [&](std::int32_t flag) {
        std::int32_t count = -1;
        EXPECT_EQ(engine.GetFontCount(flag, count), TRUE);
        std::vector<std::string> names;
        for (std::int32_t i = 0; i < count; ++i) {
            std::string name;
            EXPECT_EQ(engine.GetFontName(flag, i, name), TRUE);
            names.push_back(name);
        }
        std::string past;
        EXPECT_EQ(engine.GetFontName(flag, count, past), FALSE);
        return names;
    };
    // The text file x.shx, the subfolder and the name the outline would refuse are left out; the
    // broken font's signature is sound, so it is listed and fails when it is drawn.
    EXPECT_EQ(list(1), (std::vector<std::string>{"broken", "ROMANS", "txt"}));
    EXPECT_EQ(list(0), (std::vector<std::string>{"big"}));
}

TEST_F(ShxEngine, DataFolderShxIsTheDefaultFolder) {
    std::filesystem::create_directories(win::DataFolder() / "shx");
    // The copy is named Txt.shx, so the expected "Txt" shows that a listed name keeps the file's
    // own case and loses its extension. copy_file throws when the target exists, so the data
    // folder must not hold an earlier copy.
    std::filesystem::copy_file(Folder() / "txt.shx", win::DataFolder() / "shx" / "Txt.shx");
    CShxFontEngine engine;
    std::string name;
    EXPECT_EQ(engine.GetFontName(1, 0, name), TRUE);
    EXPECT_EQ(name, "Txt");
    EXPECT_TRUE(OutlineOf(engine, "TXT", "", "A").set);
}

// Seeded byte flips of the small font: every copy answers, none brings the process down.
TEST_F(ShxEngine, DamagedCopiesNeverCrash) {
    const auto original = shx_font_test::SmallFontBytes();
    // The seed is fixed and std::mt19937 gives the same numbers for it everywhere, so a failing
    // copy can be made again.
    std::mt19937 random(20261215);
    CShxFontEngine engine(Folder());
    // A copy that answers TRUE without a set counts in neither, so the two need not add up to
    // 2000.
    int failed = 0, drawn = 0;
    for (int copy = 0; copy < 2000; ++copy) {
        auto bytes = original;
        const int flips = 1 + static_cast<int>(random() % 4);
        // Flips one to four single bits. A draw of 3 gives 1 << 3 = 8 and turns bit 3 of the
        // chosen byte; two flips can meet on the same bit and cancel out.
        for (int i = 0; i < flips; ++i) bytes[random() % bytes.size()] ^= static_cast<uint8_t>(1u << (random() % 8));
        // Each copy overwrites the same file while the engine is kept, so the engine meets new
        // content under a name it already knows.
        shx_test::WriteBytes(Folder() / "damaged.shx", bytes);
        const Answer found = OutlineOf(engine, "damaged", "", (copy % 2) ? "A" : "O");
        if (found.answer == FALSE) {
            ++failed;
            EXPECT_FALSE(found.set);
            EXPECT_FALSE(engine.LastError().empty());
        } else if (found.set) {
            ++drawn;
        }
    }
    // Both sides of the line are reached: some copies break the font, some still draw.
    EXPECT_GT(failed, 0);
    EXPECT_GT(drawn, 0);
}

// ---- The curve converter ------------------------------------------------------------------------

TEST_F(ShxEngine, ConverterKeepsTheEndsOfAClockwiseArc) {
    // A clockwise arc tells the ends apart: a converter that ignored the direction could hand them
    // back swapped, and the two checks at the end would catch it.
    const ge::CircArc2d arc(ge::Point2d(1, 2), 3, 0.3, 2.2, ge::Vector2d::kXAxis, true);
    ASSERT_TRUE(arc.isClockWise());
    const marrowby::ShxCurveConverter converter;
    const auto bezier = converter.Convert(arc);
    ASSERT_TRUE(bezier);
    EXPECT_EQ(kestrix::KindOf(bezier.Get()), UxBezierCurve2dType);
    const std::vector<ge::Point2d> points = kestrix::BezierPoints(bezier.As<IUxGeBezier>().Get());
    // A cubic Bezier has four control points, so fewer would not describe even one piece.
    ASSERT_GE(points.size(), 4u);
    shx_font_test::ExpectNear(points.front(), arc.startPoint(), "start");
    shx_font_test::ExpectNear(points.back(), arc.endPoint(), "end");
}

TEST_F(ShxEngine, ConverterMakesLinesAndPolylinesAndNothingElse) {
    const marrowby::ShxCurveConverter converter;
    const ge::LineSeg2d segment(ge::Point2d(0, 0), ge::Point2d(1, 2));
    const auto line = converter.Convert(segment);
    ASSERT_TRUE(line);
    EXPECT_EQ(kestrix::KindOf(line.Get()), UxLine2dType);
    shx_font_test::ExpectNear(kestrix::EndOf(line.Get()), ge::Point2d(1, 2), "line end");

    const ge::Polyline2d polyline(std::vector<ge::Point2d>{{0, 0}, {1, 0}, {1, 1}});
    const auto core = converter.Convert(polyline);
    ASSERT_TRUE(core);
    EXPECT_EQ(kestrix::PolylinePoints(core.As<IUxGePolyline2d>().Get()).size(), 3u);

    // A polyline of one point is the case where the two functions differ: Converts accepts it by
    // its kind, yet Convert returns nothing. A caller must test the result even after Converts has
    // said yes.
    EXPECT_FALSE(converter.Convert(ge::Polyline2d(std::vector<ge::Point2d>{{0, 0}})));
    EXPECT_TRUE(marrowby::ShxCurveConverter::Converts(ge::Polyline2d(std::vector<ge::Point2d>{{0, 0}})));
    // Built from a circle, so it has the form of one. It is still refused, because the kind of
    // curve decides and not its form.
    const ge::EllipArc2d ellipse(ge::CircArc2d(ge::Point2d(0, 0), 1));
    EXPECT_FALSE(marrowby::ShxCurveConverter::Converts(ellipse));
    EXPECT_FALSE(converter.Convert(ellipse));
}

}  // namespace
