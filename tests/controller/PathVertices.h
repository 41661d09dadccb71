#pragma once
// A path as the points it passes through, and the check that an executed path reaches every
// vertex of the path it was given, in order, each within one pulse (a vertex that repeats the one
// before may be reached at the same point).
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <vector>

namespace kmx::testing {

using PathPoint = std::array<long long, 2>;

// The running sums of the moves, from the origin.
inline std::vector<PathPoint> RunningSums(const std::vector<PathPoint>& moves, PathPoint origin = {0, 0}) {
    std::vector<PathPoint> points;
    for (const PathPoint& move : moves) {
        origin = {origin[0] + move[0], origin[1] + move[1]};
        points.push_back(origin);
    }
    return points;
}

inline ::testing::AssertionResult ReachesEveryVertexInOrder(const std::vector<PathPoint>& vertices,
                                                            const std::vector<PathPoint>& executed) {
    size_t next = 0;
    for (size_t v = 0; v < vertices.size(); ++v) {
        const PathPoint& vertex = vertices[v];
        const auto near = [&vertex](const PathPoint& p) {
            return std::llabs(p[0] - vertex[0]) <= 1 && std::llabs(p[1] - vertex[1]) <= 1;
        };
        while (next < executed.size() && !near(executed[next])) ++next;
        if (next == executed.size())
            return ::testing::AssertionFailure() << "vertex " << v << " of " << vertices.size() << " (" << vertex[0]
                                                 << ", " << vertex[1] << ") is not reached after the one before";
    }
    return ::testing::AssertionSuccess();
}

}  // namespace kmx::testing
