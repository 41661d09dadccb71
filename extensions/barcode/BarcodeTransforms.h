#pragma once
// The transforms a barcode entity records (moves, rotations, scalings, mirrorings) so that every
// rebuilt symbol lands where the last one stood, and the folding that keeps that list short. Each
// of them is an affine map of the plane, so any number of them does what at most five records do:
// without folding, every edit would lengthen each later rebuild.
#include <vector>

#include "core/interfaces/LineSegInterfaces.h"
#include "core/interfaces/PointInterfaces.h"
#include "platform/com/ComPtr.h"
#include "platform/ge/Matrix2d.h"

namespace marrowby {

enum TransformKind : std::int32_t { TransformScale = 0, TransformMove = 1, TransformRotate = 2, TransformMirror = 3 };

// One recorded transform. The point (scale, rotation) or line (mirroring) is the entity's own
// copy, taken at the call: a caller that later changes its object moves no recorded symbol.
struct TransformRecord {
    TransformKind kind = TransformMove;
    double first = 0.0;   // x scale, dx or the angle in degrees
    double second = 0.0;  // y scale or dy
    com::ComPtr<IUxGePoint2d> point;
    com::ComPtr<IUxGeLineSeg2d> line;
};

// Where replaying the record takes every point of an outline.
ge::Matrix2d MatrixOf(const TransformRecord& record);

// Records that take every point where `records` take it, replayed in order: when it is shorter, a
// list of at most a mirroring in the x axis, a rotation, a scaling along the axes, a second
// rotation and a move (all about the origin, each left out when it changes nothing); else
// `records` as they are, so that the few transforms of an ordinary entity stay as they were
// made. A list whose map is not finite stays as it is too. Raises com::ComError when a core
// object fails.
std::vector<TransformRecord> ShortestReplay(std::vector<TransformRecord> records);

}  // namespace marrowby
