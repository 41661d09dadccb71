/*
 * Checks how a Bezier polygon becomes a vertex list. The first span takes four points and each
 * further one three, since neighbours share an end. A straight span adds only its end point with
 * kind 0, a curved one its two control points and end with kind 1. Coordinates are compared
 * exactly, so they must arrive unchanged.
 */
#include "shell/settings/VertexList.h"

#include <gtest/gtest.h>

namespace shell {
namespace {

Vertex P(double x, double y) { return Vertex{x, y, 0, 0}; }

struct Expected {
    double x;
    double y;
    int16_t kind;
};

void ExpectVertices(const VertexArray& vertices, const std::vector<Expected>& expected) {
    // A size mismatch leaves the helper here, before the loop could index past the shorter array.
    ASSERT_EQ(vertices.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(vertices[i].x, expected[i].x);
        EXPECT_EQ(vertices[i].y, expected[i].y);
        EXPECT_EQ(vertices[i].z, 0.0);
        EXPECT_EQ(vertices[i].kind, expected[i].kind);
    }
}

TEST(BezierToVertexListTest, StraightSpansGiveTheirEndPointOnly) {
    struct Case {
        const char* name;
        VertexArray polygon;
    };
    // A span is straight when its control points lie on its ends, in either order. The offsets in
    // the third case, 5e-7 and 9e-7, are within the tolerance.
    const Case cases[] = {
        {"p1 = p0, p2 = p3", {P(0, 0), P(0, 0), P(10, 5), P(10, 5)}},
        {"p2 = p0, p1 = p3", {P(0, 0), P(10, 5), P(0, 0), P(10, 5)}},
        {"within 1e-6", {P(0, 0), P(5e-7, -5e-7), P(10, 5), P(10 + 9e-7, 5)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VertexArray vertices{P(99, 99)};  // emptied first
        BezierToVertexList(c.polygon, vertices);
        // The end point must be the polygon's own, 10 + 9e-7 in the third case, not one snapped to
        // 10.
        ExpectVertices(vertices, {{0, 0, 0}, {c.polygon[3].x, 5, 0}});
    }
}

TEST(BezierToVertexListTest, CurvedSpansGiveControlPointsAndEndOfKindOne) {
    // Three spans use 1 + 3 * 3 = 10 of the 11 points and give 1 + 3 + 1 + 3 = 8 vertices.
    const VertexArray polygon{P(0, 0),    P(1, 2), P(3, 2), P(4, 0),  // curved
                              P(4, 0),    P(6, 0), P(6, 0),           // straight
                              P(7, 2e-6), P(8, 1), P(9, 0),           // curved (2e-6 apart)
                              P(50, 50)};                             // no whole span: ignored
    VertexArray vertices;
    BezierToVertexList(polygon, vertices);
    ExpectVertices(vertices,
                   {{0, 0, 0}, {1, 2, 1}, {3, 2, 1}, {4, 0, 1}, {6, 0, 0}, {7, 2e-6, 1}, {8, 1, 1}, {9, 0, 1}});
}

TEST(BezierToVertexListTest, PolygonsWithoutAWholeSpanReadNothingBeyondTheirPoints) {
    for (size_t count = 0; count < 4; ++count) {
        SCOPED_TRACE(count);
        const VertexArray polygon(count, P(1, 2));
        VertexArray vertices{P(99, 99)};
        BezierToVertexList(polygon, vertices);
        ExpectVertices(vertices, count == 0 ? std::vector<Expected>{} : std::vector<Expected>{{1, 2, 0}});
    }
}

TEST(BezierToVertexListTest, SourceAndTargetMayBeTheSameArray) {
    VertexArray vertices{P(0, 0), P(1, 2), P(3, 2), P(4, 0)};
    // The target is emptied during the call, so the source points must be secured before that.
    BezierToVertexList(vertices, vertices);
    ExpectVertices(vertices, {{0, 0, 0}, {1, 2, 1}, {3, 2, 1}, {4, 0, 1}});
}

}  // namespace
}  // namespace shell
