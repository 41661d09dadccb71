/*
 * Computes the closed rectangular path round a job: FrameCorners gives the corners in order, and
 * FramePathFrom picks the starting corner by its distance from the logic origin.
 */
#include "app/machine/output/FramePath.h"

#include <cmath>
#include <cstddef>

namespace machine {

namespace {
// A corner this far or farther from the logic origin is never preferred to the first.
constexpr double kFarCorner = 100000.0;
}  // namespace

std::array<FramePoint, 4> FrameCorners(FramePoint jobOrigin, const FrameExtents& extents, double offset) {
    // The offset widens every side: origin 5, extents 0 to 10 and offset 1 give 4 to 16.
    const double left = jobOrigin.x + extents.minX - offset;
    const double right = jobOrigin.x + extents.maxX + offset;
    const double bottom = jobOrigin.y + extents.minY - offset;
    const double top = jobOrigin.y + extents.maxY + offset;
    return {{{left, bottom}, {right, bottom}, {right, top}, {left, top}}};
}

std::array<FramePoint, 5> FramePathFrom(const std::array<FramePoint, 4>& corners, FramePoint logicOrigin) {
    std::size_t start = 0;
    double best = kFarCorner;
    for (std::size_t n = 0; n < corners.size(); ++n) {
        const double distance = std::hypot(corners[n].x - logicOrigin.x, corners[n].y - logicOrigin.y);
        // On equal distances the earlier corner stays.
        if (distance < best) {
            best = distance;
            start = n;
        }
    }
    std::array<FramePoint, 5> path;
    // Wraps round and repeats the start to close the path: start 2 gives 2, 3, 0, 1, 2.
    for (std::size_t n = 0; n < path.size(); ++n) path[n] = corners[(start + n) % corners.size()];
    return path;
}

}  // namespace machine
