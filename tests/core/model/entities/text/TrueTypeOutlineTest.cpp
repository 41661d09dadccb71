// Glyph outlines in native form turned into Bezier chains, worked by hand.
#include <gtest/gtest.h>

#include "core/model/entities/text/TrueTypeOutline.h"

namespace {

using ux::text::ChainPoint;
using Points = std::vector<ChainPoint>;

fonts::FixedPoint Fx(double x, double y) { return {fonts::FixedFromDouble(x), fonts::FixedFromDouble(y)}; }

fonts::NativeCurve Record(fonts::CurveType type, std::vector<fonts::FixedPoint> points) {
    return {type, std::move(points)};
}

// Cell units from whole device units with the descent line at y = 0.
ChainPoint Cell(double x, double y, double descent) { return {0.001 * x, 0.001 * (y + descent)}; }

TEST(GlyphChains, StraightLinesBecomeEndStartEndAndOpenContoursClose) {
    const fonts::NativeContour open{Fx(0, 0), {Record(fonts::CurveType::Line, {Fx(10, 0), Fx(10, 20)})}};
    const auto chains = ux::text::ChainsFromNativeContours({open}, 200);
    ASSERT_EQ(chains.size(), 1u);
    const double d = 200;
    EXPECT_EQ(chains[0], (Points{Cell(0, 0, d),                                     //
                                 Cell(10, 0, d), Cell(0, 0, d), Cell(10, 0, d),     //
                                 Cell(10, 20, d), Cell(10, 0, d), Cell(10, 20, d),  //
                                 Cell(0, 0, d), Cell(10, 20, d), Cell(0, 0, d)}));  // closing

    const fonts::NativeContour closed{Fx(0, 0), {Record(fonts::CurveType::Line, {Fx(10, 0), Fx(0, 0)})}};
    EXPECT_EQ(ux::text::ChainsFromNativeContours({closed}, 0)[0].size(), 7u) << "no closing segment";
}

// Points are rounded halves up (also below zero); midpoints are taken on the 16.16 values and
// truncated toward zero; the cubic's controls are divided in whole units, truncated toward zero.
TEST(GlyphChains, QuadraticSplinesBecomeCubicsInWholeUnits) {
    const fonts::NativeContour contour{
        Fx(0, 0), {Record(fonts::CurveType::QuadraticSpline, {Fx(10.5, 20.25), Fx(-11.5, 5.0), Fx(-20.0, -0.5)})}};
    const auto chains = ux::text::ChainsFromNativeContours({contour}, 0);
    ASSERT_EQ(chains.size(), 1u);
    // Rounded: B1 (11, 20), B2 (-11, 5), B3 (-20, 0). Midpoint of the raw B1 and B2: (-0.5, 12.625),
    // rounded (0, 13). Piece 1: S (0, 0), B1 (11, 20), E (0, 13): controls (0 + 22/3, 0 + 40/3) =
    // (7, 13) and (11 + (-11)/3, 20 + (-7)/3) = (8, 18). Piece 2: S (0, 13), B2 (-11, 5), E (-20, 0):
    // controls (0 + (-22)/3, 13 + (-16)/3) = (-7, 8) and (-11 + (-9)/3, 5 + (-5)/3) = (-14, 4).
    // The contour ends away from its start and closes with (start, last, start).
    EXPECT_EQ(chains[0], (Points{Cell(0, 0, 0),                                     //
                                 Cell(7, 13, 0), Cell(8, 18, 0), Cell(0, 13, 0),    //
                                 Cell(-7, 8, 0), Cell(-14, 4, 0), Cell(-20, 0, 0),  //
                                 Cell(0, 0, 0), Cell(-20, 0, 0), Cell(0, 0, 0)}));
}

TEST(GlyphChains, ContoursOfOnePointAndCubicRecordsAddNothing) {
    const fonts::NativeContour lone{Fx(5, 5), {}};
    const fonts::NativeContour cubicOnly{Fx(5, 5),
                                         {Record(fonts::CurveType::CubicSpline, {Fx(1, 1), Fx(2, 2), Fx(3, 3)})}};
    const fonts::NativeContour single{Fx(5, 5), {Record(fonts::CurveType::QuadraticSpline, {Fx(1, 1)})}};
    EXPECT_TRUE(ux::text::ChainsFromNativeContours({lone, cubicOnly, single}, 100).empty());
}

}  // namespace
