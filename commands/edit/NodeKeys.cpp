// The node tool's keys: Esc drops any pick; while idle, Insert inserts or removes a node at the
// pointer as a double click does, the arrows nudge the selected nodes (a finer step with Ctrl) and
// Ctrl+A selects every node. Keys meant for idle do nothing while a node is picked.
#include "commands/base/CoreGeometryAccess.h"
#include "commands/draw/SelectCommand.h"
#include "commands/edit/BezierNodes.h"
#include "commands/edit/CompositeNodes.h"
#include "commands/edit/EditCurveCmd.h"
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
    if (editState_ != 0 || !IsNodeEditable()) return S_OK;
    const double step = ctrl ? kFineNudgeStep : kNudgeStep;
    switch (keyCode) {
        case VK_INSERT:
            return OnDblClickBody();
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
        default:
            break;
    }
    return S_OK;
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
