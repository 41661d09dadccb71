// Scan-line crossings against shapely's boundary ∩ line on seeded simple polygons.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "app/technics/planning/PlanningGeometry.h"
#include "tests/commands/base/RandomPolygons.h"
#include "tests/support/Oracle.h"

namespace {

// 200 outlines with 50 heights each make 10,000 scan lines, sent to the oracle as one query per
// outline.
constexpr int kPolygonCount = 200;
constexpr int kHeightCount = 50;

// Seeded heights inside the polygon's y range, none within 1e-6 of a vertex.
std::vector<double> Heights(const kestrix::PointArray& outline, std::mt19937& random) {
    // The bounds start from the first vertex, so the outline must not be empty.
    double low = outline.front().y, high = low;
    for (const ge::Point2d& p : outline) low = std::min(low, p.y), high = std::max(high, p.y);
    std::uniform_real_distribution<double> pick(low, high);
    std::vector<double> heights;
    // A rejected height is drawn again, so the result has exactly kHeightCount entries; the
    // outline needs some extent in y for this to end.
    while (heights.size() < kHeightCount) {
        const double y = pick(random);
        bool nearVertex = false;
        // At a vertex the scan line counts by its half-open edge rule, while shapely reports the
        // touching point itself, so the counts could differ.
        for (const ge::Point2d& p : outline) nearVertex = nearVertex || std::abs(p.y - y) < 1e-6;
        if (!nearVertex) heights.push_back(y);
    }
    return heights;
}

TEST(PlanningGeometryOracle, CrossingsMatchShapely) {
    const auto outlines = kestrix_test::RandomStarPolygons(kPolygonCount, {24, 3.0, 10.0}, 4711);
    // One generator serves all outlines in turn, so the heights of each depend on the outlines
    // before it.
    std::mt19937 random(17);
    testing_support::Oracle oracle;
    std::vector<std::vector<double>> heights;
    for (size_t k = 0; k < outlines.size(); ++k) {
        heights.push_back(Heights(outlines[k], random));
        oracle.Add("scan", std::to_string(k),
                   testing_support::Points(outlines[k]) + " " + testing_support::Nums(heights[k]));
    }
    const auto answers = oracle.Run();
    ASSERT_EQ(answers.size(), outlines.size());
    for (size_t k = 0; k < outlines.size(); ++k) {
        const std::vector<double>& answer = answers.at(std::to_string(k));
        // The answer is flat: for each height a count, then that many x values. With 2, 1.5, 4.0,
        // 2, ... the cursor goes from 0 to 1, then to 3, the next count.
        size_t at = 0;
        for (const double y : heights[k]) {
            ASSERT_LT(at, answer.size());
            const size_t count = static_cast<size_t>(answer[at++]);
            std::vector<double> xs;
            technics::IntersectScanLineWithPolyline(outlines[k], -1000.0, 1000.0, y, xs);
            // Equal sizes keep the index below within xs; the values are compared by position, so
            // both sides must list crossings in the same order.
            ASSERT_EQ(xs.size(), count) << "polygon " << k << " y " << y;
            for (size_t i = 0; i < count; ++i) EXPECT_NEAR(xs[i], answer[at + i], 1e-9) << "polygon " << k;
            at += count;
        }
    }
}

}  // namespace
