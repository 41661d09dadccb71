// The node tool's keys: Esc drops any pick and Delete deletes nodes in any state; Space types the
// position of the picked node, or while idle opens the node list. While idle, Insert inserts or
// removes a node at the pointer as a double click does, the arrows nudge the selected nodes (a finer
// step with Ctrl), Ctrl+A selects every node, and comma and full stop step the selection to the
// previous and next node. Keys meant for idle do nothing while a node is picked.
#include "commands/base/geometry/CoreGeometryAccess.h"
#include "commands/draw/DrawingToolSupport.h"
#include "commands/draw/select/SelectCommand.h"
#include "commands/edit/nodes/BezierNodes.h"
#include "commands/edit/nodes/CompositeNodes.h"
#include "commands/edit/nodes/EditCurveCmd.h"
#include "commands/edit/nodes/ModifyNodeDialog.h"
#include "core/interfaces/UxIdentifiers.h"
#include "platform/ui/KeyState.h"

namespace kestrix {

namespace {

// The bound Ctrl+A collects in is the curve's own, this much wider on every side.
constexpr double kSelectAllMargin = 1e-6;

}  // namespace

HRESULT EditCurveCmd::OnKeyDownBody(LONG keyCode, LONG) {
    if (!application_) return S_OK;
    // The first reading only clears the "pressed since" bit; the second tells.
    GetAsyncKeyState(VK_CONTROL);
    const bool ctrl = GetAsyncKeyState(VK_CONTROL) < 0;
    if (keyCode == VK_ESCAPE) {
        ResetEditState();
        if (IsNodeEditable())
            RepaintCurve(GetEditedGeometry().Get());
        else
            RepaintTool();
        return S_OK;
    }
    if (!IsNodeEditable()) return S_OK;
    if (keyCode == VK_DELETE) {
        DeleteSelectedNodes();
        UpdateNodeList(0, 0, 0);
        return S_OK;
    }
    if (keyCode == VK_SPACE) {
        if (editState_ != 0)
            ModifyPickedNode();
        else
            UpdateNodeList(1, 1, 0);
        return S_OK;
    }
    if (editState_ != 0) return S_OK;
    const double step = ctrl ? kFineNudgeStep : kNudgeStep;
    switch (keyCode) {
    case VK_INSERT:
        OnDblClickBody();
        break;
    case VK_LEFT:
        NudgeSelectedNodes(-step, 0);
        break;
    case VK_RIGHT:
        NudgeSelectedNodes(step, 0);
        break;
    case VK_UP:
        NudgeSelectedNodes(0, step);
        break;
    case VK_DOWN:
        NudgeSelectedNodes(0, -step);
        break;
    case 'A':
        if (ctrl) SelectAllNodes();
        break;
    case VK_OEM_COMMA:
    case VK_OEM_PERIOD:
        SelectNeighbourNode(keyCode == VK_OEM_PERIOD);
        break;
    default:
        return S_OK;
    }
    UpdateNodeList(0, 0, 0);
    return S_OK;
}

void EditCurveCmd::ModifyPickedNode() {
    ModifyNodeDlg dialog(grabX_, grabY_, ViewWidgetOf(App()));
    const auto typed = dialog.Ask();
    if (!typed) return;
    // Exactly as a click at the typed point: the picked nodes are dropped there.
    NodeClick(0, 0, typed->x, typed->y);
    UpdateNodeList(0, 0, 0);
}

namespace {

// The first node of a member after its start, and the last before its end, where stepping enters a
// member from its neighbour (the joint itself belongs to the neighbour).
int32_t FirstNodeAfterStart(IUxGeEntity2d* curve) {
    switch (KindOf(curve)) {
    case UxLine2dType:
    case UxPolyline2dType:
    case UxCircArc2dType:
    case UxEllipArc2dType:
        return 1;
    case UxBezierCurve2dType:
        return 3;
    default:
        return 0;
    }
}

int32_t LastNodeBeforeEnd(IUxGeEntity2d* curve) {
    LONG count = 0;
    switch (KindOf(curve)) {
    case UxPolyline2dType:
        Call(As<IUxGePolyline2d>(curve), &IUxGePolyline2d::numFitPoints, &count);
        return count - 2;
    case UxCircArc2dType:
        return 1;
    case UxBezierCurve2dType:
        return BezierCount(As<IUxGeBezier>(curve).Get()) - 4;
    default:
        return 0;
    }
}

// The number of points of the curve's kind as the stepping counts them: fit points, control points.
LONG StepCountOf(IUxGeEntity2d* curve) {
    LONG count = 0;
    if (KindOf(curve) == UxPolyline2dType) Call(As<IUxGePolyline2d>(curve), &IUxGePolyline2d::numFitPoints, &count);
    if (KindOf(curve) == UxBezierCurve2dType) count = BezierCount(As<IUxGeBezier>(curve).Get());
    return count;
}

// The node before or after (member, node) in the composite's order, without wrapping round: at the
// first node of the first member and past the last member, the node stays.
KeyedPointList CompositeNeighbourNode(IUxGeCompositeCurve2d* composite, int32_t member, int32_t node, bool next) {
    const LONG members = MemberCount(composite);
    if (member < 0 || member >= members) return {member, {node}};
    const auto curve = QueryCore<IUxGeEntity2d>(Member(composite, member));
    const UXGEOTYPE kind = KindOf(curve.Get());
    const LONG count = StepCountOf(curve.Get());
    int32_t step = 0;
    bool within = false;
    switch (kind) {
    case UxLine2dType:
        within = next ? node == 0 : node >= 1;
        step = next ? 1 - node : -node;
        break;
    case UxPolyline2dType:
        within = next ? node < count - 1 : node > 0;
        step = next ? 1 : -1;
        break;
    case UxCircArc2dType:
        within = next ? node < 2 : node >= 1;
        step = next ? 1 : -1;
        break;
    case UxBezierCurve2dType:
        within = next ? node < count - 3 : node >= 1;
        step = next ? 3 : -3;
        break;
    default:
        return {member, {node}};
    }
    if (within) return {member, {node + step}};
    const int32_t neighbour = next ? member + 1 : member - 1;
    if (neighbour < 0 || neighbour >= members) return {member, {node}};
    const auto other = QueryCore<IUxGeEntity2d>(Member(composite, neighbour));
    return {neighbour, {next ? FirstNodeAfterStart(other.Get()) : LastNodeBeforeEnd(other.Get())}};
}

// Steps a single node number of a plain curve: `below` replaces a number under 0, `above` one past
// `last`.
LONG StepNode(const std::vector<LONG>& selected, bool next, LONG step, LONG last, LONG below, LONG above) {
    if (next) {
        const LONG n = selected.back() + step;
        return n > last ? above : n;
    }
    const LONG n = selected.front() - step;
    return n < 0 ? below : n;
}

}  // namespace

void EditCurveCmd::SelectNeighbourNode(bool next) {
    const auto geometry = GetEditedGeometry();
    if (!geometry) return;
    const LONG last = LastNodeIndex(geometry.Get());
    switch (KindOf(geometry.Get())) {
    case UxLine2dType:
        selectedNodes_ = {selectedNodes_.empty() ? 0 : StepNode(selectedNodes_, next, 1, 1, 1, 0)};
        break;
    case UxPolyline2dType:
        selectedNodes_ = {selectedNodes_.empty() ? 0 : StepNode(selectedNodes_, next, 1, last, last, 0)};
        break;
    case UxBezierCurve2dType: {
        // Past the last control point, not the last anchor, wraps to the start.
        const LONG count = BezierCount(As<IUxGeBezier>(geometry.Get()).Get());
        selectedNodes_ = {selectedNodes_.empty() ? 0 : StepNode(selectedNodes_, next, 3, count - 1, count - 1, 0)};
        break;
    }
    case UxCircArc2dType:
        if (pickedIndex_ < 1 || pickedIndex_ > 3)
            pickedIndex_ = 1;
        else
            pickedIndex_ = next ? pickedIndex_ % 3 + 1 : (pickedIndex_ + 1) % 3 + 1;
        break;
    case UxCompositeCurve2dType: {
        const bool single = compositeSelection_.size() == 1 && compositeSelection_.front().items.size() == 1;
        if (single) {
            const KeyedPointList& now = compositeSelection_.front();
            compositeSelection_ = {CompositeNeighbourNode(As<IUxGeCompositeCurve2d>(geometry.Get()).Get(), now.key,
                                                          now.items.front(), next)};
        } else {
            compositeSelection_ = {{0, {0}}};
        }
        break;
    }
    default:
        return;
    }
    RepaintCurve(geometry.Get());
}

void EditCurveCmd::SelectAllNodes() {
    const auto geometry = GetEditedGeometry();
    if (!geometry) return;
    com::ComPtr<IUxGeBound2d> bound;
    Call(geometry, &IUxGeEntity2d::boundBlock, bound.Put());
    if (!bound) return;
    NodeBound box{true};
    Call(bound, &IUxGeBound2d::get, &box.xMin, &box.xMax, &box.yMin, &box.yMax);
    box = {true, box.xMin - kSelectAllMargin, box.xMax + kSelectAllMargin, box.yMin - kSelectAllMargin,
           box.yMax + kSelectAllMargin};
    const auto numbered = [](LONG count, LONG step) {
        std::vector<LONG> nodes;
        for (LONG n = 0; n < count; n += step) nodes.push_back(n);
        return nodes;
    };
    switch (KindOf(geometry.Get())) {
    case UxCompositeCurve2dType: {
        const auto widened = CreateCoreObject<IUxGeBound2d>(CLSID_UxGeBound2d);
        Call(widened, &IUxGeBound2d::set, box.xMin, box.xMax, box.yMin, box.yMax);
        compositeSelection_ =
            CollectCompositeNodesInRect(As<IUxGeCompositeCurve2d>(geometry.Get()).Get(), widened.Get());
        break;
    }
    case UxLine2dType:
        selectedNodes_ = {0, 1};
        break;
    case UxPolyline2dType:
        selectedNodes_ = numbered(LastNodeIndex(geometry.Get()) + 1, 1);
        break;
    case UxBezierCurve2dType:
        selectedNodes_ = numbered(LastNodeIndex(geometry.Get()) + 1, 3);
        break;
    default:
        // A circular arc keeps its pick apart: nothing to select.
        break;
    }
    Call(ViewOf(App()), &IUxView::PartRefresh, box.xMin, box.xMax, box.yMin, box.yMax);
}

}  // namespace kestrix
