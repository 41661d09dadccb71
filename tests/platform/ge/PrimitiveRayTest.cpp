// The crossings of axis rays with line and arc pieces: summed over a closed chain they give its
// winding number round a point whichever way the ray leaves, also where it passes a vertex
// between lines.
#include <gtest/gtest.h>

#include <vector>

#include "platform/ge/detail/Primitive.h"
#include "tests/platform/ge/GeTestSupport.h"

namespace {

using ge::Point2d;
using ge::detail::Primitive;
using ge::detail::RayCrossings;
using ge::detail::RayDirection;
using ge_test::kPi;

// A 10 by 10 square, counter-clockwise, with a vertex in the middle of its bottom side and a half
// circle of radius 5 on its top side.
std::vector<Primitive> Arch() {
    return {Primitive::Line({0, 0}, {5, 0}), Primitive::Line({5, 0}, {10, 0}), Primitive::Line({10, 0}, {10, 10}),
            Primitive::Arc({5, 10}, 5, 0, kPi), Primitive::Line({0, 10}, {0, 0})};
}

int Winding(const std::vector<Primitive>& chain, const Point2d& p, RayDirection direction) {
    int winding = 0;
    for (const Primitive& piece : chain) winding += RayCrossings(piece, p, direction);
    return winding;
}

TEST(PrimitiveRayTest, EveryDirectionCountsTheSameWinding) {
    std::vector<Primitive> reversed;
    for (const Primitive& piece : Arch()) reversed.insert(reversed.begin(), piece.reversed());
    std::vector<Primitive> twice = Arch();
    for (const Primitive& piece : Arch()) twice.push_back(piece);
    struct Case {
        const char* name;
        Point2d point;
        int winding;  // of the arch
    } cases[] = {
        {"inside, level with nothing", {3, 4}, 1},
        {"above the middle vertex", {5, 5}, 1},  // the down ray passes (5, 0)
        {"level with the corners", {-1, 0}, 0},  // the right ray passes (0, 0), (5, 0) and (10, 0)
        {"inside the half circle", {5, 14}, 1},
        {"above the arc", {5, 16}, 0},
        {"beside the arc", {11, 12}, 0},
    };
    for (const Case& c : cases)
        for (RayDirection direction :
             {RayDirection::kPlusX, RayDirection::kPlusY, RayDirection::kMinusX, RayDirection::kMinusY}) {
            SCOPED_TRACE(testing::Message() << c.name << ", direction " << static_cast<int>(direction));
            EXPECT_EQ(Winding(Arch(), c.point, direction), c.winding);
            EXPECT_EQ(Winding(reversed, c.point, direction), -c.winding);
            EXPECT_EQ(Winding(twice, c.point, direction), 2 * c.winding);
        }
}

}  // namespace
