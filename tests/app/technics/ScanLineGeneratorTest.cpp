#include "app/technics/raster/ScanLineGenerator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "app/technics/planning/PlanningGeometry.h"
#include "platform/ge/CircArc2d.h"
#include "platform/ge/Polyline2d.h"
#include "platform/ui/ModalRunner.h"

namespace {

using kestrix::PointArray;

std::unique_ptr<kestrix::GeoEntity> OutlineItem(PointArray points) {
    return std::make_unique<kestrix::GeoCurveEntity>(std::make_unique<ge::Polyline2d>(std::move(points)));
}

PointArray Box(double x0, double y0, double x1, double y1) {
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
}

class ScanLineGeneratorTest : public testing::Test {
protected:
    void SetUp() override { ui::ModalScript::Instance().Start(); }
    void TearDown() override { ui::ModalScript::Instance().Stop(); }

    // Loads the items and runs the generator; the lines go to `lines_`.
    int Generate(technics::ScanLineGenerator& generator,
                 const std::vector<std::unique_ptr<kestrix::GeoEntity>>& items) {
        std::vector<kestrix::GeoEntity*> pointers;
        for (const auto& item : items) pointers.push_back(item.get());
        generator.Load(pointers);
        lines_.clear();
        return generator.Run(lines_);
    }
    // The x values of the line at y (empty when there is none).
    std::vector<double> LineAt(double y) const {
        for (const auto& line : lines_) {
            if (std::abs(line->points().front().y - y) < 1e-9) {
                std::vector<double> xs;
                for (const ge::Point3d& p : line->points()) xs.push_back(p.x);
                return xs;
            }
        }
        return {};
    }
    size_t Asked() const { return ui::ModalScript::Instance().Asked().size(); }

    technics::ScanLineList lines_;
};

TEST_F(ScanLineGeneratorTest, EmptyLayerGivesNoLine) {
    technics::ScanLineGenerator generator;
    EXPECT_EQ(Generate(generator, {}), 1);
    EXPECT_TRUE(lines_.empty());
    EXPECT_EQ(generator.ymin, 1e7);
    EXPECT_EQ(generator.ymax, -1e7);
}

// A line burns the band from its height up to the next: a millimetre takes ten lines at 0.1, and
// the line on the top edge burns nothing (it burnt an eleventh line above the rectangle).
TEST_F(ScanLineGeneratorTest, RectangleInBothDirections) {
    std::vector<std::unique_ptr<kestrix::GeoEntity>> items;
    items.push_back(OutlineItem(Box(0, 0, 10, 1)));
    for (const int16_t direction : {0, 1}) {
        technics::ScanLineGenerator generator;
        generator.direction = direction;
        ASSERT_EQ(Generate(generator, items), 1);
        ASSERT_EQ(lines_.size(), 10U) << direction;
        for (const auto& line : lines_) {
            ASSERT_EQ(line->numFitPoints(), 2);
            EXPECT_NEAR(line->points()[0].x, 0.0, 1e-9);
            EXPECT_NEAR(line->points()[1].x, 10.0, 1e-9);
        }
        EXPECT_NEAR(lines_.front()->points()[0].y, direction == 0 ? 0.0 : 0.9, 1e-12);
    }
}

// Filled areas that touch burn as one: a line on an edge two rectangles share took both
// rectangles' ends and burnt their exclusive-or, 50..50 and 60..60, an unburnt line across the
// area; side by side, the shared edge split every line at a crossing pair.
TEST_F(ScanLineGeneratorTest, TouchingRectanglesBurnEveryLineWhole) {
    const struct {
        const char* what;
        std::vector<PointArray> boxes;
    } cases[] = {
        {"one above the other", {Box(50, 50, 60, 55), Box(50, 55, 60, 60)}},
        {"side by side", {Box(50, 50, 55, 60), Box(55, 50, 60, 60)}},
        {"side by side, drawn the other way round", {Box(55, 50, 60, 60), Box(50, 50, 55, 60)}},
        {"four quarters", {Box(50, 50, 55, 55), Box(55, 55, 60, 60), Box(55, 50, 60, 55), Box(50, 55, 55, 60)}},
    };
    for (const auto& c : cases) {
        std::vector<std::unique_ptr<kestrix::GeoEntity>> items;
        for (const PointArray& box : c.boxes) items.push_back(OutlineItem(box));
        for (const int16_t direction : {0, 1}) {
            technics::ScanLineGenerator generator;
            generator.direction = direction;
            ASSERT_EQ(Generate(generator, items), 1) << c.what;
            EXPECT_EQ(lines_.size(), 100U) << c.what << ", direction " << direction;
            for (const auto& line : lines_) {
                std::vector<double> xs;
                for (const ge::Point3d& p : line->points()) xs.push_back(p.x);
                EXPECT_EQ(xs, (std::vector<double>{50.0, 60.0})) << c.what << " at y " << line->points()[0].y;
            }
        }
    }
}

TEST_F(ScanLineGeneratorTest, OutlinesMustBeClosedWithinHalfAMillimetre) {
    std::vector<std::unique_ptr<kestrix::GeoEntity>> items;
    items.push_back(OutlineItem({{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0.3, 0.2}}));
    items.push_back(OutlineItem({{10, 0}, {14, 0}, {14, 4}, {10, 4}, {10.5, 0}}));
    items.push_back(OutlineItem({{20, 0}, {24, 0}, {24, 4}, {20, 4}, {20.5, 0}}));
    technics::ScanLineGenerator generator;
    generator.step = 1.0;
    ASSERT_EQ(Generate(generator, items), 1);
    EXPECT_EQ(Asked(), 1U);
    ASSERT_FALSE(lines_.empty());
    EXPECT_EQ(LineAt(2.0).size(), 2U);
    EXPECT_EQ(generator.xmax, 4.0);
    // The scan closes the first outline; its item keeps the point it was drawn with.
    const auto* drawn =
        dynamic_cast<const ge::Polyline2d*>(static_cast<const kestrix::GeoCurveEntity&>(*items.front()).geoCurve.get());
    ASSERT_NE(drawn, nullptr);
    EXPECT_EQ(drawn->points().back().x, 0.3);
    EXPECT_EQ(drawn->points().back().y, 0.2);
}

// Outlines that touch themselves on a line gave an odd number of crossings there, and the line
// dropped the largest. An edge now holds its lower end only, so each outline gives the line what
// it has just above it, always an even count: nothing where only a spike or the bottom of a loop
// reaches the line, and the upper loop's stretch where two loops share a vertex on it.
TEST_F(ScanLineGeneratorTest, OutlinesTouchingThemselvesOnALineGiveWhatLiesAboveIt) {
    struct Case {
        PointArray outline;
        double y;
        std::vector<double> crossings;  // what the outline alone gives on the line
    };
    const Case cases[] = {
        {{{4, 1}, {3, 0}, {4, 1}, {2, 1}, {2, 0}, {4, 1}}, 1.0, {}},              // a spike back along the line
        {{{1, 0}, {3, 2}, {0, 3}, {0, 2}, {3, 2}, {1, 0}}, 2.0, {0, 3}},          // two loops sharing a vertex
        {{{0, 0}, {2, 1}, {4, 0}, {4, 2}, {2, 1}, {0, 2}, {0, 0}}, 1.0, {0, 4}},  // a bow tie's waist
    };
    for (const Case& c : cases) {
        std::vector<double> alone;
        technics::IntersectScanLineWithPolyline(c.outline, -10.0, 10.0, c.y, alone);
        ASSERT_EQ(alone, c.crossings) << c.y;
        std::vector<std::unique_ptr<kestrix::GeoEntity>> items;
        items.push_back(OutlineItem(c.outline));
        technics::ScanLineGenerator generator;
        generator.step = 1.0;
        ASSERT_EQ(Generate(generator, items), 1);
        EXPECT_EQ(LineAt(c.y), c.crossings) << c.y;
    }
}

// An outline with a point that is not a finite number, or heights whose span overflows, used
// to cast NaN or infinite heights to bucket numbers (writing outside its tables when its edges
// were bucketed); one beyond any drawing made more lines than a run counts; a curve too long to
// discretise was left out without a word. Each is refused with one error for the load, and the
// other outlines are engraved.
TEST_F(ScanLineGeneratorTest, OutlinesOutOfReachAreRefusedOnce) {
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    PointArray ring;  // enough edges to be bucketed by height
    for (int k = 0; k <= 40; ++k) ring.emplace_back(20 + 5 * std::cos(k * M_PI / 20), 5 + 5 * std::sin(k * M_PI / 20));
    ring.back() = ring.front();
    std::vector<std::function<std::unique_ptr<kestrix::GeoEntity>()>> odd;
    const auto outline = [&odd](PointArray points) { odd.push_back([points] { return OutlineItem(points); }); };
    for (const size_t at : {size_t{0}, size_t{7}, ring.size() - 1}) {
        for (const double value : {nan, inf, 2e9}) {
            PointArray inY = ring, inX = ring;
            inY[at].y = value, inX[at].x = value;
            outline(inY), outline(inX);
        }
    }
    outline({{0, -1e308}, {1, 1e308}, {2, 1e308}, {0, -1e308}});  // a span past any number
    outline(Box(0, 0, 1e300, 1e300));                             // finite, beyond any drawing
    outline({{nan, nan}, {1, 0}, {1, 1}, {nan, nan}});
    odd.push_back([] {
        return std::make_unique<kestrix::GeoCurveEntity>(std::make_unique<ge::CircArc2d>(ge::Point2d(0, 0), 1e300));
    });
    for (size_t c = 0; c < odd.size(); ++c) {
        std::vector<std::unique_ptr<kestrix::GeoEntity>> items;
        items.push_back(OutlineItem(Box(0, 0, 10, 10)));
        items.push_back(odd[c]());
        items.push_back(odd[c]());
        technics::ScanLineGenerator generator;
        generator.step = 1.0;
        const size_t asked = Asked();
        ASSERT_EQ(Generate(generator, items), 1) << c;
        EXPECT_EQ(Asked(), asked + 1) << c;
        EXPECT_EQ(LineAt(3.0), (std::vector<double>{0.0, 10.0})) << c;
        EXPECT_EQ(lines_.size(), 10U) << c;  // 0 to 9: the line on the top edge burns nothing
    }
}

// A step that is not positive, or one that gives the layer more lines than a run counts, used to
// scan without end; fill circles too small for the layer, to fill the memory.
TEST_F(ScanLineGeneratorTest, RunsThatCouldNotFinishAreRefused) {
    std::vector<std::unique_ptr<kestrix::GeoEntity>> items;
    items.push_back(OutlineItem(Box(0, 0, 10, 1e9)));
    for (const double step : {0.0, -0.1, std::numeric_limits<double>::quiet_NaN(), 0.1}) {
        technics::ScanLineGenerator generator;
        generator.step = step;
        const size_t asked = Asked();
        EXPECT_EQ(Generate(generator, items), 0) << step;
        EXPECT_EQ(Asked(), asked + 1) << step;
        EXPECT_TRUE(lines_.empty()) << step;
    }
    // Fill circles of a hundredth of a millimetre over a metre square: ten billion circles.
    items.clear();
    items.push_back(OutlineItem(Box(0, 0, 1000, 1000)));
    technics::ScanLineGenerator generator;
    generator.fillCircles = 1;
    generator.fillRadius = 0.005;
    generator.fillSpace = 0.0;
    const size_t asked = Asked();
    EXPECT_EQ(Generate(generator, items), 0);
    EXPECT_EQ(Asked(), asked + 1);
    EXPECT_TRUE(lines_.empty());
}

TEST_F(ScanLineGeneratorTest, ExpansionCatchesABarBetweenLines) {
    std::vector<std::unique_ptr<kestrix::GeoEntity>> items;
    items.push_back(OutlineItem(Box(0, 0, 1, 0.05)));
    items.push_back(OutlineItem(Box(2, 0.52, 10, 0.56)));
    for (const int32_t expand : {0, 1}) {
        technics::ScanLineGenerator generator;
        generator.expand = expand;
        ASSERT_EQ(Generate(generator, items), 1);
        const std::vector<double> line = LineAt(0.5);
        if (expand == 0) {
            EXPECT_TRUE(line.empty());
            continue;
        }
        ASSERT_EQ(line.size(), 2U);
        EXPECT_NEAR(line[0], 2.0, 1e-9);
        EXPECT_NEAR(line[1], 10.0, 1e-9);
    }
}

TEST_F(ScanLineGeneratorTest, FillCirclesInBothDirections) {
    std::vector<std::unique_ptr<kestrix::GeoEntity>> items;
    items.push_back(OutlineItem(Box(0, 0, 10, 10)));
    for (const int16_t fillType : {0, 1}) {
        size_t counts[2] = {};
        for (const int16_t direction : {0, 1}) {
            technics::ScanLineGenerator generator;
            generator.fillCircles = 1;
            generator.fillType = fillType;
            generator.direction = direction;
            generator.step = 0.25;
            ASSERT_EQ(Generate(generator, items), 1);
            counts[direction] = lines_.size();
            for (const auto& line : lines_) EXPECT_EQ(line->numFitPoints() % 2, 0);
        }
        EXPECT_GT(counts[0], 0U) << fillType;
        EXPECT_EQ(counts[0], counts[1]) << fillType;
    }
}

// ------------------------------------------------------------- against the plain walk

// The lines of a layer of outlines worked out another way than the generator works them: on each
// line, every place where an edge of an outline meets the line (its ends included) is a candidate;
// between two candidates the line burns where a point there lies inside an odd number of the
// outlines, counted by the crossing-number rule with each edge holding its lower end (the line
// burns what lies just above it); the line's points are where burning starts and stops, so touching
// areas burn as one. The expansion's lines above and below are merged in.
class PlainWalk {
public:
    PlainWalk(const std::vector<PointArray>& outlines, const technics::ScanLineGenerator& loaded)
        : outlines_(outlines), g_(loaded) {}

    std::vector<std::vector<ge::Point3d>> Lines() const {
        std::vector<std::vector<ge::Point3d>> lines;
        for (int32_t counter = 0;; ++counter) {
            const double y = g_.direction == 0 ? g_.ymin + counter * g_.step : g_.ymax - counter * g_.step;
            std::vector<double> xs = Cross(y);
            double value = 0.0;
            if (g_.expand != 0 && g_.expandScale != 0.0) {
                const double d = std::fabs(g_.expandScale * g_.step * 0.01);
                xs = Merge(Merge(xs, Cross(y - d)), Cross(y + d));
                value = y;
            }
            if (!xs.empty()) {
                std::vector<ge::Point3d> line;
                for (const double x : xs) line.emplace_back(x, y, value);
                lines.push_back(line);
                continue;
            }
            if (g_.direction == 0 ? y > g_.ymax : y < g_.ymin) return lines;
        }
    }

private:
    // Where the edge from a to b meets the line, reckoned from its lower end.
    static double EdgeX(const ge::Point2d& a, const ge::Point2d& b, double y) {
        const ge::Point2d& low = a.y < b.y ? a : b;
        const ge::Point2d& high = a.y < b.y ? b : a;
        return y == low.y ? low.x : low.x + (y - low.y) * (high.x - low.x) / (high.y - low.y);
    }

    // Whether (x, y) lies inside an odd number of the outlines: the edges that hold the height
    // (lower end in, upper end out) and meet it right of x.
    bool Inside(double x, double y) const {
        bool inside = false;
        for (const PointArray& outline : outlines_) {
            for (size_t k = 0; k + 1 < outline.size(); ++k) {
                const ge::Point2d& a = outline[k];
                const ge::Point2d& b = outline[k + 1];
                if ((a.y <= y) != (b.y <= y) && x < EdgeX(a, b, y)) inside = !inside;
            }
        }
        return inside;
    }

    std::vector<double> Cross(double y) const {
        std::vector<double> candidates;
        for (const PointArray& outline : outlines_) {
            for (size_t k = 0; k + 1 < outline.size(); ++k) {
                const ge::Point2d& a = outline[k];
                const ge::Point2d& b = outline[k + 1];
                if (std::min(a.y, b.y) > y || std::max(a.y, b.y) < y) continue;
                if (a.y == b.y) {
                    candidates.insert(candidates.end(), {a.x, b.x});
                } else {
                    candidates.push_back(EdgeX(a, b, y));
                }
            }
        }
        std::sort(candidates.begin(), candidates.end());
        // Places closer than the generator tells apart are one place.
        std::vector<double> places;
        for (const double x : candidates)
            if (places.empty() || x - places.back() > technics::kCoincidentCrossing) places.push_back(x);
        std::vector<double> xs;
        bool burning = false;
        for (size_t k = 0; k + 1 < places.size(); ++k) {
            const bool inside = Inside((places[k] + places[k + 1]) / 2.0, y);
            if (inside != burning) xs.push_back(places[k]);
            burning = inside;
        }
        if (burning) xs.push_back(places.back());
        return xs;
    }

    // On-intervals of b merged with those of a: the union when the scale widens, else the
    // intersection.
    std::vector<double> Merge(const std::vector<double>& b, const std::vector<double>& a) const {
        std::vector<std::pair<double, bool>> all;  // x, from b
        for (const double x : b) all.emplace_back(x, true);
        for (const double x : a) all.emplace_back(x, false);
        std::stable_sort(all.begin(), all.end(), [](const auto& l, const auto& r) { return l.first < r.first; });
        std::vector<double> merged;
        int parityA = 0, parityB = 0;
        const int wanted = g_.expandScale > 0.0 ? 0 : 1;
        for (const auto& [x, fromB] : all) {
            (fromB ? parityB : parityA) ^= 1;
            if ((fromB ? parityA : parityB) == wanted) merged.push_back(x);
        }
        return merged;
    }

    const std::vector<PointArray>& outlines_;
    const technics::ScanLineGenerator& g_;
};

// Seeded layers on a grid of the line step, so that vertices and horizontal edges lie on lines
// and outlines share crossings: small boxes, tall bars, stars of more points than one bucket
// holds, in both directions, with and without the expansion.
TEST_F(ScanLineGeneratorTest, IndexedLinesEqualThePlainWalk) {
    for (uint32_t seed = 1; seed <= 60; ++seed) {
        std::mt19937 random(seed);
        auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
        const double step = pick(1, 4) * 0.25;
        std::vector<PointArray> outlines;
        const int count = pick(1, seed % 10 == 0 ? 400 : 40);
        for (int i = 0; i < count; ++i) {
            const double x = pick(0, 80) * 0.25, y = pick(0, 160) * step / 2.0;
            switch (pick(0, 3)) {
            case 0:
                outlines.push_back(Box(x, y, x + pick(1, 12) * 0.25, y + pick(1, 12) * step / 2.0));
                break;
            case 1:
                outlines.push_back(Box(x, y, x + 0.5, y + pick(20, 200) * step));
                break;
            default: {
                const int corners = pick(3, 40);
                const double r = pick(1, 30) * 0.25;
                PointArray star;
                for (int k = 0; k < 2 * corners; ++k) {
                    const double a = M_PI * k / corners, radius = k % 2 ? r / 2.0 : r;
                    star.emplace_back(std::round((x + radius * std::cos(a)) * 8.0) / 8.0,
                                      std::round((y + radius * std::sin(a)) * 8.0) / 8.0);
                }
                star.push_back(star.front());
                outlines.push_back(star);
            }
            }
        }
        std::vector<std::unique_ptr<kestrix::GeoEntity>> items;
        for (const PointArray& outline : outlines) items.push_back(OutlineItem(outline));
        technics::ScanLineGenerator generator;
        generator.step = step;
        generator.direction = static_cast<int16_t>(pick(0, 1));
        generator.expand = pick(0, 2) == 0 ? 1 : 0;
        generator.expandScale = pick(0, 1) ? 30.0 : -150.0;
        ASSERT_EQ(Generate(generator, items), 1) << "seed " << seed;
        const std::vector<std::vector<ge::Point3d>> expected = PlainWalk(outlines, generator).Lines();
        ASSERT_EQ(lines_.size(), expected.size()) << "seed " << seed;
        for (size_t k = 0; k < expected.size(); ++k) {
            const std::vector<ge::Point3d>& line = lines_[k]->points();
            ASSERT_EQ(line.size(), expected[k].size()) << "seed " << seed << " line " << k;
            for (size_t j = 0; j < line.size(); ++j) {
                // Crossings closer than the generator tells apart are one place, of which the
                // generator keeps one value and the walk another.
                ASSERT_NEAR(line[j].x, expected[k][j].x, technics::kCoincidentCrossing)
                    << "seed " << seed << " line " << k;
                ASSERT_EQ(line[j].y, expected[k][j].y) << "seed " << seed << " line " << k;
                ASSERT_EQ(line[j].z, expected[k][j].z) << "seed " << seed << " line " << k;
            }
        }
    }
}

}  // namespace
