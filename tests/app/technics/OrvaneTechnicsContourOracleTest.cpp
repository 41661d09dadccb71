// Contour preparation on a seeded table of 100 contours (star polygons with overlap or gap,
// circles drawn both ways, open polylines with gap optimisation), checked by shapely
// (tests/support/cut_oracle.py): foot point by project, overlap and gap ends by interpolate,
// lengths, and the direction of every circle by LinearRing.is_ccw.
#include <cmath>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/app/technics/CutTestSupport.h"
#include "tests/support/Oracle.h"
#include "tests/support/RunCommand.h"
#include "tests/support/TempFolder.h"

namespace {

using cut_test::Circle;
using cut_test::Contour;
using cut_test::CutTest;
using kestrix::PointArray;
using testing_support::Num;
using testing_support::Points;

// A star of n tips around (cx, cy), radii alternating r and r / 2: never taken for a circle.
PointArray Star(std::mt19937& random, double cx, double cy, double r, int n, bool clockwise) {
    // Each radius is scaled on its own, so tips lie between 0.9 r and 1.1 r and notches between
    // 0.45 r and 0.55 r. The angle runs one way only, which keeps the ring from crossing itself.
    std::uniform_real_distribution<double> jitter(0.9, 1.1);
    PointArray points;
    for (int i = 0; i < 2 * n; ++i) {
        const double a = M_PI * i / n * (clockwise ? -1.0 : 1.0);
        const double radius = (i % 2 ? r / 2 : r) * jitter(random);
        points.emplace_back(cx + radius * std::cos(a), cy + radius * std::sin(a));
    }
    // The first point is copied, because computing it again would draw a new jitter and leave the
    // ring open.
    points.push_back(points.front());
    return points;
}

class ContourOracleTest : public CutTest {};

TEST_F(ContourOracleTest, PreparedContoursAgreeWithShapely) {
    std::mt19937 random(20240611);
    std::uniform_real_distribution<double> place(0.0, 200.0), size(5.0, 20.0), unit(-1.0, 1.0);
    const double gaps[] = {-3.0, -1.5, 0.0, 0.05, 1.0, 2.5};
    // One row from 0 to 100 covers every radius drawn here (5 to 20), so each circle must come out
    // at 20.
    technics_.circleSpeeds = {{0.0, 100.0, 20.0}};
    std::ostringstream commands;
    int circles = 0;
    for (int i = 0; i < 100; ++i) {
        const double cx = place(random), cy = place(random), r = size(random);
        PointArray cut, travel;
        double speed = technics_.speed;
        const std::string id = std::to_string(i);
        // The remainder picks the kind: 0 a star, 1 a clockwise circle, 2 a counter-clockwise one,
        // 3 an open line, 25 of each. The loop that reads the answers tells circles by the same
        // rule, so both must change together.
        switch (i % 4) {
        case 0: {
            const PointArray star = Star(random, cx, cy, r, 4 + i % 7, i % 8 == 0);
            const ge::Point2d start{cx + r * unit(random), cy + r * unit(random)};
            technics_.gapOptimisation = 0;
            // Set for every star, because preparation may write the length back: ContourTest shows
            // 0.05 stored as 0.1. The command therefore carries the table's value. For i = 8 the
            // index is 2 and the gap 0.0.
            technics_.closeGapLength = gaps[(i / 4) % 6];
            auto item = Contour(star, start);
            ASSERT_EQ(technics_.PrepareContour(*item, 1, cut, travel, speed), 1) << i;
            commands << "closed " << id << " " << Num(gaps[(i / 4) % 6]) << " " << Points(star) << " " << Num(start.x)
                     << " " << Num(start.y) << " " << Points(cut) << "\n";
            break;
        }
        case 1:
        case 2: {
            technics_.gapOptimisation = i % 8 == 1;
            technics_.closeGapLength = 0.0;
            auto item = Contour(Circle(cx, cy, r, 72, i % 4 == 1), {cx, cy + r});
            ASSERT_EQ(technics_.PrepareContour(*item, 1, cut, travel, speed), 1) << i;
            EXPECT_EQ(speed, 20.0) << i;
            commands << "ccw " << id << " " << Points(cut) << "\n";
            ++circles;
            break;
        }
        default: {
            PointArray line;
            for (int k = 0; k < 2 + i % 5; ++k) line.emplace_back(cx + 10 * k + unit(random), cy + 5 * unit(random));
            technics_.gapOptimisation = 1;
            // Copied before the call, since PrepareContour moves previousEnd to the end of this
            // cut. It holds the end of the circle prepared just before, which also left
            // closeGapLength at 0.
            const ge::Point2d previous = technics_.previousEnd;
            auto item = Contour(line);
            ASSERT_EQ(technics_.PrepareContour(*item, 1, cut, travel, speed), 1) << i;
            commands << "open " << id << " " << Points(line) << " " << Num(previous.x) << " " << Num(previous.y) << " "
                     << Points(cut) << "\n";
        }
        }
    }
    const std::filesystem::path in = DataFolder() / "cut_oracle.in", out = DataFolder() / "cut_oracle.out";
    // The unnamed stream closes at the end of this statement, so the file is complete before the
    // script reads it.
    std::ofstream(in) << commands.str();
    const std::filesystem::path script = testing_support::SourceTestData().parent_path() / "support" / "cut_oracle.py";
    ASSERT_TRUE(testing_support::RunCommand("/usr/bin/python3 " + testing_support::Quoted(script) + " " +
                                            testing_support::Quoted(in) + " " + testing_support::Quoted(out)));
    std::ifstream answers(out);
    std::string line;
    int answered = 0;
    while (std::getline(answers, line)) {
        std::istringstream fields(line);
        int id = 0;
        fields >> id;
        std::vector<double> values;
        for (double v; fields >> v;) values.push_back(v);
        ++answered;
        // A circle is answered by a single value that must be exactly 1, the other kinds by errors
        // that must be near 0.
        if (id % 4 == 1 || id % 4 == 2) {
            EXPECT_EQ(values, std::vector<double>{1.0}) << "circle " << id << " is not counter-clockwise";
            continue;
        }
        for (const double error : values) EXPECT_LT(std::fabs(error), 1e-6) << line;
    }
    // Answers that never came are not compared above, so only this count shows a script that
    // stopped early.
    EXPECT_EQ(answered, 100);
    EXPECT_EQ(circles, 50);
}

}  // namespace
