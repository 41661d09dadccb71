/*
 * Finds and edits the points of a Bezier chain by index arithmetic, and turns a click on a
 * stand-alone chain into a drag or a selection. A click first finishes a drag in progress;
 * otherwise it is tried in turn as an anchor, as a handle near the single selected anchor, as a
 * point on the curve, and last as the start of a rubber band. The outcome is left in editState_: 1
 * for anchors, 2 for a handle, 14 for a picked span. The free functions keep no state and read the
 * chain afresh on each call.
 */
#include "commands/edit/nodes/BezierNodes.h"

#include <algorithm>
#include <cmath>

#include "commands/base/geometry/CoreGeometryAccess.h"
#include "commands/edit/nodes/EditCurveCmd.h"
#include "core/interfaces/UxIdentifiers.h"
#include "platform/ui/KeyState.h"

namespace kestrix {

namespace {

// Handles this close to symmetric about their anchor are dragged as a mirrored pair; a handle this
// close to its anchor counts as lying on it.
constexpr double kSymmetric = 1e-6;

bool Within(ge::Point2d a, ge::Point2d b, double tol) {
    return std::fabs(a.x - b.x) < tol && std::fabs(a.y - b.y) < tol;
}

}  // namespace

LONG BezierCount(IUxGeBezier* bezier) {
    LONG count = 0;
    Call(com::ComPtr<IUxGeBezier>(bezier), &IUxGeBezier::GetCount, &count);
    return count;
}

ge::Point2d BezierPoint(IUxGeBezier* bezier, LONG index) {
    com::ComPtr<IUxGePoint2d> point;
    Call(com::ComPtr<IUxGeBezier>(bezier), &IUxGeBezier::GetPoint, index, point.Put());
    return Coordinates(point.Get());
}

void SetBezierPoint(IUxGeBezier* bezier, LONG index, ge::Point2d point) {
    Call(com::ComPtr<IUxGeBezier>(bezier), &IUxGeBezier::SetPoint, index, NewPoint(point).Get());
}

bool BezierAnchorOf(IUxGeBezier* bezier, LONG c, LONG* anchor) {
    // Both handles of an anchor lead to it, and so does the anchor itself: 2, 3 and 4 give 3 / 3,
    // 4 / 3 and 5 / 3, each 1 in whole numbers, times 3.
    if (c < 0 || c >= BezierCount(bezier)) return false;
    *anchor = (c + 1) / 3 * 3;
    return true;
}

std::vector<LONG> BezierNeighbourIndices(LONG b) {
    // The outer two belong to the neighbouring anchors: for b = 3, handle 1 is anchor 0's and
    // handle 5 is anchor 6's.
    std::vector<LONG> indices;
    for (const LONG i : {b - 1, b - 2, b + 1, b + 2})
        if (i >= 0) indices.push_back(i);
    return indices;
}

bool BezierOppositeHandle(IUxGeBezier* bezier, LONG c, LONG* opposite) {
    LONG a = -1;
    if (!BezierAnchorOf(bezier, c, &a)) a = -1;
    // A handle after its anchor is answered by the one before it, and the reverse: 4 gives 2, 2
    // gives 4. Handle 1 gives -1 and is refused below, as is the index 0 that follows from a
    // failed anchor lookup.
    const LONG o = a >= 0 && a < c ? a - 1 : a + 1;
    if (o <= 0 || o >= BezierCount(bezier)) return false;
    *opposite = o;
    return true;
}

bool IsBezierNodeSmooth(IUxGeBezier* bezier, LONG h) {
    LONG o = -1, a = -1;
    if (!BezierOppositeHandle(bezier, h, &o) || !BezierAnchorOf(bezier, h, &a)) return false;
    const ge::Point2d ph = BezierPoint(bezier, h), po = BezierPoint(bezier, o), pa = BezierPoint(bezier, a);
    if (Within(ph, pa, kSymmetric) || Within(po, pa, kSymmetric)) return true;
    // Twice the area of the triangle of the three points, with its sign. For ph (3, 4), pa (5, 5),
    // po (9, 7) it is 2 * -2 - 1 * -4 = 0, so handles of unequal length can still be smooth.
    const double cross = (pa.x - ph.x) * (pa.y - po.y) - (pa.y - ph.y) * (pa.x - po.x);
    return std::fabs(cross) < kSymmetric;
}

// ---- The tool ------------------------------------------------------------------------------------

void EditCurveCmd::BezierNodeClick(IUxGeBezier* bezier, double x, double y) {
    const auto geometry = As<IUxGeEntity2d>(bezier);
    const ClickFrame frame = BeginClick(geometry.Get(), x, y);
    if (editState_ == 1 || editState_ == 2) {
        CommitBezierDrag(frame.point);
        return;
    }
    const std::vector<ge::Point2d> points = BezierPoints(bezier);
    std::vector<LONG> anchorHits, handleHits;
    for (size_t i = 0; i < points.size(); ++i)
        if (std::hypot(points[i].x - x, points[i].y - y) < frame.tolerance)
            (i % 3 == 0 ? anchorHits : handleHits).push_back(static_cast<LONG>(i));
    const bool ctrl = GetAsyncKeyState(VK_CONTROL) < 0;
    // An anchor wins over a handle under the same click. Ctrl reverses this while exactly one node
    // is selected, which is how a handle lying on its anchor can still be reached.
    if (!anchorHits.empty() && (!ctrl || handleHits.empty() || selectedNodes_.size() != 1)) {
        const auto selected = std::find_if(anchorHits.begin(), anchorHits.end(), [&](LONG hit) {
            return std::find(selectedNodes_.begin(), selectedNodes_.end(), hit) != selectedNodes_.end();
        });
        // Grabbing an anchor that is already selected leaves the selection whole; any other anchor
        // replaces it.
        if (selected == anchorHits.end()) selectedNodes_ = {anchorHits.front()};
        const LONG grabbed = selected == anchorHits.end() ? anchorHits.front() : *selected;
        StartDrag(1, points[static_cast<size_t>(grabbed)], geometry.Get());
        return;
    }
    if (!handleHits.empty() && selectedNodes_.size() == 1 && PickBezierHandle(bezier, handleHits, frame.point)) return;
    PickBezierSpan(bezier, frame);
}

bool EditCurveCmd::PickBezierHandle(IUxGeBezier* bezier, const std::vector<LONG>& handleHits, ge::Point2d point) {
    const std::vector<LONG> neighbours = BezierNeighbourIndices(selectedNodes_.front());
    // The order of the neighbours decides, not that of the hits: with anchor 3 selected and
    // handles 1 and 2 both hit, 2 is taken.
    const auto picked = std::find_first_of(neighbours.begin(), neighbours.end(), handleHits.begin(), handleHits.end());
    if (picked == neighbours.end()) return false;
    const LONG h = *picked;
    LONG a = 0;
    BezierAnchorOf(bezier, h, &a);
    grabX_ = point.x;
    grabY_ = point.y;
    pickedIndex_ = h;
    // The selection follows the handle to its own anchor: with 3 selected, picking handle 5
    // selects 6.
    selectedNodes_ = {a};
    mirrorHandle_ = 0;
    const ge::Point2d ph = BezierPoint(bezier, h), pa = BezierPoint(bezier, a);
    LONG o = -1;
    ge::Point2d po = pa;
    // Holding Shift leaves the pair unmirrored, so the handle is taken alone even where the two
    // are symmetric.
    if (GetAsyncKeyState(VK_SHIFT) >= 0 && IsBezierNodeSmooth(bezier, h) && BezierOppositeHandle(bezier, h, &o)) {
        po = BezierPoint(bezier, o);
        // Mirrored means that the anchor is the midpoint of the handles: 3 and 7 about 5 give 3 +
        // 7 - 10 = 0, while 3 and 9 give 2 and stay independent.
        if (std::fabs(ph.x + po.x - 2 * pa.x) < kSymmetric && std::fabs(ph.y + po.y - 2 * pa.y) < kSymmetric)
            mirrorHandle_ = 1;
    }
    // The handle line and the chain are shown until the first move of the drag takes them away.
    handleLine_ = CreateCoreObject<IUxGeLineSeg2d>(CLSID_UxGeLineSeg2d);
    const ge::Point2d lineEnd = mirrorHandle_ ? po : pa;
    Call(handleLine_, &IUxGeLineSeg2d::set, ph.x, ph.y, lineEnd.x, lineEnd.y);
    const auto geometry = As<IUxGeEntity2d>(bezier);
    DrawFigure(rubberSymbol_.Get(), As<IUxGeEntity2d>(handleLine_.Get()).Get());
    DrawFigure(curveSymbol_.Get(), geometry.Get());
    RepaintTool();
    handleStart_ = ph;
    editState_ = 2;
    bezierCopy_ = As<IUxGeBezier>(CloneGeometry(geometry.Get()).Get());
    return true;
}

void EditCurveCmd::PickBezierSpan(IUxGeBezier* bezier, const ClickFrame& frame) {
    const auto curve = As<IUxGeCurve2d>(bezier);
    double t = -1;
    Call(curve, &IUxGeCurve2d::GetParam, NewPoint(frame.point).Get(), frame.tolerance, &t);
    // The start value -1 counts as a miss if the call writes nothing, and a miss goes on to the
    // rubber band.
    if (t > 0) {
        bezierParam_ = t;
        editState_ = 14;
        // The copy holds the span that carries the picked point.
        const auto first = static_cast<LONG>(t) * 3;
        const LONG count = BezierCount(bezier);
        bezierCopy_ = CreateCoreObject<IUxGeBezier>(CLSID_UxGeBezier);
        // The whole part of t numbers the span: t = 1.4 copies points 3 to 6, two anchors with the
        // handles between them.
        for (LONG i = first; i <= first + 3 && i < count; ++i) {
            const ge::Point2d p = BezierPoint(bezier, i);
            Call(bezierCopy_, &IUxGeBezier::Add, p.x, p.y);
        }
        return;
    }
    std::vector<ge::Point2d> anchors;
    const std::vector<ge::Point2d> points = BezierPoints(bezier);
    for (size_t i = 0; i < points.size(); i += 3) anchors.push_back(points[i]);
    RubberBandSelect(As<IUxGeEntity2d>(bezier).Get(), anchors, 3);
}

}  // namespace kestrix
