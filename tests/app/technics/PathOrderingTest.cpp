// The path ordering on hand-worked layouts, and the indexed search against the plain one on a
// seeded table of small layouts.
#include "app/technics/planning/PathOrdering.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <random>
#include <string>
#include <unordered_map>

#include "platform/ge/CircArc2d.h"
#include "platform/ge/Polyline2d.h"
#include "tests/app/technics/PathOrderingReference.h"
#include "tests/app/technics/TechnicsTestSupport.h"

namespace {

[[maybe_unused]] testing::Environment* const kQt =
    testing::AddGlobalTestEnvironment(new shell_test::QtApplicationEnvironment);

using kestrix::GeoEntityList;
using technics::PathOrdering;

std::unique_ptr<kestrix::GeoCurveEntity> Polyline(std::vector<ge::Point2d> points, int16_t alongLine = 1) {
    auto item = std::make_unique<kestrix::GeoCurveEntity>(std::make_unique<ge::Polyline2d>(std::move(points)));
    item->alongLine = alongLine;
    return item;
}

std::unique_ptr<kestrix::GeoCurveEntity> Rectangle(double x0, double y0, double x1, double y1) {
    return Polyline({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}});
}

std::unique_ptr<kestrix::GeoCurveEntity> Circle(double cx, double cy, double r) {
    return std::make_unique<kestrix::GeoCurveEntity>(std::make_unique<ge::CircArc2d>(ge::Point2d(cx, cy), r));
}

struct Ordered {
    std::vector<int> order;
    std::vector<int16_t> codes;
    int result = 0;
};

Ordered OrderItems(PathOrdering& ordering, const GeoEntityList& items) {
    ordering.Build(items);
    std::vector<kestrix::GeoEntity*> out;
    Ordered ordered;
    ordered.result = ordering.Order(out, ordered.codes);
    std::unordered_map<const kestrix::GeoEntity*, int> indexOf;
    for (size_t i = 0; i < items.size(); ++i) indexOf[items[i].get()] = static_cast<int>(i);
    for (kestrix::GeoEntity* item : out) ordered.order.push_back(indexOf.at(item));
    return ordered;
}

// The node made for an item, wherever the ordering numbered it.
const technics::PathNode& NodeOfItem(const PathOrdering& ordering, int item) {
    const auto& nodes = ordering.Nodes();
    const auto at = std::find_if(nodes.begin(), nodes.end(), [&](const auto& node) { return node.itemIndex == item; });
    EXPECT_NE(at, nodes.end()) << "item " << item;
    return *at;
}

class PathOrderingTest : public technics_test::TechnicsTest {};

// A path made with its leads (lead-in, contour, lead-out) is entered at its lead-in whichever end
// lies nearer, open or closed (lead-in and lead-out meeting), and keeps its start; it nests by the
// area of its contour, which the items carry, so the hole goes first.
TEST_F(PathOrderingTest, LeadPathsAreEnteredAtTheirLeadInAndNestByTheirContours) {
    GeoEntityList items;
    // A 100 x 60 plate with leads outside its bottom edge, 5 in and 3 out.
    items.push_back(Polyline({{50, -5}, {50, 0}, {100, 0}, {100, 60}, {0, 60}, {0, 0}, {50, 0}, {50, -3}}));
    // A 20 x 20 hole with 4 mm leads inside that meet.
    items.push_back(Polyline({{30, 24}, {30, 20}, {40, 20}, {40, 40}, {20, 40}, {20, 20}, {30, 20}, {30, 24}}));
    const double contourAreas[] = {6000.0, 400.0};
    for (size_t i = 0; i < items.size(); ++i) {
        static_cast<kestrix::GeoCurveEntity&>(*items[i]).leadPath = true;
        items[i]->enclosedArea = contourAreas[i];
    }
    PathOrdering ordering;
    ordering.mode = 1;
    ordering.nestFlags = 1;
    ordering.allowStartChange = 1;
    ordering.currentPos = {50, -3.5};  // nearer the plate's lead-out than its lead-in
    const Ordered ordered = OrderItems(ordering, items);
    EXPECT_EQ(ordered.order, (std::vector<int>{1, 0}));
    EXPECT_EQ(ordered.codes, (std::vector<int16_t>{technics::kAsStored, technics::kAsStored}));
    EXPECT_EQ(ordering.nestingFlags, (std::vector<int16_t>{1, -1}));
    for (const auto& item : items) {
        const auto& start = static_cast<kestrix::GeoCurveEntity&>(*item);
        EXPECT_EQ(start.importPointX, 0.0);
        EXPECT_EQ(start.importPointY, 0.0);
    }
}

// A closed contour that starts anew keeps the direction its item asks for: as stored along its
// line, reversed against it.
TEST_F(PathOrderingTest, ANewStartKeepsTheItemsDirection) {
    for (const int16_t along : {int16_t{1}, int16_t{0}}) {
        GeoEntityList items;
        items.push_back(Polyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, along));
        PathOrdering ordering;
        ordering.mode = 1;
        ordering.allowStartChange = 1;
        ordering.currentPos = {12, 5};
        const Ordered ordered = OrderItems(ordering, items);
        EXPECT_EQ(ordered.codes, (std::vector<int16_t>{along == 1 ? technics::kNewStart : technics::kReversed}))
            << along;
    }
}

TEST_F(PathOrderingTest, ConcentricCirclesInnerFirstWithNestingFlags) {
    GeoEntityList items;
    items.push_back(Circle(0, 0, 20));
    items.push_back(Circle(0, 0, 5));
    PathOrdering ordering;
    ordering.mode = 1;
    ordering.nestFlags = 1;
    const Ordered ordered = OrderItems(ordering, items);
    EXPECT_EQ(ordered.result, 1);
    EXPECT_EQ(ordered.order, (std::vector<int>{1, 0}));
    EXPECT_EQ(ordering.nestingFlags, (std::vector<int16_t>{1, -1}));
    EXPECT_EQ(ordered.codes, (std::vector<int16_t>{2, 2}));
}

// A box 0.005 beyond the right edge nests; 0.005 beyond the left edge does not.
TEST_F(PathOrderingTest, NestingBoxTolerancesDifferByEdge) {
    struct Case {
        double x0, x1;
        int parent;
    } cases[] = {{5, 100.005, 0}, {-0.005, 50, -1}, {0.0, 50, 0}};
    for (const Case& c : cases) {
        GeoEntityList items;
        items.push_back(Rectangle(0, 0, 100, 100));
        items.push_back(Rectangle(c.x0, 10, c.x1, 20));
        PathOrdering ordering;
        ordering.mode = 1;
        OrderItems(ordering, items);
        const auto& nodes = ordering.Nodes();
        ASSERT_EQ(nodes.size(), 2u);
        const int parent = NodeOfItem(ordering, 1).parent;
        EXPECT_EQ(parent < 0 ? -1 : nodes[static_cast<size_t>(parent)].itemIndex, c.parent) << c.x0 << " " << c.x1;
    }
}

// The list order, which breaks the search's ties, ascends by area to the thousandth, equal areas
// in input order, whether the areas span a few bits or, with one plate of a hundred kilometres,
// nearly all of them; the nodes themselves are numbered by place, row by row.
TEST_F(PathOrderingTest, NodesAscendByAreaTiesInListOrder) {
    for (const double plateSide : {0.0, 1e7}) {
        GeoEntityList items;
        for (int i = 0; i < 300; ++i) {
            const double side = 1.0 + (i * 7 % 3), x = (i % 20) * 10.0, y = (i / 20) * 10.0;
            if (i == 150 && plateSide > 0) items.push_back(Rectangle(-2 * plateSide, 0, -plateSide, plateSide));
            items.push_back(Rectangle(x, y, x + side, y + side + (i % 5 == 0 ? 0.0004 : 0.0)));
        }
        PathOrdering ordering;
        ordering.mode = 1;
        OrderItems(ordering, items);
        const auto& nodes = ordering.Nodes();
        ASSERT_EQ(nodes.size(), items.size());
        std::vector<const technics::PathNode*> inList(nodes.size(), nullptr);
        for (size_t i = 0; i < nodes.size(); ++i) inList.at(static_cast<size_t>(ordering.ListRanks()[i])) = &nodes[i];
        for (size_t k = 1; k < inList.size(); ++k) {
            const double before = std::floor(inList[k - 1]->area * 1000.0),
                         after = std::floor(inList[k]->area * 1000.0);
            EXPECT_TRUE(before < after || (before == after && inList[k - 1]->itemIndex < inList[k]->itemIndex))
                << "plate " << plateSide << " at " << k;
        }
        if (plateSide > 0) {
            EXPECT_EQ(inList.back()->itemIndex, 150);
        } else {
            // Numbered by place, each node lies near the one before it, where the list order jumps
            // across the rows of squares.
            const auto walked = [](auto&& nodeAt, size_t count) {
                double length = 0.0;
                for (size_t k = 1; k < count; ++k) {
                    length += std::hypot(nodeAt(k).xmin - nodeAt(k - 1).xmin, nodeAt(k).ymin - nodeAt(k - 1).ymin);
                }
                return length;
            };
            const double byPlace = walked(
                [&](size_t k) -> const auto& { return nodes[k]; }, nodes.size());
            const double byList = walked(
                [&](size_t k) -> const auto& { return *inList[k]; }, inList.size());
            EXPECT_LT(byPlace, byList / 2.0);
        }
    }
}

TEST_F(PathOrderingTest, BandsAreFinishedInTurn) {
    GeoEntityList items;
    items.push_back(Polyline({{0, 15}, {1, 15}}));  // centre y 15: band 1, nearest to the start
    items.push_back(Polyline({{50, 5}, {51, 5}}));  // centre y 5: band 0
    items.push_back(Polyline({{0, 0}, {0, 0.5}}));  // band 0 (minY 0)
    PathOrdering ordering;
    ordering.mode = 1;
    ordering.useBands = 1;
    ordering.bandHeight = 10.0;
    ordering.currentPos = {0, 14};
    const Ordered ordered = OrderItems(ordering, items);
    EXPECT_EQ(NodeOfItem(ordering, 0).band, 1);
    EXPECT_EQ(NodeOfItem(ordering, 1).band, 0);
    EXPECT_EQ(ordered.order, (std::vector<int>{2, 1, 0}));
}

TEST_F(PathOrderingTest, OpenItemsByNearerEndAndTies) {
    struct Case {
        int16_t along0;
        ge::Point2d from;
        std::vector<int> order;
        std::vector<int16_t> codes;
    } cases[] = {
        // two items at equal distance: the first listed is taken
        {1, {0, 0}, {0, 1}, {1, 0}},
        // the end nearer than the start: reversed, 1 when the item's own direction is reversed
        {1, {4, 1}, {1, 0}, {0, 0}},
        // the codes are relative to the item's own direction: the same path either way
        {1, {1, 6}, {0, 1}, {1, 0}},
        {0, {1, 6}, {0, 1}, {1, 0}},
    };
    for (const Case& c : cases) {
        GeoEntityList items;
        items.push_back(Polyline({{0, 5}, {5, 5}}, c.along0));
        items.push_back(Polyline({{10, 0}, {5, 0}}));
        PathOrdering ordering;
        ordering.mode = 1;
        ordering.currentPos = c.from;
        const Ordered ordered = OrderItems(ordering, items);
        EXPECT_EQ(ordered.order, c.order);
        EXPECT_EQ(ordered.codes, c.codes);
    }
}

// Entries at equal distances go to the item listed first, wherever it lies in the plane: the
// index stores its members in the plane's order and must not let that decide.
TEST_F(PathOrderingTest, TiesGoToTheFirstListedWhereverItLies) {
    // The starts of short lines along x, in list order, all 10 from the origin.
    const std::vector<std::vector<ge::Point2d>> cases = {
        {{10, 0}, {-10, 0}},
        {{-10, 0}, {10, 0}},
        {{0, 10}, {10, 0}, {0, -10}, {-10, 0}},
        {{0, -10}, {-10, 0}, {0, 10}, {10, 0}},
        {{6, 8}, {-8, -6}, {8, -6}, {-6, 8}},
    };
    for (const auto& starts : cases) {
        GeoEntityList items;
        for (const ge::Point2d& s : starts) items.push_back(Polyline({s, {s.x + 0.5, s.y}}));
        PathOrdering ordering;
        ordering.mode = 1;
        ordering.allowStartChange = 0;
        ordering.currentPos = {0, 0};
        const Ordered ordered = OrderItems(ordering, items);
        ASSERT_EQ(ordered.order.size(), starts.size());
        EXPECT_EQ(ordered.order.front(), 0) << starts.front().x << " " << starts.front().y;
    }
}

TEST_F(PathOrderingTest, OneHorizontalLineIsOrdered) {
    GeoEntityList items;
    items.push_back(Polyline({{0, 3}, {9, 3}}));
    PathOrdering ordering;
    ordering.mode = 1;
    ordering.sortByArea = 0;
    EXPECT_EQ(OrderItems(ordering, items).order, (std::vector<int>{0}));
}

// An image used to end the building: every item after it was left out of the cut.
TEST_F(PathOrderingTest, ImagesAreSkippedWithOneMessage) {
    GeoEntityList items;
    items.push_back(Polyline({{0, 0}, {1, 0}}));
    items.push_back(std::make_unique<kestrix::GeoImageEntity>("a.bmp"));
    items.push_back(std::make_unique<kestrix::GeoImageEntity>("b.bmp"));
    items.push_back(Polyline({{5, 0}, {6, 0}}));
    for (int16_t mode : {0, 1}) {
        PathOrdering ordering;
        ordering.mode = mode;
        ordering.nestFlags = 1;
        const size_t before = Messages().size();
        EXPECT_EQ(OrderItems(ordering, items).order, (std::vector<int>{0, 3}));
        ASSERT_EQ(Messages().size(), before + 1);
        EXPECT_EQ(Messages().back(), "BMP can only be engraved !");
        EXPECT_EQ(ordering.nestingFlags, (std::vector<int16_t>{0, 0, 0, 0}));
    }
}

TEST_F(PathOrderingTest, NewStartIsWrittenIntoTheItem) {
    GeoEntityList items;
    items.push_back(Rectangle(10, 10, 20, 20));
    PathOrdering ordering;
    ordering.mode = 1;
    ordering.currentPos = {25, 25};
    const Ordered ordered = OrderItems(ordering, items);
    EXPECT_EQ(ordered.codes, (std::vector<int16_t>{2}));
    const auto* item = static_cast<kestrix::GeoCurveEntity*>(items[0].get());
    EXPECT_EQ(item->importPointX, 20.0);
    EXPECT_EQ(item->importPointY, 20.0);
    EXPECT_EQ(ordering.currentPos.x, 20.0);
}

// A point that is not a number, or coordinates whose spans, areas and distances overflow, used
// to crash the nesting (a cell index cast from NaN) or leave the item, and with it whatever came
// after, out of the cut while the ordering reported success.
TEST_F(PathOrderingTest, EveryItemComesOutOnceWhateverItsCoordinates) {
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    const std::vector<std::vector<ge::Point2d>> oddItems = {
        {{0, 0}, {nan, 0}, {5, 5}, {0, 5}, {0, 0}},           // closed, a NaN in the middle
        {{nan, nan}, {1, 0}, {5, 5}, {nan, nan}},             // open, both ends NaN
        {{0, 0}, {1e308, 0}, {-1e308, 5}, {0, 0}},            // its span and area overflow
        {{0, 0}, {inf, 0}, {5, 5}, {0, 0}},                   // a point at infinity
        {{nan, nan}, {nan, nan}, {nan, nan}, {nan, nan}},     // nothing but NaN
        {{2e154, 0}, {2e154, 1}},                             // open, too far for a distance
        {{1e200, 0}, {2e200, 0}, {2e200, 1e200}, {1e200, 0}}  // closed, too far as well
    };
    for (size_t odd = 0; odd < oddItems.size(); ++odd) {
        for (const int count : {3, 150}) {  // a small layer, and one whose small parts keep their starts
            GeoEntityList items;
            items.push_back(Rectangle(-50, -50, 500, 500));
            for (int i = 0; i < count; ++i) {
                const double x = (i % 15) * 20.0, y = (i / 15) * 20.0;
                items.push_back(i % 3 == 2 ? Polyline({{x, y}, {x + 8, y + 3}}) : Rectangle(x, y, x + 6, y + 4));
                if (i == count / 2) items.push_back(Polyline(oddItems[odd]));
            }
            for (const int nest : {0, 1}) {
                for (const int bands : {0, 1}) {
                    PathOrdering ordering;
                    ordering.mode = 1;
                    ordering.nestFlags = nest;
                    ordering.useBands = bands;
                    ordering.bandHeight = 50.0;
                    Ordered ordered = OrderItems(ordering, items);
                    const std::string where = "odd item " + std::to_string(odd) + ", " + std::to_string(count) +
                                              " parts, nest " + std::to_string(nest) + ", bands " +
                                              std::to_string(bands);
                    EXPECT_EQ(ordered.result, 1) << where;
                    std::sort(ordered.order.begin(), ordered.order.end());
                    std::vector<int> all(items.size());
                    std::iota(all.begin(), all.end(), 0);
                    EXPECT_EQ(ordered.order, all) << where;
                    EXPECT_TRUE(std::isfinite(ordering.currentPos.x) && std::isfinite(ordering.currentPos.y)) << where;
                }
            }
        }
    }
}

// 50,000 holes in one plate used to take one nested visit per hole.
TEST_F(PathOrderingTest, FiftyThousandHolesInOnePlate) {
    GeoEntityList items;
    constexpr int kSide = 224;  // 50,176 holes
    items.push_back(Rectangle(0, 0, kSide * 3.0 + 1, kSide * 3.0 + 1));
    for (int i = 0; i < kSide; ++i) {
        for (int j = 0; j < kSide; ++j) items.push_back(Rectangle(i * 3.0 + 1, j * 3.0 + 1, i * 3.0 + 2, j * 3.0 + 2));
    }
    PathOrdering ordering;
    ordering.mode = 1;
    ordering.nestFlags = 1;
    const Ordered ordered = OrderItems(ordering, items);
    ASSERT_EQ(ordered.order.size(), items.size());
    EXPECT_EQ(ordered.order.back(), 0);
    EXPECT_EQ(ordering.nestingFlags[0], 1);
    EXPECT_EQ(ordering.nestingFlags[1], -1);
}

// ------------------------------------------------------------------- against the plain search

struct Layout {
    GeoEntityList items;
    PathOrdering ordering;
};

// Small layouts on an integer grid, so that many entries lie at exactly equal distances: open
// polylines and lines, closed rectangles, rings of nested rectangles, vertex lists, both
// directions, with the options drawn at random.
void MakeLayout(uint32_t seed, Layout& layout) {
    std::mt19937 random(seed);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    const int count = seed % 25 == 0 ? pick(101, 130) : pick(1, 14);
    for (int i = 0; i < count; ++i) {
        const double x = pick(0, 20) * 2.0, y = pick(0, 20) * 2.0;
        const int16_t along = pick(0, 3) == 0 ? 0 : 1;
        switch (pick(0, 4)) {
        case 0:
            layout.items.push_back(Polyline({{x, y}, {x + pick(-3, 3), y + pick(-3, 3)}}, along));
            break;
        case 1:
            layout.items.push_back(Polyline({{x, y}, {x + 2, y}, {x + 2, y + pick(1, 4)}}, along));
            break;
        case 2: {
            const double w = pick(1, 6), h = pick(1, 6);
            layout.items.push_back(Rectangle(x, y, x + w, y + h));
            if (pick(0, 1)) layout.items.push_back(Rectangle(x + 0.25, y + 0.25, x + w - 0.25, y + h - 0.25));
            break;
        }
        case 3: {
            kestrix::VertexArray vertices = {{x, y, 0, 0}, {x + 3, y, 0, 0}, {x + 3, y + 3, 0, 0}, {x, y, 0, 0}};
            auto item = std::make_unique<kestrix::GeoVertexListEntity>(vertices);
            item->alongLine = along;
            layout.items.push_back(std::move(item));
            break;
        }
        default:
            layout.items.push_back(Rectangle(x - 1, y - 1, x + 1 + pick(0, 30), y + 1 + pick(0, 30)));
        }
    }
    // Now and then a contour of more points than one leaf of the index takes, on a quarter grid
    // so that distances tie.
    if (seed % 7 == 3) {
        std::vector<ge::Point2d> ring;
        const int corners = pick(300, 700);
        for (int k = 0; k <= corners; ++k) {
            const double a = 2.0 * M_PI * (k % corners) / corners;
            ring.push_back({std::round(80.0 + 72.0 * std::cos(a)) / 4.0, std::round(80.0 + 72.0 * std::sin(a)) / 4.0});
        }
        layout.items.push_back(Polyline(ring, 1));
    }
    PathOrdering& o = layout.ordering;
    o.mode = static_cast<int16_t>(pick(0, 5) == 0 ? 0 : 1);
    o.currentPos = {static_cast<double>(pick(0, 40)), static_cast<double>(pick(0, 40))};
    o.sortByArea = pick(0, 1);
    o.nestFlags = pick(0, 1);
    o.useBands = pick(0, 2) == 0;
    o.bandHeight = pick(1, 4) * 5.0;
    o.allowStartChange = pick(0, 3) != 0;
    o.cornerStartsOnly = pick(0, 1);
}

// Orders the layout that `make` lays out for the seed with the index and with the plain search.
void ExpectThePlainOrder(uint32_t seed, void (*make)(uint32_t, Layout&)) {
    Layout subject, reference;
    make(seed, subject);
    make(seed, reference);
    reference.ordering.Build(reference.items);
    const technics_test::ReferenceResult expected =
        technics_test::ReferenceOrder(reference.ordering, reference.items.size());
    const ge::Point2d from = subject.ordering.currentPos;
    const Ordered ordered = OrderItems(subject.ordering, subject.items);
    ASSERT_EQ(ordered.order, expected.order) << "seed " << seed;
    ASSERT_EQ(ordered.codes, expected.codes) << "seed " << seed;
    // Ordered again, the nodes the first ordering numbered anew give the same order.
    subject.ordering.currentPos = from;
    std::vector<kestrix::GeoEntity*> again;
    std::vector<int16_t> againCodes;
    subject.ordering.Order(again, againCodes);
    ASSERT_EQ(again.size(), ordered.order.size()) << "seed " << seed;
    for (size_t k = 0; k < again.size(); ++k)
        EXPECT_EQ(again[k], subject.items[static_cast<size_t>(ordered.order[k])].get())
            << "seed " << seed << " at " << k;
    EXPECT_EQ(againCodes, ordered.codes) << "seed " << seed;
    for (size_t k = 0; k < ordered.order.size(); ++k) {
        if (ordered.codes[k] != 2 && expected.codes[k] != 2) continue;
        const auto* start =
            dynamic_cast<kestrix::MachiningStart*>(subject.items[static_cast<size_t>(ordered.order[k])].get());
        if (expected.starts[k].x == 0 && expected.starts[k].y == 0) continue;
        EXPECT_EQ(start->importPointX, expected.starts[k].x) << "seed " << seed << " at " << k;
        EXPECT_EQ(start->importPointY, expected.starts[k].y) << "seed " << seed << " at " << k;
    }
    std::vector<int> parents(subject.items.size(), -1);
    const auto& nodes = subject.ordering.Nodes();
    for (const technics::PathNode& node : nodes) {
        if (node.parent >= 0)
            parents[static_cast<size_t>(node.itemIndex)] = nodes[static_cast<size_t>(node.parent)].itemIndex;
    }
    if (subject.ordering.mode != 0 || subject.ordering.nestFlags) {
        EXPECT_EQ(parents, expected.parentItem) << "seed " << seed;
    }
    if (subject.ordering.nestFlags) {
        EXPECT_EQ(subject.ordering.nestingFlags, expected.nestingFlags) << "seed " << seed;
    }
}

TEST_F(PathOrderingTest, IndexedSearchEqualsThePlainOne) {
    for (uint32_t seed = 1; seed <= 500; ++seed) ExpectThePlainOrder(seed, MakeLayout);
}

// Layers of a thousand and more items scattered on a grid, so that the index loses most of its
// entries and its boxes shrink many times before the last search: rectangles (some with a
// rectangle inside), open polylines, both directions.
void MakeScatteredLayout(uint32_t seed, Layout& layout) {
    std::mt19937 random(seed);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    const int count = pick(1000, 1600);
    for (int i = 0; i < count; ++i) {
        const double x = pick(0, 300), y = pick(0, 300);
        const int16_t along = pick(0, 3) == 0 ? 0 : 1;
        if (pick(0, 2) == 0) {
            layout.items.push_back(Polyline({{x, y}, {x + pick(-4, 4), y + pick(-4, 4)}}, along));
            continue;
        }
        const double w = pick(1, 8), h = pick(1, 8);
        layout.items.push_back(Rectangle(x, y, x + w, y + h));
        if (pick(0, 4) == 0) layout.items.push_back(Rectangle(x + 0.25, y + 0.25, x + w - 0.25, y + h - 0.25));
    }
    PathOrdering& o = layout.ordering;
    o.mode = 1;
    o.currentPos = {static_cast<double>(pick(0, 300)), static_cast<double>(pick(0, 300))};
    o.sortByArea = pick(0, 1);
    o.nestFlags = pick(0, 1);
    o.useBands = pick(0, 2) == 0;
    o.bandHeight = pick(1, 4) * 40.0;
    o.allowStartChange = pick(0, 3) != 0;
}

TEST_F(PathOrderingTest, IndexedSearchEqualsThePlainOneOnLargeLayers) {
    for (uint32_t seed = 1; seed <= 6; ++seed) ExpectThePlainOrder(seed, MakeScatteredLayout);
}

// How the items of a spread layout lie: the grid's layouts (evenly, on an integer grid where
// distances tie, along one line, so that the box has no height, all started at one corner, so
// that the entry points have no box at all) and the tree's (crowded into a corner, or spread with one
// item far off, which stretches the box).
enum class Spread { kEven, kIntegers, kLine, kOneCorner, kCrowded, kFarItem };

const Spread kSpreads[] = {Spread::kEven,      Spread::kIntegers, Spread::kLine,
                           Spread::kOneCorner, Spread::kCrowded,  Spread::kFarItem};

// Several hundred items, enough that the index thins out to a quarter more than once: small
// rectangles (one entry each, the kept start), open polylines (two), larger rectangles (their
// outline's corners), laid out as the seed's spread says.
void MakeSpreadLayout(uint32_t seed, Layout& layout) {
    std::mt19937 random(seed);
    const Spread spread = kSpreads[seed % std::size(kSpreads)];
    auto real = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random); };
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    auto place = [&](int i) -> ge::Point2d {
        switch (spread) {
        case Spread::kIntegers:
            return {pick(0, 40) * 1.0, pick(0, 40) * 1.0};
        case Spread::kLine:
            return {real(0, 500), 7.0};
        case Spread::kOneCorner:
            return {3.0, 4.0};
        case Spread::kCrowded:
            return i % 8 ? ge::Point2d{real(0, 3), real(0, 3)} : ge::Point2d{real(0, 400), real(0, 400)};
        case Spread::kFarItem:
            return i == 5 ? ge::Point2d{1e7, -3e6} : ge::Point2d{real(0, 200), real(0, 200)};
        default:
            return {real(0, 200), real(0, 200)};
        }
    };
    // From one corner a few items only: a crowd of points, however tight, goes to the tree.
    const int count = spread == Spread::kOneCorner ? pick(2, 9) : pick(600, 900);
    for (int i = 0; i < count; ++i) {
        const ge::Point2d at = place(i);
        const int16_t along = pick(0, 3) == 0 ? 0 : 1;
        const double w = spread == Spread::kIntegers ? pick(1, 3) : real(0.5, 3), h = spread == Spread::kLine ? 0.0 : w;
        switch (spread == Spread::kOneCorner ? 5 : pick(0, 5)) {
        case 0:
        case 1:
            layout.items.push_back(Polyline({at, {at.x + w, at.y + h}}, along));
            break;
        case 2:
            layout.items.push_back(Rectangle(at.x, at.y, at.x + 20, at.y + 20));
            break;
        default:
            layout.items.push_back(Rectangle(at.x, at.y, at.x + w, at.y + w));
        }
    }
    PathOrdering& o = layout.ordering;
    o.mode = 1;
    o.currentPos = spread == Spread::kOneCorner ? ge::Point2d{3.1, 4.0} : place(0);
    o.sortByArea = pick(0, 1);
    o.nestFlags = pick(0, 1);
    o.useBands = pick(0, 3) == 0;
    o.bandHeight = 60.0;
    o.allowStartChange = spread != Spread::kOneCorner && pick(0, 3) != 0;
}

TEST_F(PathOrderingTest, IndexedSearchEqualsThePlainOneHoweverTheItemsSpread) {
    for (uint32_t seed = 1; seed <= 2 * std::size(kSpreads); ++seed) ExpectThePlainOrder(seed, MakeSpreadLayout);
}

}  // namespace
