// The layout of mark text on glyphs of known boxes (StubGlyphs.h): rows and columns by alignment
// type, lines, missing glyphs, the ellipse, italics, adjustments and the array bound.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "extensions/marktext/TextLayout.h"
#include "platform/com/Bstr.h"
#include "tests/extensions/marktext/StubGlyphs.h"

namespace {

using marktext_test::StubGlyphLayout;
using marrowby::Box;
using marrowby::UxDbMarkText;

// Lays out mark texts on stub glyphs of known size and compares the positions with numbers worked
// out by hand. The fixture tests build a text, write its settings, adjustments or transforms, and
// then call Regenerate or ConvertToContour before they read outlines and placements. CharBounds
// keeps one box per character in text order. A character without a bound gets NaN edges, so
// indexes still match the text and a missing glyph fails a numeric comparison instead of passing
// as a position. The last test needs no text and checks the alignment shifts on a plain box.
std::vector<Box> CharBounds(UxDbMarkText& mark) {
    std::vector<Box> boxes;
    for (const auto& set : mark.CharOutlines()) {
        const auto box = marrowby::BoundOfSet(set.Get());
        boxes.push_back(box.value_or(Box{NAN, NAN, NAN, NAN}));
    }
    return boxes;
}

// One text under one alignment type, with the expected edges for both directions. Each vector
// holds one entry per character, and its size is checked against the boxes found.
struct AlignCase {
    std::int16_t alignType;
    const char* text;
    std::vector<double> rowLefts;    // rows: left ink edges
    std::vector<double> columnTops;  // columns: top ink edges
};

// The numbers for "ab": the ink run is 6 + 1 + 4 = 11 in a length of 50, so 39 is left free. Type
// 0 starts at 0, type 1 at 39, type 2 at 39 / 2 = 19.5, and type 3 puts the last glyph at 50 - 4 =
// 46. For "a" alone 44 is free: the left edge is at 22 in a row, while in a column the bottom edge
// is at -22 and the top at -22 + 6 = -16.
TEST_F(StubGlyphLayout, RowsAndColumnsPlaceGlyphsByAlignType) {
    // Widths (and heights) 6 and 4, ColSpace 1, ExtendX and ExtendY 50.
    const AlignCase cases[] = {
        {0, "ab", {0, 7}, {0, -7}},
        {1, "ab", {39, 46}, {-39, -46}},
        {2, "ab", {19.5, 26.5}, {-19.5, -26.5}},
        {3, "ab", {0, 46}, {0, -46}},
        // One glyph spread: its box is centred along a row; in a column its bottom edge is half
        // the free length down.
        {3, "a", {22}, {-16}},
    };
    for (const AlignCase& c : cases) {
        // Directory 0 runs to the right and is measured by left edges; 1 runs downwards from y =
        // 0, so its top edges are negative.
        for (const std::int16_t directory : {0, 1}) {
            SCOPED_TRACE(testing::Message()
                         << "align " << c.alignType << " text " << c.text << " directory " << directory);
            auto mark = MarkText(c.text);
            mark->Settings().AlignType = c.alignType;
            mark->Settings().Directory = directory;
            mark->Regenerate();
            const auto boxes = CharBounds(*mark);
            const auto& expected = directory == 0 ? c.rowLefts : c.columnTops;
            ASSERT_EQ(boxes.size(), expected.size());
            for (std::size_t k = 0; k < boxes.size(); ++k)
                EXPECT_NEAR(directory == 0 ? boxes[k].xMin : boxes[k].yMax, expected[k], 1e-9) << k;
        }
    }
}

// The pair \r\n counts as one line break and takes no entry among the characters: two lines, three
// boxes. The gap of 1 is measured from the lower bottom edge of the first line to the top of the
// second, so glyphs of unequal height do not shrink it.
TEST_F(StubGlyphLayout, RowSpaceSeparatesTheInkOfLines) {
    auto mark = MarkText("ab\r\nc");
    mark->Regenerate();
    ASSERT_EQ(mark->TextLines().size(), 2u);
    const auto boxes = CharBounds(*mark);
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_NEAR(boxes[0].yMax, 0.0, 1e-9);
    EXPECT_NEAR(std::min(boxes[0].yMin, boxes[1].yMin) - boxes[2].yMax, 1.0, 1e-9);
}

TEST_F(StubGlyphLayout, ASpaceTakesTheMeanGlyphWidth) {
    auto mark = MarkText("a b");
    mark->Regenerate();
    const auto boxes = CharBounds(*mark);
    ASSERT_EQ(boxes.size(), 3u);
    // Mean width 5: a at 0, the space from 7 to 12, b from 13.
    EXPECT_NEAR(boxes[2].xMin, 13.0, 1e-9);
    // The space keeps its place in the outline list as a null entry, and NoOutlines stays 0
    // because the other characters do have outlines.
    EXPECT_EQ(mark->CharOutlines()[1], nullptr);
    EXPECT_EQ(mark->NoOutlines(), 0);
}

TEST_F(StubGlyphLayout, DegenerateTextsGiveOnlyFiniteCoordinates) {
    struct Case {
        const char* text;
        double hItalic, vItalic;
    };
    // No glyph at all, flat glyphs sheared both ways (a zero-height and zero-width shear box).
    for (const Case& c : {Case{"   ", 2.0, 2.0}, Case{"--", 2.0, 0.0}, Case{"", 2.0, 2.0}}) {
        SCOPED_TRACE(c.text);
        auto mark = MarkText(c.text);
        mark->Settings().HItalic = c.hItalic;
        mark->Settings().VItalic = c.vItalic;
        mark->Regenerate();
        for (const auto& placement : mark->CharPlacements()) {
            EXPECT_TRUE(std::isfinite(placement.x) && std::isfinite(placement.y));
            EXPECT_TRUE(std::isfinite(placement.width) && std::isfinite(placement.height));
        }
        for (const Box& box : CharBounds(*mark)) {
            // CharBounds gives NaN for characters without ink, which is right for spaces. A dash
            // has an outline, flat as it is, so NaN there must fail.
            if (std::isnan(box.xMin) && std::string(c.text).find('-') == std::string::npos) continue;
            EXPECT_TRUE(std::isfinite(box.xMin) && std::isfinite(box.xMax) && std::isfinite(box.yMin) &&
                        std::isfinite(box.yMax));
        }
        // A bound is expected here even for the empty text, and it must be finite.
        const auto bound = mark->GetOutlineBound(true);
        ASSERT_TRUE(bound);
        EXPECT_TRUE(std::isfinite(bound->xMin) && std::isfinite(bound->yMax));
    }
}

// The \P in the string breaks the line and makes no character, so three boxes remain. The row of
// dashes has ink height 0, from which no scale factor can be formed: it must keep height 0 and
// width 5, while the row with "a" comes out 1 high.
TEST_F(StubGlyphLayout, FittingFlatRowsToTheHeightLeavesThemFlat) {
    auto mark = MarkText("");
    LONG found = 0;
    mark->SetFontStyle(com::Bstr::FromUtf8("stub"), nullptr, 0, &found);
    com::ComPtr<IDispatch> converted;
    ASSERT_EQ(mark->ConvertToContour(com::Bstr::FromUtf8("--\\Pa"), converted.Put()), S_OK);
    const auto boxes = CharBounds(*mark);
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].Height(), 0.0);
    EXPECT_EQ(boxes[0].Width(), 5.0);
    EXPECT_NEAR(boxes[2].Height(), 1.0, 1e-12);
}

// With no glyph in the text there is no mean width for a space to take, so both placements keep
// the 1 by 1 cell, and NoOutlines reports 1.
TEST_F(StubGlyphLayout, AGlyphlessTextKeepsTheCellSize) {
    auto mark = MarkText("  ");
    mark->Regenerate();
    ASSERT_EQ(mark->CharPlacements().size(), 2u);
    EXPECT_EQ(mark->CharPlacements()[0].width, 1.0);
    EXPECT_EQ(mark->CharPlacements()[0].height, 1.0);
    EXPECT_EQ(mark->NoOutlines(), 1);
}

// A shear of 0.00005 counts as none: the tolerance of 1e-12 would catch even that small a shift.
// With 2.0 the top left corner moves by 2 while the bottom left corner stays at 0.
TEST_F(StubGlyphLayout, HorizontalItalicMovesTheTopOnly) {
    struct Case {
        double hItalic;
        double topShift;
    };
    for (const Case c : {Case{0.00005, 0.0}, Case{2.0, 2.0}}) {
        auto mark = MarkText("c");
        mark->Settings().HItalic = c.hItalic;
        mark->Regenerate();
        const auto* rectangle = mark->CharOutlines()[0].Get();
        const auto polyline = marrowby::CurveAt(const_cast<ISet*>(rectangle), 0).As<IUxGePolyline2d>();
        com::ComPtr<IUxGePoint2d> bottomLeft, topLeft;
        // The stub outline starts at the bottom left corner, and its fourth point is the top left
        // one.
        polyline->fitPointAt(0, bottomLeft.Put());
        polyline->fitPointAt(3, topLeft.Put());
        double x = 0, y = 0;
        bottomLeft->get(&x, &y);
        EXPECT_NEAR(x, 0.0, 1e-12) << c.hItalic;
        topLeft->get(&x, &y);
        EXPECT_NEAR(x, c.topShift, 1e-12) << c.hItalic;
    }
}

TEST_F(StubGlyphLayout, AnEllipsePutsTheEndsOfTheTextAtTheEndsOfTheArc) {
    struct Case {
        const char* text;
        double radius;
        std::vector<double> centresX;  // the points the glyphs stand on, all on the x axis
    };
    // Radius 10, from 0° through 180° counter-clockwise: the first character at (10, 0), the last
    // at (−10, 0). A radius below 0.001 leaves the measured positions: both glyphs at the origin.
    const Case cases[] = {{"a", 10.0, {10.0}}, {"ab", 10.0, {10.0, -10.0}}, {"ab", 0.0005, {0.0, 0.0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.text << " radius " << c.radius);
        auto mark = MarkText(c.text);
        mark->Settings().bEllipse = 1;
        mark->Settings().UpEllipse = 1;
        mark->Settings().RadioX = c.radius;
        mark->Settings().RadioY = c.radius;
        mark->Regenerate();
        const auto& placements = mark->CharPlacements();
        ASSERT_EQ(placements.size(), c.centresX.size());
        const auto boxes = CharBounds(*mark);
        for (std::size_t k = 0; k < placements.size(); ++k) {
            EXPECT_NEAR(placements[k].centreX, c.centresX[k], 1e-6) << k;
            EXPECT_NEAR(placements[k].centreY, 0.0, 1e-6) << k;
            // An arc of radius 0.0005 would put the centres 0.0005 from the origin, well outside
            // the 1e-6 above, so these checks tell a skipped arc from a tiny one.
            if (c.radius < 0.001) {
                EXPECT_NEAR(boxes[k].xMin, 0.0, 1e-12) << k;
            }
        }
    }
}

// Glyph "a" is 6 wide, and an increment of 0.5 makes it 6 × 1.5 = 9 with one entry or two. The
// offset of 3 shows only with two entries for the two characters.
TEST_F(StubGlyphLayout, AdjustmentsApplyOnlyWithOneEntryPerCharacter) {
    marrowby::CharAdjustment wider;
    wider.widthIncrement = 0.5;
    wider.xOffset = 3.0;
    for (const std::size_t entries : {1u, 2u}) {
        auto mark = MarkText("ab");
        mark->CharAdjustments().assign(entries, wider);
        mark->Regenerate();
        const auto boxes = CharBounds(*mark);
        // The size increments apply to every character with an entry; offsets only when every
        // character has one.
        EXPECT_NEAR(boxes[0].Width(), 9.0, 1e-9) << entries;
        EXPECT_NEAR(boxes[0].xMin, entries == 2 ? 3.0 : 0.0, 1e-9) << entries;
    }
}

TEST_F(StubGlyphLayout, TransformsReplayOnTheOutlinesAndTheArrayBoundGrows) {
    auto mark = MarkText("c");
    // The move is written straight into the history, so the shifted bound can only come from
    // Regenerate replaying it on fresh outlines.
    mark->TransformHistory().push_back({marrowby::MarkTransform::kMove, 5.0, 7.0, nullptr, nullptr});
    mark->Regenerate();
    auto bound = mark->GetOutlineBound(false);
    ASSERT_TRUE(bound);
    EXPECT_NEAR(bound->xMin, 5.0, 1e-9);
    EXPECT_NEAR(bound->yMax, 7.0, 1e-9);
    // Width 10 and ColumnOffset −12 give a pitch of −2: three columns reach 4 to the left.
    mark->Column = 3;
    mark->Row = 0;
    mark->ColumnOffset = -12.0;
    const auto array = mark->ComputeArrayBound();
    ASSERT_TRUE(array);
    // The text spans 5 to 15 after the move. Copies at 0, -2 and -4 give 5 - 4 = 1 on the left,
    // while the first copy still sets the right edge at 15.
    EXPECT_NEAR(array->xMin, 1.0, 1e-9);
    EXPECT_NEAR(array->xMax, 15.0, 1e-9);
    // Computing the bound raises the row count of 0 to 1 in the text itself.
    EXPECT_EQ(mark->Row, 1);
}

// Codes 1 to 3 attach at the top, 4 to 6 at mid height and 7 to 9 at the bottom, running left,
// centre, right. For code 5 the point is (5, -2), so the shift is (-5, 2). Codes outside 1 to 9,
// here 0 and 10, shift nothing.
TEST(TextLayout, AlignmentShiftsPutTheAttachmentPointAtTheOrigin) {
    const Box box{0.0, 10.0, -4.0, 0.0};
    const std::pair<int, ge::Point2d> cases[] = {{0, {0, 0}},  {1, {0, 0}},   {2, {-5, 0}},  {3, {-10, 0}},
                                                 {4, {0, 2}},  {5, {-5, 2}},  {6, {-10, 2}}, {7, {0, 4}},
                                                 {8, {-5, 4}}, {9, {-10, 4}}, {10, {0, 0}}};
    for (const auto& [code, shift] : cases) {
        const ge::Point2d got = marrowby::AlignmentShift(code, box);
        EXPECT_EQ(got.x, shift.x) << code;
        EXPECT_EQ(got.y, shift.y) << code;
    }
}

}  // namespace
