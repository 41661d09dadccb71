// The nesting of the path ordering against shapely: on seeded layouts of contours that never
// cross (plates holding rectangles and circles, some with a circle inside), each contour's
// parent is the smallest contour whose polygon holds all of its outline's points.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "app/technics/planning/PathOrdering.h"
#include "platform/ge/CircArc2d.h"
#include "platform/ge/Polyline2d.h"
#include "tests/support/Oracle.h"

namespace {

// Layout k is made from seed k + 1, so a failing layout number leads back to its seed.
constexpr int kLayouts = 40;
// Sets the step through an outline and is no upper limit. A rectangle's 5 points give step 1 and
// all are taken; 100 points give step 12 and 9 samples.
constexpr size_t kPointsPerContour = 8;

// A few points spread along the outline: enough to tell inside from outside for contours that
// never cross.
std::vector<ge::Point2d> Sample(const std::vector<ge::Point2d>& points) {
    std::vector<ge::Point2d> sample;
    const size_t step = std::max<size_t>(1, points.size() / kPointsPerContour);
    for (size_t i = 0; i < points.size(); i += step) sample.push_back(points[i]);
    return sample;
}

// The first corner is repeated as the fifth point to close the outline.
std::unique_ptr<kestrix::GeoEntity> Rectangle(double x0, double y0, double x1, double y1) {
    return std::make_unique<kestrix::GeoCurveEntity>(
        std::make_unique<ge::Polyline2d>(std::vector<ge::Point2d>{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}}));
}

std::unique_ptr<kestrix::GeoEntity> Circle(double cx, double cy, double r) {
    return std::make_unique<kestrix::GeoCurveEntity>(std::make_unique<ge::CircArc2d>(ge::Point2d(cx, cy), r));
}

kestrix::GeoEntityList Layout(uint32_t seed) {
    std::mt19937 random(seed);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    kestrix::GeoEntityList items;
    const int plates = pick(1, 4);
    for (int p = 0; p < plates; ++p) {
        const double x0 = p * 100.0, y0 = pick(0, 3) * 10.0;
        // Plates stand 100 apart and leave 2 free on each side, so neighbours are 4 apart and
        // never touch.
        items.push_back(Rectangle(x0 + 2, y0 + 2, x0 + 98, y0 + 98));
        for (int q = 0; q < 4; ++q) {
            // Puts the four cells at offsets 26 and 74 on both axes. A shape reaches at most 20
            // from its centre, so it covers 6 to 46 or 54 to 94, clear of the other cells and of
            // the plate's edge at 2 and 98.
            const double cx = x0 + 26 + (q % 2) * 48, cy = y0 + 26 + (q / 2) * 48;
            switch (pick(0, 3)) {
            case 0:
                break;
            case 1:
                items.push_back(Rectangle(cx - pick(5, 20), cy - pick(5, 20), cx + pick(5, 20), cy + pick(5, 20)));
                break;
            // Takes both 2 and 3, so half of the cells get a circle, a quarter a rectangle and a
            // quarter stay empty.
            default:
                items.push_back(Circle(cx, cy, pick(10, 20)));
                if (pick(0, 1)) items.push_back(Circle(cx + pick(-3, 3), cy + pick(-3, 3), pick(2, 6)));
            }
        }
    }
    // Shuffled so that the nesting cannot rely on a plate coming before what it holds.
    std::shuffle(items.begin(), items.end(), random);
    return items;
}

// Works in two passes: every layout is ordered and its questions are queued, then the oracle runs
// once and the answers are compared. Layouts and orderings are both kept until the end, as the
// nodes are looked at again in the second pass.
TEST(PathOrderingOracle, NestingAgreesWithShapely) {
    testing_support::Oracle oracle;
    std::vector<kestrix::GeoEntityList> layouts;
    std::vector<std::unique_ptr<technics::PathOrdering>> orderings;
    for (int k = 0; k < kLayouts; ++k) {
        layouts.push_back(Layout(static_cast<uint32_t>(k + 1)));
        auto ordering = std::make_unique<technics::PathOrdering>();
        ordering->mode = 1;
        ordering->nestFlags = 1;
        ordering->Build(layouts.back());
        std::vector<kestrix::GeoEntity*> out;
        std::vector<int16_t> codes;
        ASSERT_EQ(ordering->Order(out, codes), 1);
        const auto& nodes = ordering->Nodes();
        for (size_t d = 0; d < nodes.size(); ++d) {
            std::vector<ge::Point2d> others;
            for (size_t a = 0; a < nodes.size(); ++a) {
                // Contour d is left out of its own question. The second pass skips it in the same
                // place, or the answers would be matched to the wrong contours.
                if (a == d) continue;
                const std::vector<ge::Point2d> sample = Sample(nodes[a].outline->points());
                others.insert(others.end(), sample.begin(), sample.end());
            }
            oracle.Add("inside", std::to_string(k) + "_" + std::to_string(d),
                       testing_support::Points(nodes[d].outline->points()) + " " + testing_support::Points(others));
        }
        orderings.push_back(std::move(ordering));
    }
    const auto answers = oracle.Run();
    for (int k = 0; k < kLayouts; ++k) {
        const auto& nodes = orderings[static_cast<size_t>(k)]->Nodes();
        // contains[d][a]: every point of a lies strictly inside d.
        std::vector<std::vector<bool>> contains(nodes.size(), std::vector<bool>(nodes.size(), false));
        for (size_t d = 0; d < nodes.size(); ++d) {
            const std::vector<double>& answer = answers.at(std::to_string(k) + "_" + std::to_string(d));
            // Runs through the one flat list of answers for d, which holds the samples of each
            // other contour in rising order of a.
            size_t at = 0;
            for (size_t a = 0; a < nodes.size(); ++a) {
                if (a == d) continue;
                bool all = true;
                // The answer is read before all is tested. The other way round, the first point
                // found outside would stop the cursor from advancing and shift the answers of
                // every later contour.
                for (size_t i = 0; i < Sample(nodes[a].outline->points()).size(); ++i) all = answer[at++] > 0 && all;
                contains[d][a] = all;
            }
        }
        for (size_t a = 0; a < nodes.size(); ++a) {
            int expected = -1;
            for (size_t d = 0; d < nodes.size(); ++d) {
                // Of several holders the smallest wins: a circle inside a circle on a plate gets
                // the outer circle, not the plate. A contour nobody holds keeps -1.
                if (contains[d][a] && (expected < 0 || nodes[d].area < nodes[static_cast<size_t>(expected)].area)) {
                    expected = static_cast<int>(d);
                }
            }
            EXPECT_EQ(nodes[a].parent, expected) << "layout " << k << " node " << a;
        }
    }
}

}  // namespace
