// The automatic lead-line calculator on contour items made here, without a drawing: nesting roles
// and directions (hand-worked and against shapely's containment), the start-point candidates and
// the parameters' bounds.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>

#include "commands/base/library/LibrarySettings.h"
#include "commands/machining/AutoLeadCalculator.h"
#include "commands/machining/LeadAttributes.h"
#include "tests/support/Oracle.h"

namespace {

using kestrix::AutoLeadCalculator;
using kestrix::GeoCurveEntity;
using kestrix::GeoEntityList;
using kestrix::LeadCandidate;
using kestrix::LeadContour;
using kestrix::PointArray;

// The contour item of the closed point list, starting at its first point, tagged with the id.
std::unique_ptr<GeoCurveEntity> Item(const PointArray& points, int32_t id) {
    auto item = std::make_unique<GeoCurveEntity>(std::make_unique<ge::Polyline2d>(points));
    item->importPointX = points.front().x;
    item->importPointY = points.front().y;
    // The tag comes back as the contour record's objectId, by which Nest finds the record.
    kestrix::SetTechOid(*item, id);
    return item;
}

// The counter-clockwise rectangle from its lower-left corner.
PointArray Rectangle(double x, double y, double w, double h) {
    return {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}, {x, y}};
}

// Gives segments + 1 points, counter-clockwise. The modulo turns the last index into 0, so the
// closing point equals the first exactly and not just within rounding.
PointArray Circle(double cx, double cy, double r, int segments = 36) {
    PointArray points;
    for (int k = 0; k <= segments; ++k) {
        const double a = 2 * M_PI * (k % segments) / segments;
        points.emplace_back(cx + r * std::cos(a), cy + r * std::sin(a));
    }
    return points;
}

// Each test gets a fresh fixture and with it a calculator of its own. Tests call Nest first and
// then read the returned map or calc_.contours.
class Calculator : public testing::Test {
protected:
    void SetUp() override {
        kestrix::LibrarySettings().WriteProfileString("AutoCalLeadInAndOutTrack", "ReserveBlockType", "1");
    }

    // The records after nesting, by id.
    std::map<int32_t, const LeadContour*> Nest(const std::vector<PointArray>& contours) {
        // Ids run from 1 in the order given, so shape k is found under k + 1. SetContours must
        // come before FindNesting, which works on the records made from the items. The map holds
        // bare pointers into calc_.contours: read them before the next call of Nest.
        GeoEntityList items;
        for (size_t k = 0; k < contours.size(); ++k) items.push_back(Item(contours[k], static_cast<int32_t>(k + 1)));
        calc_.SetContours(items);
        calc_.FindNesting();
        std::map<int32_t, const LeadContour*> byId;
        for (const auto& c : calc_.contours) byId[c->objectId] = c.get();
        return byId;
    }

    // Owns the contour records, so they outlive the items, which are local to Nest.
    AutoLeadCalculator calc_;
};

// Depth 0 takes role 0 and direction -1, depth 1 role 2 and direction 1, depth 2 role 1 and
// direction -1.
TEST_F(Calculator, NestedSquaresTakeRolesAndDirectionsByDepth) {
    struct Case {
        const char* name;
        std::vector<PointArray> squares;  // outermost first
        std::vector<int16_t> roles;
        std::vector<int16_t> directions;
    };
    const Case cases[] = {
        {"two", {Rectangle(0, 0, 100, 100), Rectangle(25, 25, 50, 50)}, {0, 2}, {-1, 1}},
        {"three",
         {Rectangle(0, 0, 100, 100), Rectangle(20, 20, 60, 60), Rectangle(40, 40, 20, 20)},
         {0, 2, 1},
         {-1, 1, -1}},
    };
    for (const Case& c : cases) {
        const auto byId = Nest(c.squares);
        for (size_t k = 0; k < c.squares.size(); ++k) {
            const LeadContour* contour = byId.at(static_cast<int32_t>(k + 1));
            EXPECT_EQ(contour->role, c.roles[k]) << c.name << " " << k;
            EXPECT_EQ(contour->startDirection, c.directions[k]) << c.name << " " << k;
        }
    }
}

// The fixed seed makes the same shapes on every run, so a failing index can be reproduced.
TEST_F(Calculator, RolesFollowTheContainmentDepthThatShapelyFinds) {
    // Nests of rectangles and circles, each strictly inside the one before, spread over a sheet.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<PointArray> shapes;
    for (int nest = 0; shapes.size() < 200; ++nest) {
        // Eight nests to a row, 120 apart. Nest 9 is centred on (180, 180). The outermost shape
        // reaches at most 50 from its centre, so neighbours stay at least 20 apart and never
        // contain each other.
        const double cx = (nest % 8) * 120.0 + 60.0, cy = (nest / 8) * 120.0 + 60.0;
        double size = 50.0;
        // The random value is below 1, so a nest has one to five shapes.
        const int depth = 1 + static_cast<int>(unit(random) * 5);
        for (int d = 0; d < depth && shapes.size() < 200; ++d) {
            if (unit(random) < 0.5)
                shapes.push_back(Rectangle(cx - size, cy - size * 0.8, 2 * size, 1.6 * size));
            else
                shapes.push_back(Circle(cx, cy, size * 0.79));
            // The factor lies between 0.45 and 0.60. After a circle of size 50, with radius 39.5,
            // the next size is at most 30. That rectangle measures 30 by 24 from its centre, which
            // puts its corners about 38.4 away, still inside the circle's 36 sides.
            size *= 0.45 + 0.15 * unit(random);  // a rectangle then still fits in the circle before it
        }
    }
    testing_support::Oracle oracle;
    // The number of shapes goes first, then the points of each, in the order in which the depths
    // come back.
    std::string fields = std::to_string(shapes.size());
    for (const PointArray& s : shapes) fields += " " + testing_support::Points(s);
    oracle.Add("depths", "all", fields);
    const auto answers = oracle.Run();
    ASSERT_EQ(answers.count("all"), 1u);
    const std::vector<double>& depths = answers.at("all");
    ASSERT_EQ(depths.size(), shapes.size() + 1);  // the depths, then the time
    const auto byId = Nest(shapes);
    for (size_t k = 0; k < shapes.size(); ++k) {
        const int depth = static_cast<int>(depths[k]);
        // The outermost shape has role 0; below it odd depths have role 2 and even depths role 1.
        // Depth 3 gives 2 and depth 4 gives 1.
        const int16_t role = depth == 0 ? 0 : depth % 2 == 1 ? 2 : 1;
        EXPECT_EQ(byId.at(static_cast<int32_t>(k + 1))->role, role) << k;
    }
}

TEST_F(Calculator, CornerCandidatesOfTheOtherBranchAreTheLastEightWithTheFirst) {
    // A clockwise octagon: side flag 1 against a negative area takes the list from its end.
    PointArray octagon = Circle(0, 0, 10, 8);
    // Circle runs counter-clockwise, so reversing it makes the area negative, as this branch
    // needs.
    std::reverse(octagon.begin(), octagon.end());
    calc_.settings.autoAdjustStartPos = 1;
    calc_.settings.autoAdjustStartPosToMidLine = 0;
    const auto byId = Nest({octagon});
    LeadContour& contour = *calc_.contours.front();
    // These two checks prove that the contour really reaches the branch under test.
    ASSERT_EQ(contour.sideFlag, 1);
    ASSERT_LT(contour.area, 0.0);
    std::vector<LeadCandidate> candidates;
    calc_.MakeCandidates(contour, candidates);
    // The octagon is stored as nine points, the first one repeated, yet has eight corners to start
    // from.
    EXPECT_EQ(candidates.size(), 8u);
}

TEST_F(Calculator, AMidLineStartIsTheMiddleOfTheFirstLongSideOrOfTheLongestRun) {
    struct Case {
        PointArray contour;
        ge::Point2d start;
    };
    // The first side of the 100 by 10 rectangle is longer than 40, so its middle (50, 0) is taken.
    // In the second, the first run of 30 goes from (10, 0) to (10, 30), with its middle at (10,
    // 15).
    const Case cases[] = {
        {Rectangle(0, 0, 100, 10), {50, 0}},
        // Sides of 10 and 30: no side beyond 40, the middle of the 30 run.
        {Rectangle(0, 0, 10, 30), {10, 15}},
    };
    for (const Case& c : cases) {
        // The second round uses the same calculator, so front() must be the contour just set.
        Nest({c.contour});
        std::vector<LeadCandidate> candidates;
        calc_.MakeCandidates(*calc_.contours.front(), candidates);
        ASSERT_EQ(candidates.size(), 1u);
        EXPECT_NEAR(candidates[0].point.x, c.start.x, 1e-9);
        EXPECT_NEAR(candidates[0].point.y, c.start.y, 1e-9);
    }
}

TEST(AutoLeadParameters, AHandEditedFileCannotAskForEndlessPassesOrNegativeLeads) {
    const auto& settings = kestrix::LibrarySettings();
    struct Case {
        const char* times;
        const char* bound;
        int32_t passes;
        double bound_read;
        double lead;
    };
    // Passes are capped at 32, so 1000 becomes 32 while 5 and 32 stay. A negative bound reads as
    // 0, and the lead of 2.5 is then cut down to that 0 as well.
    const Case cases[] = {{"1000", "10.0", 32, 10.0, 2.5}, {"5", "-4", 5, 0.0, 0.0}, {"32", "10.0", 32, 10.0, 2.5}};
    for (const Case& c : cases) {
        settings.WriteProfileString("AutoCalLeadInAndOutTrack", "AutoCheckTimes", c.times);
        settings.WriteProfileString("AutoCalLeadInAndOutTrack", "MaxLeadLineLen", c.bound);
        settings.WriteProfileString("AutoCalLeadInAndOutTrack", "InLeadLineLength", "2.5");
        // A new object is loaded after the three writes, so no value from the round before can
        // hide a key that was not read.
        kestrix::AutoLeadParameters p;
        p.Load();
        EXPECT_EQ(p.autoCheckTimes, c.passes) << c.times;
        EXPECT_EQ(p.maxLeadLineLen, c.bound_read) << c.bound;
        EXPECT_EQ(p.inLeadLineLength, c.lead) << c.bound;
    }
}

}  // namespace
