// Self-crossing and touching curves against shapely on random polylines: the crossing check agrees
// with is_simple and the data check's touching curves with intersects.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "commands/base/CommandHelpers.h"
#include "commands/base/DataChecker.h"
#include "tests/commands/base/CoreCurves.h"
#include "tests/support/Oracle.h"

namespace {

using namespace kestrix;
using namespace kestrix_test;

constexpr int kSets = 200;

// A polyline of a few random vertices in a 10 by 10 square; closed ones repeat their first vertex.
Points RandomPolyline(std::mt19937& random, int minVertices, int maxVertices, bool closed) {
    // The engine is passed in by reference, so successive polylines continue one sequence. A
    // closed polyline has one point more than the drawn count.
    std::uniform_real_distribution<double> coordinate(0, 10);
    std::uniform_int_distribution<int> count(minVertices, maxVertices);
    Points points(static_cast<size_t>(count(random)));
    // Braced values are evaluated left to right, so x is drawn before y.
    for (XY& p : points) p = {coordinate(random), coordinate(random)};
    if (closed) points.push_back(points.front());
    return points;
}

TEST(CurveChecksOracle, SelfCrossingAgreesWithShapelyIsSimple) {
    // The fixed seed repeats the engine's sequence, so a set number in a failure message can be
    // looked up again.
    std::mt19937 random(2027);
    std::vector<Points> curves;
    testing_support::Oracle oracle;
    for (int k = 0; k < kSets; ++k) {
        curves.push_back(RandomPolyline(random, 3, 8, k % 2 == 1));
        // Queries are collected first and answered together by one Run. The set number is the key
        // under which the answer is found, and the curves are kept for the second loop.
        oracle.Add("simple", std::to_string(k), testing_support::Points(curves.back()));
    }
    const auto answers = oracle.Run();
    int crossing = 0;
    for (int k = 0; k < kSets; ++k) {
        const bool simple = answers.at(std::to_string(k)).at(0) != 0;
        crossing += simple ? 0 : 1;
        EXPECT_EQ(CheckSelfIntersection(Polyline(curves[k]).Get()), simple ? 0 : 1)
            << "set " << k << ": " << testing::PrintToString(curves[k]);
    }
    // With 200 sets, between 51 and 149 must cross. A check that gave one constant answer could
    // otherwise agree with nearly every set.
    EXPECT_GT(crossing, kSets / 4) << "the sets cross often enough to tell";
    EXPECT_LT(crossing, kSets * 3 / 4);
}

TEST(CurveChecksOracle, TouchingCurvesAgreeWithShapelyIntersects) {
    auto app = core_test::Make<IZvApplication>(CLSID_ZvApplication);
    std::mt19937 random(31);
    std::vector<std::pair<Points, Points>> pairs;
    testing_support::Oracle oracle;
    for (int k = 0; k < kSets; ++k) {
        // In every third pair the second polyline is closed. With two drawn vertices that gives a
        // line running out and back over itself.
        pairs.emplace_back(RandomPolyline(random, 2, 4, false), RandomPolyline(random, 2, 4, k % 3 == 0));
        oracle.Add("lines_intersect", std::to_string(k),
                   testing_support::Points(pairs.back().first) + "\n" + testing_support::Points(pairs.back().second));
    }
    const auto answers = oracle.Run();
    int touching = 0;
    for (int k = 0; k < kSets; ++k) {
        // A new checker for each pair keeps the entities of earlier pairs out of the result, and
        // it is gone before the application is shut down at the end.
        DataChecker checker;
        checker.SetApplication(app.Get());
        checker.SetCheckFlags(kCheckTouchingCurves);
        checker.AddEntity(1, 10, Polyline(pairs[k].first).Get());
        checker.AddEntity(2, 10, Polyline(pairs[k].second).Get());
        const bool meet = answers.at(std::to_string(k)).at(0) != 0;
        touching += meet ? 1 : 0;
        // A touching pair is reported with both identifiers, in the order 1, 2; a pair that stays
        // apart gives an empty list.
        EXPECT_EQ(checker.Run(), meet ? (IdList{1, 2}) : IdList{})
            << "set " << k << ": " << testing::PrintToString(pairs[k].first) << " "
            << testing::PrintToString(pairs[k].second);
    }
    EXPECT_GT(touching, kSets / 4);
    EXPECT_LT(touching, kSets * 3 / 4);
    VARIANT_BOOL done = VARIANT_FALSE;
    app->ExitInstance(&done);
}

}  // namespace
