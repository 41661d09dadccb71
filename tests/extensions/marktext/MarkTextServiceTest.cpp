// The text-to-outline service as the DXF readers call it, with DejaVu Sans and an SHX font written
// into the data folder's shx folder.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numbers>

#include "commands/base/geometry/CoreGeometryAccess.h"
#include "extensions/marktext/UxDbMarkText.h"
#include "platform/com/Bstr.h"
#include "platform/com/ErrorInfo.h"
#include "platform/ui/ModalRunner.h"
#include "platform/win/DataFolder.h"
#include "platform/win/Profile.h"
#include "tests/commands/draw/shx/ShxTestFonts.h"

namespace {

using marrowby::Box;
using marrowby::UxDbMarkText;

// The fixture writes its fonts into the data folder, builds a service with Service, runs a text
// through Convert and measures the outlines with RowBounds. Convert returns the result code, the
// caller's set and the error text together, while rows, placements and outlines are read from the
// mark itself afterwards. The tests therefore check both what a caller receives and what the
// object keeps. The modal script runs during each test, so a message box raised by a conversion is
// recorded and can be asserted absent.
class MarkTextService : public testing::Test {
protected:
    void SetUp() override {
        // txt.shx draws A to F, each a different two-stroke shape one unit high; x.shx lies
        // beside the folder, where a name with ".." would reach it.
        std::vector<shx_test::TestShape> shapes;
        // The second byte runs from 0x10 for 'A' to 0x15 for 'F', which is what makes each shape
        // differ.
        for (char c = 'A'; c <= 'F'; ++c)
            shapes.push_back({static_cast<uint32_t>(c), {0x14, static_cast<uint8_t>(0x10 + (c - 'A'))}});
        const auto folder = win::DataFolder() / "shx";
        std::filesystem::create_directories(folder);
        const auto bytes = shx_test::FontFileBytes(kestrix::ShxFontKind::Shapes, shapes, {});
        shx_test::WriteBytes(folder / "txt.shx", bytes);
        shx_test::WriteBytes(win::DataFolder() / "x.shx", bytes);
        ui::ModalScript::Instance().Start();
    }
    void TearDown() override { ui::ModalScript::Instance().Stop(); }

    // A service set up as a DXF reader sets it: base font, size 10 × 6, no spacing, top left.
    static com::ComPtr<UxDbMarkText> Service(const char* font = "DejaVuSans.ttf", int type = 0) {
        auto mark = com::MakeObject<UxDbMarkText>();
        // Starts at 0, so the check for 1 below holds only if the call reports the font as found;
        // tests about missing fonts thus still begin with a working base font.
        LONG found = 0;
        EXPECT_EQ(mark->SetFontStyle(com::Bstr::FromUtf8(font), com::Bstr::FromUtf8(""), type, &found), S_OK);
        EXPECT_EQ(found, 1) << font;
        mark->SetFontSize(10.0, 6.0);
        mark->SetCharSpaceLength(0.0);
        mark->SetAlignType(1, 0);
        return mark;
    }

    struct Converted {
        HRESULT hr = E_FAIL;
        com::ComPtr<ISet> set;
        std::string error;
    };
    static Converted Convert(UxDbMarkText& mark, const char* text) {
        Converted result;
        com::ComPtr<IDispatch> set;
        result.hr = mark.ConvertToContour(com::Bstr::FromUtf8(text), set.Put());
        // Taken straight after the call, so the description belongs to this conversion and does
        // not carry over into the next one.
        result.error = com::TakeErrorDescription();
        result.set = set.As<ISet>();
        return result;
    }

    // The ink bound of each row, from the characters' outlines.
    static std::vector<Box> RowBounds(UxDbMarkText& mark) {
        // Optional boxes tell a row without ink from a row with a box. Rows without ink are
        // dropped at the end, so the size of the result counts drawn rows and may be less than
        // TextLines().size().
        std::vector<std::optional<Box>> rows(mark.TextLines().size());
        // CharPlacements and CharOutlines run in parallel: entry k of both belongs to the same
        // character, and lineIndex picks its row.
        for (std::size_t k = 0; k < mark.CharPlacements().size(); ++k)
            marrowby::Unite(rows[static_cast<std::size_t>(mark.CharPlacements()[k].lineIndex)],
                            marrowby::BoundOfSet(mark.CharOutlines()[k].Get()));
        std::vector<Box> boxes;
        for (const auto& row : rows)
            if (row) boxes.push_back(*row);
        return boxes;
    }

    static bool AllFinite(ISet* set) {
        const auto bound = marrowby::BoundOfSet(set);
        // A set without a bound has no coordinates to check and counts as finite.
        return !bound || (std::isfinite(bound->xMin) && std::isfinite(bound->xMax) && std::isfinite(bound->yMin) &&
                          std::isfinite(bound->yMax));
    }
};

TEST_F(MarkTextService, RowsAreTheHeightOfTheTextAndRowSpaceApart) {
    auto mark = Service();
    mark->SetRowSpace(1.5);
    EXPECT_NEAR(mark->Settings().RowSpace, 10.005, 1e-12);
    const Converted converted = Convert(*mark, "ABC\\PDEF");
    EXPECT_EQ(converted.hr, S_OK);
    const auto rows = RowBounds(*mark);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_NEAR(rows[0].Height(), 10.0, 0.0005);
    EXPECT_NEAR(rows[1].Height(), 10.0, 0.0005);
    // Y grows upwards, so the gap is the bottom of the first row less the top of the second. It
    // must equal the RowSpace of 10.005 that the factor 1.5 gave for height 10.
    EXPECT_NEAR(rows[0].yMin - rows[1].yMax, 10.005, 0.0005);
    // The set the caller owns holds copies of every curve.
    EXPECT_EQ(marrowby::CurveCount(converted.set.Get()), [&] {
        LONG n = 0;
        for (const auto& set : mark->CharOutlines()) n += marrowby::CurveCount(set.Get());
        return n;
    }());
}

TEST_F(MarkTextService, TheTransformMovesAndTheObliqueSlantsByHeightTimesItsTangent) {
    struct Case {
        double oblique;  // degrees
        double slant;    // how far the top moves right
    };
    std::optional<Box> upright;
    // The upright case must stay first, because its bound becomes the reference width for the
    // slanted one. For 15 degrees the slant is 10 × tan 15° = 10 × 0.26795 = 2.6795.
    for (const Case c : {Case{0.0, 0.0}, Case{15.0, 10.0 * std::tan(15.0 * std::numbers::pi / 180.0)}}) {
        SCOPED_TRACE(c.oblique);
        auto mark = Service();
        mark->SetTextTransform(5.0, 7.0, 0.0, c.oblique * std::numbers::pi / 180.0);
        EXPECT_NEAR(mark->Settings().HItalic, c.slant, 1e-12);
        ASSERT_EQ(Convert(*mark, "I").hr, S_OK);
        const auto bound = marrowby::BoundOfSet(mark->CharOutlines()[0].Get());
        ASSERT_TRUE(bound);
        // The left edge and the top stay at the insertion point (5, 7) in both cases, so the slant
        // shows only as extra width.
        EXPECT_NEAR(bound->xMin, 5.0, 1e-9);
        EXPECT_NEAR(bound->yMax, 7.0, 1e-9);
        if (!upright) upright = bound;
        EXPECT_NEAR(bound->Width() - upright->Width(), c.slant, 1e-4);
        // Checks the computed slant against a literal, so that a wrong formula in the case table
        // cannot agree with itself.
        EXPECT_NEAR(c.slant, c.oblique == 0.0 ? 0.0 : 2.6795, 1e-4);
    }
}

TEST_F(MarkTextService, AnSHXFontCodeStaysCurrentAfterItsGroup) {
    auto mark = Service();
    // There is no paragraph break in this text, yet two rows are expected: the end of the group
    // also ends the row.
    const Converted converted = Convert(*mark, "{\\Ftxt|b0|i0;ABC}DEF");
    EXPECT_EQ(converted.hr, S_OK) << converted.error;
    EXPECT_EQ(mark->TextLines().size(), 2u);
    EXPECT_EQ(RowBounds(*mark).size(), 2u);
    // SHX strokes are polylines; DejaVu Sans would have drawn Bezier chains.
    const LONG count = marrowby::CurveCount(converted.set.Get());
    // Six letters give one polyline each; the two strokes of a shape are joined in a single curve.
    EXPECT_EQ(count, 6);
    for (LONG i = 0; i < count; ++i)
        EXPECT_EQ(kestrix::KindOf(marrowby::CurveAt(converted.set.Get(), i).Get()), UxPolyline2dType) << i;
    // Type 1 is what SetFontStyle takes with .shx names. The service began with type 0, so the
    // conversion itself changed the setting and left it changed.
    EXPECT_EQ(mark->Settings().FontType, 1);
}

TEST_F(MarkTextService, EscapesAndTheAlignmentCodeLeaveTheText) {
    auto mark = Service();
    ASSERT_EQ(Convert(*mark, "\\A1;a\\{b\\\\c\\P50\\%").hr, S_OK);
    ASSERT_EQ(mark->TextLines().size(), 2u);
    // The layout reads "\A1;" off the row; the text lines keep what ConvertToContour wrote.
    EXPECT_EQ(mark->TextLines()[0], "\\A1;a{b\\c");
    EXPECT_EQ(mark->TextLines()[1], "50%");
    EXPECT_EQ(mark->CharPlacements().size(), 8u);
}

TEST_F(MarkTextService, MissingFontsAnswerSFalseWithTheirNamesAndNoBox) {
    struct Case {
        const char* text;
        const char* named;  // in the error description
        std::size_t rows;   // rows drawn
    };
    // In the first case the code has no bar, so the name is not read as txt and nothing is drawn
    // although txt.shx exists. In the next two, x.shx does lie beside the folder, so a drawn row
    // would mean that the name had led out of it. The last one shows that a missing font does not
    // stop the rest of the text: one row is still drawn.
    const Case cases[] = {
        {"{\\Ftxt;ABC}", "{\\Ftxt", 0},
        // The text's escapes leave "..x"; a slash stays.
        {"{\\F..\\x|b0;ABC}", "..X.shx", 0},
        {"{\\F../x|b0;ABC}", "../X.shx", 0},
        {"{\\Fnone|b0;ABC}\\P}\\PDEF", "NONE.shx", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto mark = Service();
        const Converted converted = Convert(*mark, c.text);
        EXPECT_EQ(converted.hr, S_FALSE);
        EXPECT_NE(converted.error.find(c.named), std::string::npos) << converted.error;
        EXPECT_NE(converted.error.find("shx"), std::string::npos) << converted.error;
        // S_FALSE still comes with a set, so a caller can go on with whatever was drawn.
        ASSERT_TRUE(converted.set);
        EXPECT_EQ(RowBounds(*mark).size(), c.rows);
    }
    // Missing fonts are reported through the error description alone, with no prompt to the
    // operator.
    EXPECT_TRUE(ui::ModalScript::Instance().Asked().empty());
}

TEST_F(MarkTextService, SetFontStyleFindsFontsByFileName) {
    struct Case {
        const char* name;
        int type;
        LONG found;
        const char* defaultName;
    };
    // With type 0 a name counts as found without such a face being present: NoSuchFace.ttf loses
    // its ending and becomes nosuchface, and only .ttf fails, as nothing is left of it. With type
    // 1 the file must be in the shx folder; TXT.SHX matches txt.shx whatever its case, while
    // ../x.shx is refused although that file exists.
    const Case cases[] = {
        {"DejaVuSans.ttf", 0, 1, "DejaVu Sans"},
        {"DEJAVUSANS.TTF", 0, 1, "DejaVu Sans"},
        {"NoSuchFace.ttf", 0, 1, "nosuchface"},
        {".ttf", 0, 0, ""},
        {"Arial", 0, 1, "arial"},
        {"TXT.SHX", 1, 1, "txt.shx"},
        {"../x.shx", 1, 0, ""},
        {"romans.shx", 1, 0, ""},
    };
    for (const Case& c : cases) {
        auto mark = com::MakeObject<UxDbMarkText>();
        // Starts at -1, a value no case expects, so the call has to write its answer for a missing
        // font too. A missing font is still S_OK; only this value tells.
        LONG found = -1;
        EXPECT_EQ(mark->SetFontStyle(com::Bstr::FromUtf8(c.name), nullptr, c.type, &found), S_OK);
        EXPECT_EQ(found, c.found) << c.name;
        EXPECT_EQ(mark->Settings().DefaultName, c.defaultName) << c.name;
    }
    auto mark = com::MakeObject<UxDbMarkText>();
    EXPECT_EQ(mark->SetFontStyle(nullptr, nullptr, 0, nullptr), E_POINTER);
}

TEST_F(MarkTextService, ATextWithoutFontOrGlyphsGivesAnEmptyOrFiniteSet) {
    auto missing = Service();
    // Starts at 1 so that the 0 expected below must come from the call.
    LONG found = 1;
    missing->SetFontStyle(com::Bstr::FromUtf8("none.shx"), com::Bstr::FromUtf8("nobig.shx"), 1, &found);
    EXPECT_EQ(found, 0);
    const Converted empty = Convert(*missing, "ABC");
    EXPECT_EQ(empty.hr, S_FALSE);
    EXPECT_EQ(marrowby::CurveCount(empty.set.Get()), 0);
    EXPECT_NE(empty.error.find("none.shx"), std::string::npos);

    // These texts have no ink, no characters between their breaks, or strokes with very little
    // height, where a size taken from the ink could come to zero. The transform below adds a
    // rotation and a slant to carry a bad number into the coordinates.
    for (const char* text : {"   ", "\\P\\P", "-", "_ _"}) {
        SCOPED_TRACE(text);
        auto mark = Service();
        mark->SetTextTransform(1.0, 1.0, 0.3, 0.5);
        const Converted converted = Convert(*mark, text);
        EXPECT_EQ(converted.hr, S_OK);
        EXPECT_TRUE(AllFinite(converted.set.Get()));
        for (const auto& placement : mark->CharPlacements())
            EXPECT_TRUE(std::isfinite(placement.x) && std::isfinite(placement.y) && std::isfinite(placement.width));
    }
}

TEST_F(MarkTextService, ConvertingWritesNothingToTheDefaults) {
    const auto file = win::DataFolder() / "Default.ini";
    auto mark = Service();
    // Removed only after the service is set up, so a file found later can only come from the
    // conversion.
    std::filesystem::remove(file);
    ASSERT_EQ(Convert(*mark, "AB").hr, S_OK);
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(mark->ContourMode(), 1);
    LONG more = -1;
    EXPECT_EQ(mark->IsContinue(&more), S_OK);
    EXPECT_EQ(more, 0);
}

// A reader asks one kept object for the object of each text: the made object has the kept one's
// defaults, whatever Default.ini holds by then, and converts as an object made new from them.
TEST_F(MarkTextService, MadeServicesTakeTheKeptDefaults) {
    const auto file = win::DataFolder() / "Default.ini";
    // An ASSERT inside a lambda leaves only the lambda; the test itself goes on after a failed
    // write.
    const auto setColSpace = [&](const char* value) {
        ASSERT_TRUE(win::WritePrivateProfileString("DefaultText", "ColSpace", value, file));
    };
    setColSpace("3");
    // Both objects are made while the file says 3, and the file changes to 0.5 before MakeService
    // is called. A made object that read the file again would therefore show 0.5 and not 3.
    const auto kept = com::MakeObject<UxDbMarkText>();
    const auto alike = com::MakeObject<UxDbMarkText>();
    setColSpace("0.5");
    com::ComPtr<IUxDbMarkText> made;
    ASSERT_EQ(kept->MakeService(made.Put()), S_OK);
    auto* service = dynamic_cast<UxDbMarkText*>(made.Get());
    ASSERT_TRUE(service);
    EXPECT_EQ(service->Settings().ColSpace, 3.0);
    // Proves that the changed file does reach an object made the ordinary way, without which the
    // check above would show nothing.
    EXPECT_EQ(com::MakeObject<UxDbMarkText>()->Settings().ColSpace, 0.5);
    // Set up and converted alike, the two give the same curves to the last bit.
    std::vector<std::vector<ge::Point2d>> curves[2];
    com::ComPtr<ISet> handedOver;
    UxDbMarkText* const pair[] = {service, alike.Get()};
    for (int k = 0; k < 2; ++k) {
        LONG found = 0;
        ASSERT_EQ(pair[k]->SetFontStyle(com::Bstr::FromUtf8("DejaVuSans.ttf"), com::Bstr::FromUtf8(""), 0, &found),
                  S_OK);
        pair[k]->SetFontSize(10.0, 6.0);
        const Converted converted = Convert(*pair[k], "Ab\\Pq");
        ASSERT_EQ(converted.hr, S_OK);
        // Keeps the made object's set alive beyond the loop for the check after the move.
        if (k == 0) handedOver = converted.set;
        LONG count = 0;
        converted.set->get_Count(&count);
        for (LONG i = 0; i < count; ++i) {
            com::ComPtr<IUnknown> member;
            converted.set->GetAt(i, member.Put());
            curves[k].push_back(kestrix::BezierPoints(member.As<IUxGeBezier>().Get()));
        }
    }
    // Two empty lists would compare equal, so there must be curves before the comparison means
    // something.
    ASSERT_FALSE(curves[0].empty());
    ASSERT_EQ(curves[0].size(), curves[1].size());
    for (std::size_t i = 0; i < curves[0].size(); ++i) {
        ASSERT_EQ(curves[0][i].size(), curves[1][i].size());
        for (std::size_t j = 0; j < curves[0][i].size(); ++j)
            EXPECT_TRUE(curves[0][i][j].x == curves[1][i][j].x && curves[0][i][j].y == curves[1][i][j].y);
    }
    // The made object handed its curves over: moving it afterwards leaves the caller's alone.
    EXPECT_EQ(service->NoOutlines(), 1);
    service->Move(5.0, 5.0);
    // The points in curves[0] were copied out before the move, so they serve as the reference for
    // the set handed over.
    const auto after = kestrix::BezierPoints(marrowby::CurveAt(handedOver.Get(), 0).As<IUxGeBezier>().Get());
    ASSERT_EQ(after.size(), curves[0][0].size());
    for (std::size_t j = 0; j < after.size(); ++j)
        EXPECT_TRUE(after[j].x == curves[0][0][j].x && after[j].y == curves[0][0][j].y) << j;
}

}  // namespace
