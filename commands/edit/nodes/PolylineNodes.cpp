// The click handlers of the node tool for polylines and line segments: a press on a vertex picks
// it (or, when it is selected, the whole node selection), the next press drops the picked nodes
// moved by the offset from the grab point, and a press beside every vertex drags a rubber band.
#include <algorithm>
#include <cmath>

#include "commands/base/geometry/CoreGeometryAccess.h"
#include "commands/edit/nodes/EditCurveCmd.h"

namespace kestrix {

namespace {

// The node numbers within the tolerance of the point, ascending.
std::vector<LONG> NodesHit(const std::vector<ge::Point2d>& nodes, ge::Point2d point, double tolerance) {
    std::vector<LONG> hits;
    for (size_t n = 0; n < nodes.size(); ++n)
        if (std::hypot(nodes[n].x - point.x, nodes[n].y - point.y) <= tolerance) hits.push_back(static_cast<LONG>(n));
    return hits;
}

// The first hit that is selected; -1 for none.
LONG FirstSelectedHit(const std::vector<LONG>& hits, const std::vector<LONG>& selected) {
    for (LONG hit : hits)
        if (std::find(selected.begin(), selected.end(), hit) != selected.end()) return hit;
    return -1;
}

}  // namespace

void EditCurveCmd::PickNodes(IUxGeEntity2d* curve, const ClickFrame& frame, short movesSelection, short movesOne) {
    // A segment's end stands for node 1 whatever number the selection holds.
    const std::vector<ge::Point2d> nodes = NodePointsOf(curve);
    const std::vector<LONG> hits = NodesHit(nodes, frame.point, frame.tolerance);
    if (!hits.empty()) {
        const LONG selectedHit = FirstSelectedHit(hits, selectedNodes_);
        if (selectedHit >= 0) {
            StartDrag(movesSelection, nodes[static_cast<size_t>(selectedHit)], curve);
            return;
        }
        selectedNodes_ = {hits.front()};
        StartDrag(movesOne, nodes[static_cast<size_t>(hits.front())], curve);
        return;
    }
    RubberBandSelect(curve, nodes);
}

void EditCurveCmd::PickOrDropNodes(IUxGeEntity2d* geometry, double x, double y, short movesSelection, short movesOne) {
    const ClickFrame frame = BeginClick(geometry, x, y);
    if (editState_ != movesSelection && editState_ != movesOne) {
        PickNodes(geometry, frame, movesSelection, movesOne);
        return;
    }
    DropNodes(frame, geometry);
}

void EditCurveCmd::PolylineNodeClick(IUxGePolyline2d* curve, double x, double y) {
    PickOrDropNodes(QueryCore<IUxGeEntity2d>(com::ComPtr<IUxGePolyline2d>(curve)).Get(), x, y, 4, 5);
}

void EditCurveCmd::LineNodeClick(IUxGeLineSeg2d* curve, double x, double y) {
    PickOrDropNodes(QueryCore<IUxGeEntity2d>(com::ComPtr<IUxGeLineSeg2d>(curve)).Get(), x, y, 6, 7);
}

}  // namespace kestrix
