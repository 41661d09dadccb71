/*
 * Checks the service that turns a character code and a pair of SHX font names into outline curves,
 * and the text object that draws with them. The first part runs a table of cases through a style
 * that passes its names on unfiltered, to show which font answers and which names are refused. The
 * rest covers arcs, null pointers, the font file type and the conversion of a text to curves. The
 * font files must be in place before the service is called.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "tests/commands/draw/TextToolFixture.h"

namespace kestrix_test {
namespace {

// A style that hands the service its names exactly as given, as a style read from an outside file
// or made by another library could; the core's own style refuses names with folders.
class VerbatimShxStyle : public com::Object<com::NoModule, IUxShxTextStyle> {
public:
    VerbatimShxStyle(std::u16string main, std::u16string sub) : main_(std::move(main)), sub_(std::move(sub)) {}
    // The names are fixed at construction, so a test cannot change them halfway.
    HRESULT SetShxFontName(BSTR, BSTR) override { return E_NOTIMPL; }
    HRESULT GetMainFontName(BSTR* pRes) override { return Give(main_, pRes); }
    HRESULT GetSubFontName(BSTR* pRes) override { return Give(sub_, pRes); }

private:
    // Allocates a new string for each call, which by COM rules the caller frees; the stored name
    // stays with the style.
    static HRESULT Give(const std::u16string& name, BSTR* pRes) {
        *pRes = com::AllocBstr(name);
        return S_OK;
    }
    std::u16string main_, sub_;
};

struct OutlineCase {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits or
    // underscores.
    const char* behaviour;
    const char16_t* main;
    const char16_t* sub;
    LONG code;
    // The points of the one polyline the outline holds; none for S_FALSE.
    Points points;
};

// The two fonts draw 0x41 differently, a stroke of two points in the small font and four points in
// the big one, so the points returned tell which font was read.
const OutlineCase kOutlines[] = {
    {"SmallFontHasItSoTheBigFontIsNotUsed", u"small", u"big", 0x41, {{0, 0}, {0, 1}}},
    {"EmptySmallFontNameFallsBackToTheBigFont", u"", u"big", 0x41, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}},
    {"MissingSmallFontFallsBackToTheBigFont", u"nosuchfont", u"big", 0x41, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}},
    {"DoubleByteCodeFromTheBigFont", u"small", u"big", 0xD6D0, {{0, 0}, {0, 1}, {1, 1}}},
    {"NeitherFontHasIt", u"small", u"", 0x5A, {}},
    {"BigFontNamedNullReadsNothing", u"small", u"NULL", 0xD6D0, {}},
    {"SpaceThatOnlyMovesThePen", u"small", u"big", 0x20, {}},
    {"ParentFolderIsNeverRead", u"../x", u"", 0x41, {}},
    {"ParentFolderIsNeverReadAsBigFont", u"", u"../x", 0x41, {}},
    {"AbsolutePathIsNeverRead", u"/x", u"", 0x41, {}},
    {"HiddenFileIsNeverRead", u".x", u"", 0x41, {}},
    {"SubfolderIsNeverRead", u"sub/x", u"", 0x41, {}},
};

class ShxOutlines : public TextToolFixture, public testing::WithParamInterface<OutlineCase> {};

TEST_P(ShxOutlines, ComeFromTheSmallFontThenTheBigFont) {
    // Fonts that the refused names would reach if they were followed.
    WriteFont("x", kestrix::ShxFontKind::Shapes, kSmallShapes, win::DataFolder());
    WriteFont(".x", kestrix::ShxFontKind::Shapes, kSmallShapes);
    std::filesystem::create_directories(ShxFolder() / "sub");
    WriteFont("x", kestrix::ShxFontKind::Shapes, kSmallShapes, ShxFolder() / "sub");

    const OutlineCase& c = GetParam();
    const auto style = com::MakeObject<VerbatimShxStyle>(c.main, c.sub);
    com::ComPtr<ISet> set;
    const HRESULT hr = service_->CalShxOutline(c.code, style->DefaultInterface(), set.Put());
    // S_FALSE passes a SUCCEEDED check although no set comes back, so a caller has to compare with
    // S_OK or test the pointer.
    if (c.points.empty()) {
        EXPECT_EQ(hr, S_FALSE);
        EXPECT_FALSE(set);
        return;
    }
    ASSERT_EQ(hr, S_OK);
    ASSERT_TRUE(set);
    LONG count = 0;
    set->get_Count(&count);
    ASSERT_EQ(count, 1);
    com::ComPtr<IUnknown> element;
    set->GetAt(0, element.Put());
    ExpectNear(PolylinePoints(element.As<IUxGeCurve2d>().Get()), c.points, "outline");
}

INSTANTIATE_TEST_SUITE_P(Cases, ShxOutlines, testing::ValuesIn(kOutlines),
                         [](const auto& info) { return std::string(info.param.behaviour); });

class ShxService : public TextToolFixture {};

TEST_F(ShxService, ArcsComeBackAsBezierChainsOneUnitHigh) {
    com::ComPtr<ISet> set;
    ASSERT_EQ(service_->CalShxOutline(0x4F, ShxStyle(u"small", u"").Get(), set.Put()), S_OK);
    LONG count = 0;
    set->get_Count(&count);
    ASSERT_EQ(count, 1);
    com::ComPtr<IUnknown> element;
    set->GetAt(0, element.Put());
    const auto curve = element.As<IUxGeEntity2d>();
    EXPECT_EQ(Kind(curve.Get()), UxBezierCurve2dType);
    // A full circle of radius 1 through the origin, its centre one unit to the left.
    const Points points = BezierPoints(curve.As<IUxGeCurve2d>().Get());
    ASSERT_FALSE(points.empty());
    // The reader's arcs use pi as 3.1415926, so the circle closes only to about 1e-7.
    for (const XY& end : {points.front(), points.back()}) {
        EXPECT_NEAR(end.x, 0.0, 1e-6);
        EXPECT_NEAR(end.y, 0.0, 1e-6);
    }
    // The limit is wider than the radius because the control points of a Bezier arc lie outside
    // the circle: for a cubic quarter arc of radius 1 they are sqrt(1 + 0.5523^2), about 1.14,
    // from the centre.
    for (const XY& p : points) EXPECT_LE(std::hypot(p.x + 1, p.y), 1.4) << p.x << ", " << p.y;
}

TEST_F(ShxService, NullPointersAreRefused) {
    const auto style = ShxStyle(u"small", u"big");
    EXPECT_EQ(service_->CalShxOutline(0x41, style.Get(), nullptr), E_POINTER);
    com::ComPtr<ISet> set;
    // A missing style is refused before anything is written to the result, which stays null.
    EXPECT_EQ(service_->CalShxOutline(0x41, nullptr, set.Put()), E_POINTER);
    EXPECT_FALSE(set);
    EXPECT_EQ(service_->GetShxFileType(com::Bstr(u"x"), nullptr), E_POINTER);
}

TEST_F(ShxService, FileTypeIsReadFromThePathAsGiven) {
    // The temporary stream closes at the end of this statement, so the file is complete when the
    // service reads it.
    std::ofstream(ShxFolder() / "notes.shx") << "AutoCAD-86 text\r\n";
    const auto kindOf = [&](const std::filesystem::path& path) {
        // Starts at a value that is none of the expected results, so a call that writes nothing is
        // noticed. The call returns S_OK even for a missing file; only the kind of -1 tells that
        // no font was recognised.
        LONG kind = 99;
        EXPECT_EQ(service_->GetShxFileType(com::Bstr::FromUtf8(path.string()), &kind), S_OK);
        return kind;
    };
    EXPECT_EQ(kindOf(ShxFolder() / "small.shx"), 0);
    EXPECT_EQ(kindOf(ShxFolder() / "big.shx"), 1);
    EXPECT_EQ(kindOf(ShxFolder() / "notes.shx"), -1);
    EXPECT_EQ(kindOf(ShxFolder() / "missing.shx"), -1);
    // A bare name is looked for in the current folder, not in the font folder.
    EXPECT_EQ(kindOf("big.shx"), -1);
    // The current folder belongs to the whole process, so it is put back for the tests that
    // follow.
    const auto before = std::filesystem::current_path();
    std::filesystem::current_path(ShxFolder());
    EXPECT_EQ(kindOf("big.shx"), 1);
    std::filesystem::current_path(before);
}

TEST_F(ShxService, TextOfTheCoreShowsTheOutlinesOfItsSmallAndBigFonts) {
    const auto text = MakeText({0x41, 0xD6D0}, Point({20, 20}).As<IUxGeEntity2d>().Get());
    com::ComPtr<ISet> curves;
    ASSERT_EQ(text->Convert2Curves(curves.Put()), S_OK);
    LONG count = 0;
    curves->get_Count(&count);
    // One curve for each of the two characters.
    EXPECT_EQ(count, 2);
    com::ComPtr<IUxGeBound2d> bound;
    text.As<IUxDbEntity>()->GetBound(bound.Put());
    ASSERT_TRUE(bound);
    double height = 0;
    bound->GetHeight(&height);
    // Font outlines span y from 0 to 1, so a height of 10 shows that the text scales them by ten.
    EXPECT_NEAR(height, 10.0, 1e-6);
}

}  // namespace
}  // namespace kestrix_test
