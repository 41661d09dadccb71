#include "app/technics/ScanLineGenerator.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/technics/PlanningGeometry.h"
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

TEST_F(ScanLineGeneratorTest, RectangleInBothDirections) {
    std::vector<std::unique_ptr<kestrix::GeoEntity>> items;
    items.push_back(OutlineItem(Box(0, 0, 10, 1)));
    for (const int16_t direction : {0, 1}) {
        technics::ScanLineGenerator generator;
        generator.direction = direction;
        ASSERT_EQ(Generate(generator, items), 1);
        ASSERT_EQ(lines_.size(), 11U) << direction;
        for (const auto& line : lines_) {
            ASSERT_EQ(line->numFitPoints(), 2);
            EXPECT_NEAR(line->points()[0].x, 0.0, 1e-9);
            EXPECT_NEAR(line->points()[1].x, 10.0, 1e-9);
        }
        EXPECT_NEAR(lines_.front()->points()[0].y, direction == 0 ? 0.0 : 1.0, 1e-12);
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
}

// Outlines that touch themselves on a line can give an odd number of crossings there; the line
// then keeps all but the largest, so that the stretches still pair up from the left.
TEST_F(ScanLineGeneratorTest, OddCrossingCountDropsTheLargest) {
    struct Case {
        PointArray outline;
        double y;
        std::vector<double> crossings;  // what the outline alone gives on the line
    };
    const Case cases[] = {
        {{{4, 1}, {3, 0}, {4, 1}, {2, 1}, {2, 0}, {4, 1}}, 1.0, {2, 2, 4}},  // a spike back along the line
        {{{1, 0}, {3, 2}, {0, 3}, {0, 2}, {3, 2}, {1, 0}}, 2.0, {0, 0, 3}},  // two loops sharing a vertex
    };
    for (const Case& c : cases) {
        std::vector<double> alone;
        technics::IntersectScanLineWithPolyline(c.outline, -10.0, 10.0, c.y, alone);
        ASSERT_EQ(alone, c.crossings);
        std::vector<std::unique_ptr<kestrix::GeoEntity>> items;
        items.push_back(OutlineItem(c.outline));
        technics::ScanLineGenerator generator;
        generator.step = 1.0;
        ASSERT_EQ(Generate(generator, items), 1);
        EXPECT_EQ(LineAt(c.y), std::vector<double>(c.crossings.begin(), c.crossings.end() - 1)) << c.y;
    }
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

}  // namespace
