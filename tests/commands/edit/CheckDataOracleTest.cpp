// The data check against shapely on random small drawings: the self-intersection box reports the
// curves that are not simple, the intersection box (tolerance 0) the curves that meet another one,
// where a curve already reported is passed over by the later pairs (so that of three curves that
// meet in a row, the third one is met only by a reported curve and stays unreported).
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>

#include "commands/edit/check/CheckDataOverlapCmd.h"
#include "tests/commands/edit/CurveCommandFixture.h"
#include "tests/support/Oracle.h"

namespace {

using namespace kestrix;
using namespace kestrix_test;

// Twenty drawings of four curves make 80 questions about single curves and 20 * 6 = 120 about
// pairs.
constexpr int kDrawings = 20;
constexpr int kCurvesPerDrawing = 4;

class CheckDataOracle : public CurveCommandFixture {
protected:
    void SetUp() override {
        CurveCommandFixture::SetUp();
        SetSetting("DataCheck", "CheckLayerCode", "-1");
        tool = Activate<CheckDataOverlapCmd>();
    }
    void TearDown() override {
        tool = nullptr;
        CurveCommandFixture::TearDown();
    }
    // The selection is emptied first, because the curves selected by the previous check would
    // otherwise still be there when the next one starts. The result is a set, as the order of
    // reporting does not matter.
    std::set<LONG> Reported(const DataCheckChoices& choices) {
        Select({});
        RunDataCheck(tool, choices);
        const auto ids = Selected();
        return {ids.begin(), ids.end()};
    }
    com::ComPtr<CheckDataOverlapCmd> tool;
};

TEST_F(CheckDataOracle, ReportedCurvesAgreeWithShapely) {
    // The fixed seed makes a failing drawing come up again on the next run with the same standard
    // library.
    std::mt19937 random(84);
    std::uniform_real_distribution<double> coordinate(0, 100);
    std::vector<std::vector<Points>> drawings(kDrawings);
    testing_support::Oracle oracle;
    for (int d = 0; d < kDrawings; ++d) {
        for (int c = 0; c < kCurvesPerDrawing; ++c) {
            // Four points make three segments, the fewest with which an open polyline can cross
            // itself properly: the third over the first.
            Points points(4);
            for (XY& p : points) p = {coordinate(random), coordinate(random)};
            drawings[d].push_back(points);
            // Keys such as "s3_1" for a curve and "i3_1_2" for a pair tie each answer to its
            // drawing. All questions are collected first, so that a single run of the oracle
            // answers them.
            const std::string key = std::to_string(d) + "_" + std::to_string(c);
            oracle.Add("simple", "s" + key, testing_support::Points(points));
        }
        for (int c = 0; c < kCurvesPerDrawing; ++c)
            for (int o = c + 1; o < kCurvesPerDrawing; ++o)
                oracle.Add("lines_intersect",
                           "i" + std::to_string(d) + "_" + std::to_string(c) + "_" + std::to_string(o),
                           testing_support::Points(drawings[d][c]) + "\n" + testing_support::Points(drawings[d][o]));
    }
    const auto answers = oracle.Run();
    // Without answers the at() calls below would throw, so the test stops here.
    ASSERT_FALSE(answers.empty());
    int crossingSeen = 0, meetingSeen = 0;
    for (int d = 0; d < kDrawings; ++d) {
        system_->Clear();
        std::vector<LONG> ids;
        for (const Points& points : drawings[d]) ids.push_back(AddPolyline(points));
        std::set<LONG> crossing, meeting;
        // An answer of 0 means that shapely does not find the curve simple.
        for (int c = 0; c < kCurvesPerDrawing; ++c)
            if (answers.at("s" + std::to_string(d) + "_" + std::to_string(c)).at(0) == 0) crossing.insert(ids[c]);
        // Replays the tool's passing-over rule. If 0 meets 1 and 1 meets 2, but 0 does not meet 2,
        // the pass for 0 reports 0 and 1, the pass for 1 is skipped and 2 stays out. If 0 meets
        // both 1 and 2, all three are reported, since a pass that has begun goes on to its end.
        for (int c = 0; c < kCurvesPerDrawing; ++c) {
            if (meeting.count(ids[c])) continue;
            for (int o = c + 1; o < kCurvesPerDrawing; ++o)
                if (!meeting.count(ids[o]) &&
                    answers.at("i" + std::to_string(d) + "_" + std::to_string(c) + "_" + std::to_string(o)).at(0) != 0)
                    meeting.insert({ids[c], ids[o]});
        }
        crossingSeen += static_cast<int>(crossing.size());
        meetingSeen += static_cast<int>(meeting.size());
        EXPECT_EQ(Reported({.selfIntersect = true, .overlapTolerance = "0.000001"}), crossing) << "drawing " << d;
        EXPECT_EQ(Reported({.intersect = true}), meeting) << "drawing " << d;
    }
    // Two empty sets would also agree, so the totals make sure that both kinds of failure did
    // occur.
    EXPECT_GT(crossingSeen, 0) << "the drawings cross themselves often enough to tell";
    EXPECT_GT(meetingSeen, 0);
}

}  // namespace
