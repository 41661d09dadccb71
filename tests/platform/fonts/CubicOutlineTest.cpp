// A font with cubic (CFF) outlines, written by fontTools into a folder of the catalog: its curves
// kept as cubic records on request, or given as quadratic splines that follow them closely.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/fonts/FontCatalog.h"
#include "platform/fonts/FontFace.h"
#include "platform/fonts/ScaledFont.h"
#include "platform/fonts/detail/DesignOutline.h"
#include "tests/platform/fonts/FontTestSupport.h"
#include "tests/support/TempFolder.h"

namespace fonts {
namespace {

// Writes a small cubic font into a temporary folder, loads it through a catalog and compares its
// outlines and metrics with known values. The fixture writes and opens the font and keeps the
// writer's own record of the glyphs as the reference. Cubic outlines are compared with that record
// directly. Quadratic ones are sampled and measured by their distance from the reference curve,
// for which the helpers convert fixed-point contours to doubles and evaluate points along them.
constexpr const char* kFamily = "Orvane Cubic Test";

// Changes only the number format: curve types, point order and the grouping into records stay, and
// Sampled leaves the splitting into pieces to ExplicitSegments.
detail::DesignContour ToDesign(const NativeContour& contour) {
    const auto point = [](const FixedPoint& p) {
        return detail::DesignPoint{DoubleFromFixed(p.x), DoubleFromFixed(p.y)};
    };
    detail::DesignContour out{point(contour.start), {}};
    for (const NativeCurve& curve : contour.curves) {
        detail::DesignCurve designCurve{curve.type, {}};
        for (const FixedPoint& p : curve.points) designCurve.points.push_back(point(p));
        out.curves.push_back(designCurve);
    }
    return out;
}

// Points along the explicit pieces of a contour.
std::vector<detail::DesignPoint> Sampled(const detail::DesignContour& contour, int perPiece) {
    std::vector<detail::DesignPoint> points;
    for (const detail::Segment& segment : detail::ExplicitSegments(contour)) {
        // Both ends of a piece are included, so a join between two pieces appears twice, which
        // does not matter for a nearest distance.
        for (int i = 0; i <= perPiece; ++i) {
            // A fresh copy for each `t`, because the evaluation below overwrites the points.
            std::array<detail::DesignPoint, 4> p = segment.points;
            const double t = static_cast<double>(i) / perPiece;
            // De Casteljau's scheme: each level replaces the points by blends of neighbours, so a
            // cubic's four become three, two and then one, left in p[0]. Going up in `k` keeps p[k
            // + 1] unblended until it has been used. For a line from (0, 0) to (10, 0), t = 0.5
            // gives (5, 0).
            for (int level = segment.degree; level > 0; --level)
                for (int k = 0; k < level; ++k)
                    p[k] = {p[k].x + (p[k + 1].x - p[k].x) * t, p[k].y + (p[k + 1].y - p[k].y) * t};
            points.push_back(p[0]);
        }
    }
    return points;
}

// Measures to the nearest sample and not to the curve between samples, so the result can be
// slightly too large. An empty cloud gives infinity, which fails an upper limit instead of passing
// it.
double Distance(const detail::DesignPoint& point, const std::vector<detail::DesignPoint>& cloud) {
    double best = INFINITY;
    for (const auto& q : cloud) best = std::min(best, std::hypot(point.x - q.x, point.y - q.y));
    return best;
}

class CffFont : public testing::Test {
protected:
    // The font has to be in the folder before the catalog is built over it. A skip or a failed
    // ASSERT here also keeps the test body from running.
    void SetUp() override {
        if (!fonts_test::HasFontTools()) GTEST_SKIP() << "python3-fonttools is not installed";
        oracle_ = fonts_test::WriteCubicTestFont(folder_ / "OrvaneCubicTest.otf", kFamily);
        ASSERT_TRUE(oracle_.glyphs.count(U'O'));
        catalog_ = std::make_unique<FontCatalog>(std::vector<std::filesystem::path>{folder_.path()});
        FontDescription description;
        description.faceName = kFamily;
        const auto resolved = catalog_->Resolve(description);
        ASSERT_TRUE(resolved);
        ASSERT_FALSE(resolved->fallback);
        EXPECT_EQ(resolved->font.format, OutlineFormat::Cff);
        face_ = FontFace::Open(resolved->font.file, resolved->font.faceIndex);
    }

    // Declared first and so destroyed last, after the catalog and the face that were loaded from
    // it.
    testing_support::TempFolder folder_;
    fonts_test::OracleFont oracle_;
    std::unique_ptr<FontCatalog> catalog_;
    std::shared_ptr<const FontFace> face_;
};

// Cell 800 + 200 = 1000 design units, so a font 1000 high is at design size.
TEST_F(CffFont, CubicsKeptOnRequestAreTheFontsOwn) {
    const GlyphOutline outline = ScaledFont(face_, 1000).Outline(U'O', OutlineOptions{true});
    ASSERT_EQ(outline.status, GlyphStatus::Found);
    const auto actual = fonts_test::Flatten(outline.contours);
    const auto& expected = oracle_.glyphs.at(U'O').contours;
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t c = 0; c < actual.size(); ++c) {
        EXPECT_TRUE(std::all_of(outline.contours[c].curves.begin(), outline.contours[c].curves.end(),
                                [](const NativeCurve& curve) { return curve.type == CurveType::CubicSpline; }));
        // Holds a value only when the loops differ, so it is read only in the failure message.
        const auto difference = fonts_test::LoopDifference(expected[c], actual[c], 0.01);
        EXPECT_FALSE(difference) << "contour " << c << ": " << *difference;
    }
}

TEST_F(CffFont, QuadraticSplinesFollowTheCubicsWithinATenThousandthOfTheEm) {
    const GlyphOutline outline = ScaledFont(face_, 1000).Outline(U'O');
    const auto& expected = oracle_.glyphs.at(U'O').contours;
    ASSERT_EQ(outline.contours.size(), expected.size());
    for (std::size_t c = 0; c < expected.size(); ++c) {
        const detail::DesignContour contour = ToDesign(outline.contours[c]);
        for (const auto& curve : contour.curves) EXPECT_EQ(curve.type, CurveType::QuadraticSpline);
        // The cubic contour from the oracle's points, sampled densely.
        detail::DesignContour cubic{{expected[c][0].x, expected[c][0].y}, {{CurveType::CubicSpline, {}}}};
        // Ends on index `size`, which wraps to point 0 and closes the contour: 12 points are added
        // as 1 to 11 and then 0, making four cubics of three points each. This needs point 0 to
        // lie on the curve and the contour to have no straight sides.
        for (std::size_t i = 1; i <= expected[c].size(); ++i) {
            const auto& p = expected[c][i % expected[c].size()];
            cubic.curves[0].points.push_back({p.x, p.y});
        }
        // Far denser than the 40 steps of the checked contour, since wide gaps between reference
        // points would count as error.
        const auto exact = Sampled(cubic, 3000);
        double worst = 0.0;
        for (const auto& point : Sampled(contour, 40)) worst = std::max(worst, Distance(point, exact));
        // A ten-thousandth of the 1000-unit em is 0.1; the 0.01 is an allowance on top.
        EXPECT_LE(worst, 0.1 + 0.01) << "contour " << c;
        // Every on-curve point of the font is one of the outline's.
        const auto points = fonts_test::Flatten(outline.contours[c]);
        for (const auto& p : expected[c]) {
            // Control points of the cubics have no counterpart in a quadratic outline, so only
            // points on the curve are looked for.
            if (!p.onCurve) continue;
            EXPECT_TRUE(std::any_of(points.begin(), points.end(),
                                    [&](const fonts_test::TaggedPoint& q) {
                                        return q.onCurve && std::abs(q.x - p.x) < 0.01 && std::abs(q.y - p.y) < 0.01;
                                    }))
                << "(" << p.x << ", " << p.y << ")";
        }
    }
}

TEST_F(CffFont, MetricsComeFromTheFontsTables) {
    const ScaledFont font(face_, 1000);
    const TextMetrics metrics = font.Metrics();
    EXPECT_EQ(metrics.ascent, 800);
    EXPECT_EQ(metrics.descent, 200);
    // Ascent and descent add up to the em of 1000, which leaves no internal leading.
    EXPECT_EQ(metrics.internalLeading, 0);
    EXPECT_EQ(metrics.aveCharWidth, 600);
    const GlyphOutline o = font.Outline(U'O');
    EXPECT_EQ(o.metrics, (GlyphMetrics{660, 660, 20, 680, 700, 0}));
    const GlyphOutline l = font.Outline(U'L');
    ASSERT_EQ(l.contours.size(), 1u);
    // The straight sides of the L share one line record instead of having one each.
    ASSERT_EQ(l.contours[0].curves.size(), 1u);
    EXPECT_EQ(l.contours[0].curves[0].type, CurveType::Line);
    // A character the font lacks is reported through the status.
    EXPECT_EQ(font.Outline(U'Q').status, GlyphStatus::MissingGlyph);
}

}  // namespace
}  // namespace fonts
