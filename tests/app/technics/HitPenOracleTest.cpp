// Hit points and pen against shapely (tests/support/hitpen_oracle.py): the shots on a seeded
// table of 100 outlines (open and closed polylines, circles, gaps from 0.5 to 20) by
// LineString.interpolate, the direction of every traced pen circle by LinearRing.is_ccw, and the
// pen's entry and overlap points by project and interpolate.
#include <cmath>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/technics/processes/LaserHitPointTechnics.h"
#include "app/technics/processes/PenCutTechnics.h"
#include "shell/settings/IniFile.h"
#include "tests/app/shell/support/ShellTestSupport.h"
#include "tests/app/technics/CutTestSupport.h"
#include "tests/support/Oracle.h"
#include "tests/support/RunCommand.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using cut_test::Circle;
using cut_test::Contour;
using kestrix::PointArray;
using testing_support::Num;
using testing_support::Points;

// Draws outlines from seeded generators, runs the hit-point spacing and the pen path on them, and
// lets a Python script measure the results. Each test gathers its questions as text lines with a
// running id, then asks them all in one script run and gets back a list of numbers per id. Counts
// and directions must come back as exactly 0, distances as less than 1e-9. The initialiser
// registers the Qt environment before the tests run.
const bool kQtApplication = [] {
    testing::AddGlobalTestEnvironment(new shell_test::QtApplicationEnvironment);
    return true;
}();

// Runs the script on the commands; each answer's numbers by its id.
std::map<int, std::vector<double>> Ask(const std::string& commands, const fs::path& folder) {
    const fs::path in = folder / "hitpen_oracle.in", out = folder / "hitpen_oracle.out";
    // The unnamed stream closes at the end of this statement, so the commands are on the disk
    // before the script starts.
    std::ofstream(in) << commands;
    const fs::path script = testing_support::SourceTestData().parent_path() / "support" / "hitpen_oracle.py";
    // ASSERT cannot be used in a function that returns a value. After a failed run the callers'
    // checks on the number of answers stop them.
    EXPECT_TRUE(testing_support::RunCommand("/usr/bin/python3 " + testing_support::Quoted(script) + " " +
                                            testing_support::Quoted(in) + " " + testing_support::Quoted(out)));
    std::map<int, std::vector<double>> answers;
    std::ifstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        int id = 0;
        fields >> id;
        // The entry is made only when a number follows the id: "7 0 0.5" gives answers[7] = {0,
        // 0.5}, while "7" alone gives none and so shows up in the count.
        for (double v; fields >> v;) answers[id].push_back(v);
    }
    return answers;
}

// A star of n tips around (cx, cy), radii alternating r and r / 2, closed: never a circle.
PointArray Star(std::mt19937& random, double cx, double cy, double r, int n) {
    std::uniform_real_distribution<double> jitter(0.9, 1.1);
    PointArray points;
    for (int i = 0; i < 2 * n; ++i) {
        const double a = M_PI * i / n;
        // Jitter leaves tips between 0.9 r and 1.1 r and notches between 0.45 r and 0.55 r, so the
        // two never meet.
        const double radius = (i % 2 ? r / 2 : r) * jitter(random);
        points.emplace_back(cx + radius * std::cos(a), cy + radius * std::sin(a));
    }
    points.push_back(points.front());
    return points;
}

TEST(HitPointOracle, ShotsLieWhereShapelyInterpolatesThem) {
    std::mt19937 random(20241215);
    std::uniform_real_distribution<double> place(0.0, 200.0), size(2.0, 40.0), unit(-1.0, 1.0), gap(0.5, 20.0);
    std::ostringstream commands;
    for (int i = 0; i < 100; ++i) {
        const double cx = place(random), cy = place(random), r = size(random), g = gap(random);
        PointArray outline;
        switch (i % 3) {
        case 0:
            for (int k = 0; k < 2 + i % 7; ++k) outline.emplace_back(cx + r * unit(random), cy + r * unit(random));
            break;
        case 1:
            // Here i leaves 1 when divided by 3, so i % 6 is 1 or 4 and the star has 4 or 7 tips.
            outline = Star(random, cx, cy, r, 3 + i % 6);
            break;
        default:
            outline = Circle(cx, cy, r, 36 + i, i % 2 == 0);
        }
        PointArray shots;
        ASSERT_EQ(technics::LaserHitPointTechnics::SpaceHitPoints(outline, g, shots), 1) << i;
        commands << "shots " << i << " " << Num(g) << " " << Points(outline) << " " << Points(shots) << "\n";
    }
    testing_support::TempFolder folder;
    const auto answers = Ask(commands.str(), folder.path());
    // Without this check an empty answer file would pass, as the loop below would have nothing to
    // look at.
    ASSERT_EQ(answers.size(), 100U);
    for (const auto& [id, values] : answers) {
        ASSERT_EQ(values.size(), 2U) << id;
        EXPECT_EQ(values[0], 0.0) << "shot count of outline " << id;
        EXPECT_LT(values[1], 1e-9) << "shot positions of outline " << id;
    }
}

class PenOracleTest : public cut_test::PlanningTest<technics::PenCutTechnics> {
protected:
    void SetLayer(const char* key, const char* value) const {
        shell::WriteIniString(Twin(), technics::LayerSectionOf(kLayer), key, value);
    }
    // Per item of the block: the travel points, then the traced outline.
    std::vector<std::pair<PointArray, PointArray>> Traces() const {
        // The last pair is the item being filled: travel points gather in it until a traced
        // polyline completes it and opens the next. This relies on one traced polyline per item.
        std::vector<std::pair<PointArray, PointArray>> traces(1);
        for (const auto& record : lists_.at(0)->records) {
            const auto* path = dynamic_cast<const technics::OutputPolylineRecord*>(record.get());
            if (!path) continue;
            const PointArray& points = path->polyline->points();
            // This value tells travel from tracing; a polyline with any other value counts as the
            // outline.
            if (path->value == -10000.0) {
                traces.back().first.insert(traces.back().first.end(), points.begin(), points.end());
                continue;
            }
            traces.back().second = points;
            traces.emplace_back();
        }
        // The pair opened after the last outline belongs to no item; travel gathered there is
        // dropped with it.
        traces.pop_back();
        return traces;
    }

    technics::OutputRecordLists lists_;
};

// Two layers of the same 40 outlines (circles drawn both ways, stars): one entered from the entry
// point, one along its last stretch.
TEST_F(PenOracleTest, CirclesRunClockwiseAndApproachesEndOnTheOutline) {
    std::mt19937 random(20241216);
    std::uniform_real_distribution<double> place(0.0, 300.0), size(3.0, 30.0);
    technics_.cfgType = 2;
    SetLayer("PenCutOptimizePathType", "0");
    SetLayer("PenCutCircleSpeedNum", "1");
    SetLayer("PenCutCircleSpeed0_MaxR", "100");
    SetLayer("PenCutCircleSpeed0_Speed", "30");
    std::vector<PointArray> outlines;
    for (int i = 0; i < 40; ++i) {
        const double cx = place(random), cy = place(random), r = size(random);
        // Odd places hold stars of 3 to 7 tips, even ones circles, ten drawn each way.
        outlines.push_back(i % 2 ? Star(random, cx, cy, r, 3 + i % 5) : Circle(cx, cy, r, 72, i % 4 == 0));
    }
    std::ostringstream commands;
    int id = 0;
    for (const char* overlap : {"0", "2.5"}) {
        SetLayer("PenCutOverlapLength", overlap);
        SetLayer("PenCutQXEnterLength", "1.5");
        kestrix::GeoEntityList items;
        // Index 3 exists in every outline: the smallest star, with 3 tips, has 2 * 3 + 1 = 7
        // points.
        for (const PointArray& outline : outlines) items.push_back(Contour(outline, outline[3]));
        // Traces reads list 0, so the first round's lists must go before the second round is
        // generated.
        technics::FreeOutputRecordLists(lists_);
        ASSERT_EQ(technics_.GeneratePath(items, lists_), 1);
        const auto traces = Traces();
        ASSERT_EQ(traces.size(), outlines.size());
        for (std::size_t i = 0; i < traces.size(); ++i) {
            const auto& [travel, traced] = traces[i];
            // Parity picks out the circles, so trace i must belong to outline i. Ids run on
            // through both rounds: 20 direction and 40 approach questions each, 120 in all.
            if (i % 2 == 0) commands << "cw " << id++ << " " << Points(traced) << "\n";
            // Only the first character is tested, so an overlap such as "0.5" would be taken for
            // the round without one.
            if (overlap[0] == '0') {
                ASSERT_EQ(travel.size(), 2U) << i;
                commands << "entry " << id++ << " 1.5 " << Num(travel[0].x) << " " << Num(travel[0].y) << " "
                         << Points(traced) << "\n";
            } else {
                commands << "overlap " << id++ << " 2.5 " << Points(traced) << " " << Points(travel) << "\n";
            }
        }
    }
    const auto answers = Ask(commands.str(), DataFolder());
    ASSERT_EQ(answers.size(), static_cast<std::size_t>(id));
    for (const auto& [answer, values] : answers) {
        // The length of the answer tells its kind: a single number is a direction, more are the
        // errors of an entry or overlap question.
        if (values.size() == 1) {
            EXPECT_EQ(values[0], 0.0) << "a traced circle runs counter-clockwise, answer " << answer;
            continue;
        }
        for (const double error : values) EXPECT_LT(std::fabs(error), 1e-9) << "answer " << answer;
    }
}

}  // namespace
