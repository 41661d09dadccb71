// Text layout: TrueType glyphs checked against fontTools, the straight and the curve layouts, and
// SHX outlines through a stand-in outline service.
#include <cmath>
#include <numbers>
#include <string>

#include "core/interfaces/ArcInterfaces.h"
#include "core/interfaces/BezierInterfaces.h"
#include "core/model/entities/text/ShxOutlineService.h"
#include "core/model/entities/text/TextLayout.h"
#include "core/model/entities/text/TrueTypeOutline.h"
#include "platform/fonts/FontCache.h"
#include "tests/core/CoreTestSupport.h"
#include "tests/platform/fonts/FontTestSupport.h"

namespace {

using namespace core_test;
using ux::text::ChainPoint;
using ux::text::LaidOutCharacter;
using ux::text::TextLayoutInput;
using Points = std::vector<ChainPoint>;

// Each test builds a TextLayoutInput from an anchor and styled character items, runs it through
// LayOutText and reads the resulting curves and boxes back as plain point lists. Expected values
// come from the fontTools oracle, from the font cache, from hand-worked numbers, or from the same
// text laid out at the origin and then shifted or turned. The SHX tests install a fake outline
// service through a lookup that lives outside the fixture, so set-up must install it before any
// layout and tear-down must clear it. kExact is the tolerance where only rounding may differ.
constexpr double kExact = 1e-9;

// --- Laid-out text, read back -----------------------------------------------------------------------

Points PointsOf(IUxGeCurve2d* curve) {
    // The curve is asked for each interface in turn: a Bezier gives its control points, a polyline
    // its fit points and a segment its two ends. Any other class, a circular arc included, records
    // a failure and gives an empty list, so arcs have to be checked through their own interface.
    Points points;
    if (const auto bezier = com::ComPtr<IUxGeCurve2d>(curve).As<IUxGeBezier>()) {
        LONG count = 0;
        bezier->GetCount(&count);
        for (LONG i = 0; i < count; ++i) {
            com::ComPtr<IUxGePoint2d> p;
            bezier->GetPoint(i, p.Put());
            ChainPoint xy;
            p->get(&xy.x, &xy.y);
            points.push_back(xy);
        }
    } else if (const auto polyline = com::ComPtr<IUxGeCurve2d>(curve).As<IUxGePolyline2d>()) {
        LONG count = 0;
        polyline->numFitPoints(&count);
        for (LONG i = 0; i < count; ++i) {
            com::ComPtr<IUxGePoint2d> p;
            polyline->fitPointAt(i, p.Put());
            ChainPoint xy;
            p->get(&xy.x, &xy.y);
            points.push_back(xy);
        }
    } else if (const auto line = com::ComPtr<IUxGeCurve2d>(curve).As<IUxGeLineSeg2d>()) {
        ChainPoint a, b;
        line->get(&a.x, &a.y, &b.x, &b.y);
        points = {a, b};
    } else {
        ADD_FAILURE() << "unexpected curve class";
    }
    return points;
}

Points PointsOf(IUxGePolyline2d* polyline) {
    // Cell boxes are polylines, so the call goes through the curve interface to reach the overload
    // that reads the points.
    return PointsOf(com::ComPtr<IUxGePolyline2d>(polyline).As<IUxGeCurve2d>().Get());
}

// Every outline point of a character, curve after curve.
Points OutlinePointsOf(const LaidOutCharacter& character) {
    // A character without curves gives an empty list. Comparing two such lists passes, so tests
    // that need ink check for it separately.
    Points all;
    for (const auto& curve : character.outlines) {
        const Points points = PointsOf(curve.Get());
        all.insert(all.end(), points.begin(), points.end());
    }
    return all;
}

struct Bounds {
    double xMin, xMax, yMin, yMax;
};

Bounds BoundsOf(IUnknown* geometry) {
    com::ComPtr<IUxGeBound2d> bound;
    // EXPECT rather than ASSERT, because ASSERT can't be used in a function that returns a value.
    // If no bound comes back, the result stays all zeros.
    EXPECT_EQ(com::ComPtr<IUnknown>(geometry).As<IUxGeEntity2d>()->boundBlock(bound.Put()), S_OK);
    Bounds b{};
    if (bound) bound->get(&b.xMin, &b.xMax, &b.yMin, &b.yMax);
    return b;
}

double InkRightOf(const LaidOutCharacter& character) {
    // Starts far below any drawing coordinate so that the first curve always replaces it. A
    // character without curves returns this start value, so call it only for characters with ink.
    double right = -1e300;
    for (const auto& curve : character.outlines) right = std::max(right, BoundsOf(curve.Get()).xMax);
    return right;
}

void ExpectPointsNear(const Points& actual, const Points& expected, double tolerance) {
    // The sizes must agree before the loop indexes both lists. A failed ASSERT leaves only this
    // helper; the calling test carries on.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        EXPECT_NEAR(actual[i].x, expected[i].x, tolerance) << "point " << i;
        EXPECT_NEAR(actual[i].y, expected[i].y, tolerance) << "point " << i;
    }
}

Points Shifted(Points points, double dx, double dy) {
    for (ChainPoint& p : points) p = {p.x + dx, p.y + dy};
    return points;
}

// Positive angles turn counterclockwise: (1, 0) turned by 90 about (0, 0) becomes (0, 1).
Points Turned(Points points, double degrees, ChainPoint centre) {
    const double a = degrees * std::numbers::pi / 180.0;
    for (ChainPoint& p : points) {
        // Both offsets are taken before p is overwritten, since each new coordinate needs the old
        // x and y.
        const double dx = p.x - centre.x, dy = p.y - centre.y;
        p = {centre.x + dx * std::cos(a) - dy * std::sin(a), centre.y + dx * std::sin(a) + dy * std::cos(a)};
    }
    return points;
}

com::ComPtr<IUxTextStyle> TrueTypeStyle(const char16_t* face, double height, double space) {
    auto style = Make<IUxTrueTypeTextStyle>(CLSID_UxTrueTypeTextStyle);
    style->put_FontName(com::Bstr(face));
    auto common = style.As<IUxTextStyle>();
    common->put_FontHeight(height);
    common->put_FontSpace(space);
    return common;
}

// The parameter matters only when the anchor is a curve; straight layouts leave it at 0.
com::ComPtr<IUxCharItem> Item(LONG code, const com::ComPtr<IUxTextStyle>& style, double param = 0.0) {
    auto item = Make<IUxCharItem>(CLSID_UxCharItem);
    item->put_CharItem(code);
    item->put_TextStyle(style.Get());
    item->put_ParamOnCurve(param);
    return item;
}

std::vector<com::ComPtr<IUxCharItem>> Items(std::string_view text, const com::ComPtr<IUxTextStyle>& style) {
    std::vector<com::ComPtr<IUxCharItem>> items;
    // The cast keeps bytes above 127 from turning into negative codes where char is signed. All
    // the items share one style object.
    for (char c : text) items.push_back(Item(static_cast<unsigned char>(c), style));
    return items;
}

std::vector<LaidOutCharacter> LayOut(const TextLayoutInput& input) {
    std::vector<LaidOutCharacter> laidOut;
    // Checks for S_OK on every call, so a test that gets an empty result from here also shows that
    // the layout counted it as success.
    EXPECT_EQ(ux::text::LayOutText(input, &laidOut), S_OK);
    return laidOut;
}

std::vector<LaidOutCharacter> LayOutAt(double x, double y, std::vector<com::ComPtr<IUxCharItem>> items,
                                       double rotateAngle = 0.0) {
    TextLayoutInput input;
    input.anchor = MakePoint(x, y).As<IUxGeEntity2d>();
    input.characters = std::move(items);
    input.rotateAngle = rotateAngle;
    return LayOut(input);
}

com::ComPtr<IUxGeEntity2d> MakeSegment(double x1, double y1, double x2, double y2) {
    auto line = Make<IUxGeLineSeg2d>(CLSID_UxGeLineSeg2d);
    line->set(x1, y1, x2, y2);
    return line.As<IUxGeEntity2d>();
}

// --- TrueType glyphs against fontTools ---------------------------------------------------------------

fonts_test::TaggedContour ChainSegmentEnds(const Points& chain) {
    fonts_test::TaggedContour ends;
    // A chain is one start point followed by three points for each cubic segment, so the segment
    // ends sit at indices 0, 3, 6 and so on. The last one is dropped when it falls on the first,
    // so a closed loop lists each end once: 7 points give ends 0, 3 and 6, and then only 0 and 3.
    for (std::size_t i = 0; i < chain.size(); i += 3) ends.push_back({chain[i].x, chain[i].y, true});
    if (ends.size() > 1 && std::abs(ends.back().x - ends.front().x) < 1e-12 &&
        std::abs(ends.back().y - ends.front().y) < 1e-12)
        ends.pop_back();
    return ends;
}

TEST(TrueTypeLayout, LetterOInDejaVuSansMatchesFontTools) {
    // A missing fontTools skips the test, while a missing font below fails it.
    if (!fonts_test::HasFontTools()) GTEST_SKIP() << "python3-fonttools is not installed";
    const auto file = fonts_test::DejaVuSansFile();
    ASSERT_FALSE(file.empty()) << "DejaVu Sans is not installed (fonts-dejavu-core)";
    const auto oracle = fonts_test::ReadWithFontTools(file, U"O");
    const double height = 10.0;
    const auto laidOut = LayOutAt(0, 0, {Item('O', TrueTypeStyle(u"DejaVu Sans", height, 1.0))});
    ASSERT_EQ(laidOut.size(), 1u);
    ASSERT_EQ(laidOut[0].outlines.size(), 2u);
    // Design units to the 1000-unit cell, the descent line moved to y = 0, the cell to the height.
    const double toCell = 1000.0 / (oracle.winAscent + oracle.winDescent);
    // The descent is rounded to a whole cell unit before it is added. With an ascent of 1500 and a
    // descent of 500, toCell is 0.5 and the descent 250, so a design point at y = 0 lands at 250 *
    // 10 / 1000 = 2.5 in the drawing.
    const double descent = std::round(oracle.winDescent * toCell);
    const double toDrawing = height / 1000.0;
    const auto& expected = oracle.glyphs.at(U'O').contours;
    ASSERT_EQ(expected.size(), 2u);
    for (std::size_t c = 0; c < 2; ++c) {
        // Only segment ends are compared, not the control points between them.
        fonts_test::TaggedContour mapped = fonts_test::SegmentEnds(expected[c]);
        for (auto& p : mapped) p = {p.x * toCell * toDrawing, (p.y * toCell + descent) * toDrawing, true};
        const Points chain = PointsOf(laidOut[0].outlines[c].Get());
        // One start point plus three for each segment leaves a remainder of 1.
        EXPECT_EQ(chain.size() % 3, 1u);
        // The value 0.01 is one cell unit at this height, 10 / 1000.
        const auto difference = fonts_test::LoopDifference(mapped, ChainSegmentEnds(chain), 0.01);
        // The difference is dereferenced only when the check fails, because the message is
        // evaluated only then; on success there is nothing to dereference.
        EXPECT_FALSE(difference) << "contour " << c << ": " << *difference;
    }
}

TEST(TrueTypeLayout, StraightGlyphSegmentsAreEndStartEnd) {
    const auto laidOut = LayOutAt(0, 0, {Item('L', TrueTypeStyle(u"DejaVu Sans", 10.0, 1.0))});
    ASSERT_EQ(laidOut.size(), 1u);
    ASSERT_FALSE(laidOut[0].outlines.empty());
    for (const auto& curve : laidOut[0].outlines) {
        const Points chain = PointsOf(curve.Get());
        ASSERT_EQ(chain.size() % 3, 1u);
        // An L has only straight edges. For a segment from S to E the chain reads S, E, S, E: with
        // i = 1, point 1 equals point 3 and point 2 equals point 0. The bound is written as i + 2
        // so that the unsigned size is never subtracted from.
        for (std::size_t i = 1; i + 2 < chain.size(); i += 3) {
            EXPECT_EQ(chain[i], chain[i + 2]) << "segment end at " << i;
            EXPECT_EQ(chain[i + 1], chain[i - 1]) << "segment start at " << i;
        }
    }
}

// The cell box runs from the black box's left to its right edge and from the insertion point's
// y up by the height.
TEST(TrueTypeLayout, CellBoxIsTheBlackBoxOverTheCell) {
    const double height = 10.0;
    const auto laidOut = LayOutAt(3, 4, {Item('B', TrueTypeStyle(u"DejaVu Sans", height, 1.0))});
    // The font is asked for at 1000 units high, so its metrics are in cell units and height / 1000
    // turns them into drawing units.
    fonts::FontDescription description{"DejaVu Sans", 1000};
    const auto outline = fonts::FontCache::Shared().OutlineOfAnsiCode(description, 'B');
    const double left = 3 + outline->metrics.originX * height / 1000;
    const double right = left + outline->metrics.blackBoxX * height / 1000;
    const Bounds box = BoundsOf(laidOut[0].box.Get());
    EXPECT_NEAR(box.xMin, left, kExact);
    EXPECT_NEAR(box.xMax, right, kExact);
    EXPECT_NEAR(box.yMin, 4, kExact);
    EXPECT_NEAR(box.yMax, 14, kExact);
    // Four corners, with the first repeated to close the rectangle.
    EXPECT_EQ(PointsOf(laidOut[0].box.Get()).size(), 5u);
}

// --- Straight layout ----------------------------------------------------------------------------------

TEST(StraightLayout, NextGlyphOriginIsTheSpacingRightOfTheInk) {
    const auto style = TrueTypeStyle(u"DejaVu Sans", 10.0, 1.0);
    const auto ab = LayOutAt(0, 0, Items("AB", style));
    const auto b = LayOutAt(0, 0, Items("B", style));
    ASSERT_EQ(ab.size(), 2u);
    const Points alone = OutlinePointsOf(b[0]);
    const Points inText = OutlinePointsOf(ab[1]);
    ASSERT_FALSE(alone.empty());
    // The same glyph laid out alone at 0 serves as reference, so the distance between matching
    // first points is the origin of the B within the text.
    const double origin = inText[0].x - alone[0].x;
    // The spacing is measured from the right edge of the ink of the A, not from its advance width
    // or its cell.
    EXPECT_NEAR(origin - InkRightOf(ab[0]), 1.0, kExact);
    ExpectPointsNear(inText, Shifted(alone, origin, 0), kExact);
    EXPECT_NEAR(BoundsOf(ab[1].box.Get()).xMin, BoundsOf(b[0].box.Get()).xMin + origin, kExact);
}

TEST(StraightLayout, LeadingSpacesAdvanceByHalfTheHeightAndTheSpacing) {
    const double height = 8.0, space = 1.5;
    const auto style = TrueTypeStyle(u"DejaVu Sans", height, space);
    const Points alone = OutlinePointsOf(LayOutAt(0, 0, Items("A", style))[0]);
    for (int spaces = 1; spaces <= 3; ++spaces) {
        SCOPED_TRACE(std::to_string(spaces) + " spaces");
        const auto laidOut = LayOutAt(0, 0, Items(std::string(spaces, ' ') + "A", style));
        ASSERT_EQ(laidOut.size(), static_cast<std::size_t>(spaces + 1));
        // Each space moves the pen by 0.5 * 8 + 1.5 = 5.5, so after three spaces the A starts at
        // 16.5.
        ExpectPointsNear(OutlinePointsOf(laidOut.back()), Shifted(alone, spaces * (0.5 * height + space), 0), kExact);
        for (int i = 0; i < spaces; ++i) {
            EXPECT_TRUE(laidOut[i].outlines.empty());
            const Bounds box = BoundsOf(laidOut[i].box.Get());
            // A space has no curves but still gets a box. The third one starts at 11 and is 4 wide
            // and 8 high; the spacing lies outside the box.
            EXPECT_NEAR(box.xMin, i * (0.5 * height + space), kExact);
            EXPECT_NEAR(box.xMax - box.xMin, 0.5 * height, kExact);
            EXPECT_NEAR(box.yMax - box.yMin, height, kExact);
        }
    }
}

TEST(StraightLayout, RotationTurnsGlyphsAndBoxesAboutTheInsertionPoint) {
    const auto style = TrueTypeStyle(u"DejaVu Sans", 10.0, 1.0);
    const ChainPoint insertion{5, 7};
    const auto flat = LayOutAt(insertion.x, insertion.y, Items("A B", style));
    // One angle of each sign pins down the direction of the turn. The text holds a space, so a box
    // without curves is turned as well.
    for (double degrees : {90.0, -30.0}) {
        SCOPED_TRACE(degrees);
        const auto turned = LayOutAt(insertion.x, insertion.y, Items("A B", style), degrees);
        ASSERT_EQ(turned.size(), flat.size());
        for (std::size_t i = 0; i < flat.size(); ++i) {
            ExpectPointsNear(OutlinePointsOf(turned[i]), Turned(OutlinePointsOf(flat[i]), degrees, insertion), 1e-9);
            ExpectPointsNear(PointsOf(turned[i].box.Get()), Turned(PointsOf(flat[i].box.Get()), degrees, insertion),
                             1e-9);
        }
    }
}

TEST(StraightLayout, ACharacterWithoutStyleLaysOutInTheNewItemStyle) {
    auto bare = Item('A', nullptr);
    // This item never has a style put on it, so it keeps whatever a new item starts with, while
    // the other is explicitly given a null style.
    auto styled = Make<IUxCharItem>(CLSID_UxCharItem);
    styled->put_CharItem('A');
    const auto withDefault = LayOutAt(0, 0, {styled});
    const auto withNone = LayOutAt(0, 0, {bare});
    ASSERT_EQ(withNone.size(), 1u);
    ASSERT_FALSE(OutlinePointsOf(withDefault[0]).empty());
    // A tolerance of 0 demands identical coordinates, as both items should go through the same
    // computation.
    ExpectPointsNear(OutlinePointsOf(withNone[0]), OutlinePointsOf(withDefault[0]), 0.0);
}

TEST(StraightLayout, NothingIsLaidOutWhenAlongTangentIsOff) {
    TextLayoutInput input;
    input.anchor = MakePoint(0, 0).As<IUxGeEntity2d>();
    input.characters = Items("AB", TrueTypeStyle(u"DejaVu Sans", 10.0, 1.0));
    input.alongTangent = false;
    EXPECT_TRUE(LayOut(input).empty());
    // Switched back on so that the next empty result can come only from the anchor.
    input.alongTangent = true;
    input.anchor = Make<IUxGeEntity2d>(CLSID_UxGeBound2d);  // neither a point nor a curve
    EXPECT_TRUE(LayOut(input).empty());
    // A null result pointer is an error, unlike the inputs above, which succeed with nothing laid
    // out.
    EXPECT_EQ(ux::text::LayOutText(input, nullptr), E_POINTER);
}

// --- SHX outlines through a stand-in service -------------------------------------------------------

// Answers a few character codes with the curve kinds the command library's service gives: a
// polyline and a segment for strokes and a Bezier chain for an arc; code 'O' answers a circular
// arc, the form in which an older service gave arcs.
class FakeShxService : public com::Object<com::NoModule, IUxExternObj> {
public:
    // On success the caller receives the reference to the set, because Detach gives it up here. An
    // unknown code returns S_FALSE with a null result; S_FALSE passes a SUCCEEDED test, so callers
    // have to look at the code or the pointer.
    HRESULT CalShxOutline(LONG nChar, IUxShxTextStyle* pStyle, ISet** pRes) override {
        if (!pRes) return E_POINTER;
        *pRes = nullptr;
        // Counted before the code is looked at, so requests for unknown characters count too.
        ++calls;
        lastStyle = com::ComPtr<IUxShxTextStyle>(pStyle);
        auto set = Make<ISet>(CLSID_Set);
        if (nChar == 'A') {
            auto polyline = Make<IUxGePolyline2d>(CLSID_UxGePolyline2d);
            polyline->Add(0, 0);
            polyline->Add(0.5, 1);
            polyline->Add(1, 0);
            set->Add(polyline.Get());
            auto bar = Make<IUxGeLineSeg2d>(CLSID_UxGeLineSeg2d);
            bar->set(0.25, 0.5, 0.75, 0.5);
            set->Add(bar.Get());
            auto hook = Make<IUxGeBezier>(CLSID_UxGeBezier);
            // The first element is spelled as a pair so that the type of the list can be deduced;
            // the others are then converted to it.
            for (auto [x, y] : {std::pair{1.0, 0.0}, {1.25, 0.0}, {1.5, 0.25}, {1.5, 0.5}}) hook->Add(x, y);
            set->Add(hook.Get());
        } else if (nChar == 'O') {
            auto circle = Make<IUxGeCircArc2d>(CLSID_UxGeCircArc2d);
            circle->setCR(MakePoint(0.5, 0.5).Get(), 0.5);
            set->Add(circle.Get());
        } else {
            return S_FALSE;
        }
        *pRes = set.Detach();
        return S_OK;
    }
    HRESULT GetShxFileType(BSTR, LONG* pRes) override {
        if (!pRes) return E_POINTER;
        *pRes = 0;
        return S_OK;
    }

    int calls = 0;
    // Holds a reference, so the style can still be compared after the layout has finished.
    com::ComPtr<IUxShxTextStyle> lastStyle;
};

class ShxLayout : public testing::Test {
protected:
    void SetUp() override {
        service_ = com::MakeObject<FakeShxService>();
        // The lambda owns a copy of the pointer, so the service lives at least as long as the
        // installed lookup.
        ux::SetShxOutlineServiceLookup([service = service_] { return com::ComPtr<IUxExternObj>(service.Get()); });
        style_ = Make<IUxShxTextStyle>(CLSID_UxShxTextStyle);
        ASSERT_EQ(style_->SetShxFontName(com::Bstr(u"txt"), com::Bstr(u"gbcbig")), S_OK);
        style_.As<IUxTextStyle>()->put_FontHeight(kHeight);
        style_.As<IUxTextStyle>()->put_FontSpace(kSpace);
    }
    // Clearing the lookup keeps this fake from answering in later tests, and drops the reference
    // held by the lambda.
    void TearDown() override { ux::SetShxOutlineServiceLookup(nullptr); }

    com::ComPtr<IUxTextStyle> Style() const { return style_.As<IUxTextStyle>(); }

    static constexpr double kHeight = 4.0;
    static constexpr double kSpace = 0.5;
    com::ComPtr<FakeShxService> service_;
    com::ComPtr<IUxShxTextStyle> style_;
};

// The service's curves are one unit high: every kind is scaled by the height and then placed.
TEST_F(ShxLayout, EveryCurveKindIsScaledByTheHeightAndPlaced) {
    const auto laidOut = LayOutAt(10, 20, {Item('A', Style())});
    ASSERT_EQ(laidOut.size(), 1u);
    ASSERT_EQ(laidOut[0].outlines.size(), 3u);
    EXPECT_EQ(service_->calls, 1);
    EXPECT_TRUE(com::SameObject(service_->lastStyle.Get(), style_.Get()));
    const auto placed = [](Points unit) {
        // For example, the unit point (0.5, 1) becomes (10 + 4 * 0.5, 20 + 4 * 1) = (12, 24).
        for (ChainPoint& p : unit) p = {10 + kHeight * p.x, 20 + kHeight * p.y};
        return unit;
    };
    ExpectPointsNear(PointsOf(laidOut[0].outlines[0].Get()), placed({{0, 0}, {0.5, 1}, {1, 0}}), kExact);
    ExpectPointsNear(PointsOf(laidOut[0].outlines[1].Get()), placed({{0.25, 0.5}, {0.75, 0.5}}), kExact);
    ExpectPointsNear(PointsOf(laidOut[0].outlines[2].Get()), placed({{1, 0}, {1.25, 0}, {1.5, 0.25}, {1.5, 0.5}}),
                     kExact);
    // The box is the ink's.
    const Bounds box = BoundsOf(laidOut[0].box.Get());
    EXPECT_NEAR(box.xMin, 10, kExact);
    // The right edge is the end of the Bezier hook, 10 + 1.5 * 4 = 16, and is held to a looser
    // tolerance than the other sides.
    EXPECT_NEAR(box.xMax, 10 + 1.5 * kHeight, 1e-3);
    EXPECT_NEAR(box.yMin, 20, kExact);
    EXPECT_NEAR(box.yMax, 20 + kHeight, kExact);
}

TEST_F(ShxLayout, ACircularArcIsScaledToo) {
    const auto laidOut = LayOutAt(10, 20, {Item('O', Style())});
    ASSERT_EQ(laidOut[0].outlines.size(), 1u);
    // Read through the arc interface because PointsOf doesn't accept arcs. The unit circle of
    // radius 0.5 about (0.5, 0.5) should become radius 2 about (12, 22).
    const auto circle = laidOut[0].outlines[0].As<IUxGeCircArc2d>();
    ASSERT_TRUE(circle);
    double radius = 0, x = 0, y = 0;
    com::ComPtr<IUxGePoint2d> centre;
    circle->get_radius(&radius);
    circle->get_center(centre.Put());
    centre->get(&x, &y);
    EXPECT_NEAR(radius, 0.5 * kHeight, kExact);
    EXPECT_NEAR(x, 10 + 0.5 * kHeight, kExact);
    EXPECT_NEAR(y, 20 + 0.5 * kHeight, kExact);
}

// Without a service, for a character the fonts lack, or for a style naming files outside the
// font folder, a character has no curves, a box of no width and advances by the spacing alone.
TEST_F(ShxLayout, CharactersWithoutOutlineTakeNoWidth) {
    const auto missing = LayOutAt(0, 0, {Item('A', Style()), Item('#', Style()), Item('A', Style())});
    ASSERT_EQ(missing.size(), 3u);
    EXPECT_TRUE(missing[1].outlines.empty());
    const Bounds box = BoundsOf(missing[1].box.Get());
    // The ink of the first A ends at 6, so the empty box sits at 6 + 0.5 = 6.5. With no width to
    // add, the last A starts one more spacing along, at 7.
    EXPECT_NEAR(box.xMin, 1.5 * kHeight + kSpace, kExact);
    EXPECT_NEAR(box.xMax, box.xMin, kExact);
    EXPECT_NEAR(box.yMax - box.yMin, kHeight, kExact);
    EXPECT_NEAR(PointsOf(missing[2].outlines[0].Get())[0].x, 1.5 * kHeight + 2 * kSpace, kExact);

    // Replaces the lookup that SetUp installed, so even the A, which the fake knows, comes back
    // without curves.
    ux::SetShxOutlineServiceLookup(nullptr);
    const auto noService = LayOutAt(0, 0, {Item('A', Style())});
    ASSERT_EQ(noService.size(), 1u);
    EXPECT_TRUE(noService[0].outlines.empty());
}

// A style of another library that hands out a path as its font name never reaches the service.
class PathNamingShxStyle : public com::Object<com::NoModule, IUxShxTextStyle, IUxTextStyle> {
public:
    HRESULT SetShxFontName(BSTR, BSTR) override { return S_OK; }
    HRESULT GetMainFontName(BSTR* pRes) override {
        *pRes = com::AllocBstr(u"../../etc/passwd");
        return S_OK;
    }
    HRESULT GetSubFontName(BSTR* pRes) override {
        *pRes = com::AllocBstr(u"");
        return S_OK;
    }
    // Height and spacing are ordinary values, which leaves the font name as the reason for getting
    // no outline.
    HRESULT get_FontHeight(double* pVal) override { return *pVal = 4.0, S_OK; }
    HRESULT put_FontHeight(double) override { return S_OK; }
    HRESULT get_FontSpace(double* pVal) override { return *pVal = 1.0, S_OK; }
    HRESULT put_FontSpace(double) override { return S_OK; }
    HRESULT get_VerAlign(LONG* pVal) override { return *pVal = 0, S_OK; }
    HRESULT put_VerAlign(LONG) override { return S_OK; }
    HRESULT get_TextStyleCode(LONG* pVal) override { return *pVal = 0, S_OK; }
    HRESULT put_TextStyleCode(LONG) override { return S_OK; }
    HRESULT get_TextStyleName(BSTR* pVal) override { return *pVal = nullptr, S_OK; }
    HRESULT put_TextStyleName(BSTR) override { return S_OK; }
};

TEST_F(ShxLayout, FontNamesWithAPathNeverReachTheService) {
    auto foreign = com::MakeObject<PathNamingShxStyle>();
    // The fake would answer an A with three curves, so an empty result can't come from an unknown
    // character.
    const auto laidOut = LayOutAt(0, 0, {Item('A', com::ComPtr<IUxTextStyle>(foreign.Get()))});
    ASSERT_EQ(laidOut.size(), 1u);
    EXPECT_TRUE(laidOut[0].outlines.empty());
    // Shows that the name was turned down before the service was asked, and not by the service
    // itself.
    EXPECT_EQ(service_->calls, 0);
}

// --- Layout along a curve ---------------------------------------------------------------------------

struct CurveCase {
    const char* name;
    double x1, y1, x2, y2;  // the base line
    // A fraction of the base line: 0.25 on a line of length 100 lands at 25, and 7.0 is held at
    // the end, 100.
    double param;
    // Positive values move to the left of the line's direction. For the line going up at x = 10, a
    // shift of 2 lands at x = 8.
    double normalShift;
    ChainPoint at;  // where the character's origin lands
    double tangentDegrees;
};

const CurveCase kCurveCases[] = {
    {"start of a line along x", 0, 0, 100, 0, 0.0, 0.0, {0, 0}, 0},
    {"middle", 0, 0, 100, 0, 0.25, 0.0, {25, 0}, 0},
    {"beyond the end is clamped", 0, 0, 100, 0, 7.0, 0.0, {100, 0}, 0},
    {"shifted 2 along the normal", 0, 0, 100, 0, 0.5, 2.0, {50, 2}, 0},
    {"line along y, shifted", 10, 0, 10, 100, 0.5, 2.0, {8, 50}, 90},
};

// GoogleTest finds this by argument-dependent lookup and shows the case name in its messages
// instead of the raw bytes.
void PrintTo(const CurveCase& c, std::ostream* os) { *os << c.name; }

class CurveLayoutCases : public ShxLayout, public testing::WithParamInterface<CurveCase> {};

TEST_P(CurveLayoutCases, EachCharacterSitsAtItsParameterTurnedToTheTangent) {
    const CurveCase& c = GetParam();
    // The straight layout at the origin gives the local shape that each case then moves into
    // place.
    const auto alone = LayOutAt(0, 0, {Item('A', Style())});
    TextLayoutInput input;
    input.anchor = MakeSegment(c.x1, c.y1, c.x2, c.y2);
    // All three characters share one parameter, so they land on the same spot: along a curve, the
    // characters before one don't push it forward.
    input.characters = {Item('A', Style(), c.param), Item(' ', Style(), c.param), Item('#', Style(), c.param)};
    input.normalShift = c.normalShift;
    input.rotateAngle = 45.0;  // not read along a curve
    const auto laidOut = LayOut(input);
    ASSERT_EQ(laidOut.size(), 3u);
    const auto expected = [&](const Points& local) {
        // Shifted first, then turned about the landing point, so the character's origin stays put.
        // In the last case the local point (4, 0) moves to (12, 50) and turns to (8, 54).
        return Turned(Shifted(local, c.at.x, c.at.y), c.tangentDegrees, c.at);
    };
    ExpectPointsNear(OutlinePointsOf(laidOut[0]), expected(OutlinePointsOf(alone[0])), 1e-9);
    ExpectPointsNear(PointsOf(laidOut[0].box.Get()), expected(PointsOf(alone[0].box.Get())), 1e-9);
    // A space is half the height wide; a character without outline is the spacing wide.
    const auto boxFrom = [](double width, double height) {
        // The points are compared index by index, so the order matters: from the top left
        // clockwise, and back to the start.
        return Points{{0, height}, {width, height}, {width, 0}, {0, 0}, {0, height}};
    };
    ExpectPointsNear(PointsOf(laidOut[1].box.Get()), expected(boxFrom(0.5 * kHeight, kHeight)), 1e-9);
    // Here the character without outline gets a box 0.5 wide, whereas in a straight layout its box
    // has no width.
    ExpectPointsNear(PointsOf(laidOut[2].box.Get()), expected(boxFrom(kSpace, kHeight)), 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Cases, CurveLayoutCases, testing::ValuesIn(kCurveCases),
                         [](const testing::TestParamInfo<CurveCase>& info) {
                             std::string name = info.param.name;
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so "shifted 2 along the normal" becomes
                             // "shifted_2_along_the_normal". Case names must still differ after
                             // the replacement.
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

}  // namespace
