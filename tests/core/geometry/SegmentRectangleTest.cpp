// The segment tests behind the curve-rectangle test, reached directly.
#include <gtest/gtest.h>

#include "core/geometry/SegmentRectangle.h"

namespace {

TEST(SegmentRectangle, SegmentsMeetOnlyWhereBothHaveThePoint) {
    struct Case {
        const char* name;
        ge::Point2d a, b, c, d;
        bool meet;
    };
    const Case cases[] = {
        {"crossing", {0, 0}, {4, 4}, {0, 4}, {4, 0}, true},
        {"touching at an end", {0, 0}, {2, 2}, {2, 2}, {4, 0}, true},
        {"an end on the other's inside", {0, 0}, {2, 0}, {1, -1}, {1, 0}, true},
        // The first segment's line crosses the second, but the crossing lies beyond the first.
        {"the first's line crosses the second", {0, 0}, {1, 1}, {3, 0}, {3, 5}, false},
        // The second's line crosses the first beyond the second's end: the case the box test
        // alone lets through (the boxes overlap).
        {"the second's line crosses the first", {-1, 0.5}, {0.5, -1}, {10, 0}, {0, 0}, false},
        {"parallel", {0, 0}, {4, 0}, {0, 1}, {4, 1}, false},
        {"on one line, overlapping", {0, 0}, {4, 0}, {3, 0}, {6, 0}, true},
        {"on one line, apart", {0, 0}, {2, 0}, {3, 0}, {6, 0}, false},
        {"on one line, end to end", {0, 0}, {3, 0}, {3, 0}, {6, 0}, true},
        {"a point on the other", {2, 0}, {2, 0}, {0, 0}, {4, 0}, true},
        {"a point beside the other", {2, 1}, {2, 1}, {0, 0}, {4, 0}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ux::SegmentsIntersect(c.a, c.b, c.c, c.d), c.meet) << c.name;
        EXPECT_EQ(ux::SegmentsIntersect(c.c, c.d, c.a, c.b), c.meet) << c.name << ", swapped";
        EXPECT_EQ(ux::SegmentsIntersect(c.b, c.a, c.d, c.c), c.meet) << c.name << ", reversed";
    }
}

TEST(SegmentRectangle, ADegenerateRectangleIsItsLineOrPoint) {
    const ux::Box line{0, 10, 2, 2};
    EXPECT_TRUE(ux::SegmentIntersectsRect(line, {5, 0}, {5, 4}));
    EXPECT_TRUE(ux::SegmentIntersectsRect(line, {-1, 2}, {1, 2}));
    EXPECT_FALSE(ux::SegmentIntersectsRect(line, {5, 3}, {6, 4}));
    const ux::Box point{3, 3, 3, 3};
    EXPECT_TRUE(ux::SegmentIntersectsRect(point, {0, 0}, {6, 6}));
    EXPECT_FALSE(ux::SegmentIntersectsRect(point, {0, 0}, {6, 5}));
}

}  // namespace
