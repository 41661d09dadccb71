// A path item's compact vertices against the vertex lists they are made from.
#include "commands/formats/model/PathVertices.h"

#include <gtest/gtest.h>

#include <utility>

#include "commands/formats/model/ImportItems.h"

namespace {

using namespace kestrix;

// A path's vertices keep x, y and kind (not the height) through growth, trimming, copies and moves.
TEST(PathVertices, PointsAndKindsSurviveGrowthTrimmingCopiesAndMoves) {
    VertexArray given, expected;
    PathVertices list;
    for (int i = 0; i < 37; ++i) {
        const Vertex vertex{i * 0.5, -i / 3.0, 7.0, static_cast<int16_t>(i % 3 == 0 ? -2 : i % 2)};
        list.push_back(vertex);
        given.push_back(vertex);
        expected.push_back({vertex.x, vertex.y, 0.0, vertex.kind});
        if (i == 20) list.shrink_to_fit();
    }
    const auto same = [](const VertexArray& a, const VertexArray& b) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (a[i].x != b[i].x || a[i].y != b[i].y || a[i].z != b[i].z || a[i].kind != b[i].kind) return false;
        return true;
    };
    EXPECT_TRUE(same(list.ToArray(), expected));
    list.shrink_to_fit();
    EXPECT_EQ(list.capacity(), 37u);
    PathVertices copy(list);
    PathVertices moved(std::move(list));
    EXPECT_TRUE(list.empty());
    EXPECT_TRUE(same(copy.ToArray(), expected));
    moved.Translate(1.0, -1.0);
    EXPECT_EQ(moved.back().x, 19.0);
    EXPECT_EQ(moved.back().y, -13.0);
    EXPECT_EQ(moved.back().kind, -2);
    EXPECT_TRUE(same(GeoVertexListEntity(given).vertices.ToArray(), expected));
    copy = moved;
    EXPECT_TRUE(same(copy.ToArray(), moved.ToArray()));
    copy.clear();
    EXPECT_EQ(copy.capacity(), 0u);
}

}  // namespace
