#pragma once
// The frame of a job on the table: the rectangle of the job's extents placed at the job origin and
// widened by an offset on every side, walked counter-clockwise (y up) from the corner nearest the
// logic origin and closed on it again: five points.
//
// Corners P1 (min x, min y), P2 (max x, min y), P3 (max x, max y), P4 (min x, max y). A corner is
// the start only when it is strictly nearer than every earlier one and nearer than 100,000 mm;
// P1 otherwise.
#include <array>

namespace machine {

struct FramePoint {
    double x = 0.0;
    double y = 0.0;
};

struct FrameExtents {
    double minX = 0.0;
    double maxX = 0.0;
    double minY = 0.0;
    double maxY = 0.0;
};

std::array<FramePoint, 4> FrameCorners(FramePoint jobOrigin, const FrameExtents& extents, double offset);
std::array<FramePoint, 5> FramePathFrom(const std::array<FramePoint, 4>& corners, FramePoint logicOrigin);

}  // namespace machine
