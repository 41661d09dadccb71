#pragma once
// The move-by-node tool: the operator clicks a node of the one selected curve (the base), moves the
// pointer, which snaps to the drawing's vertices while the curve follows as a rubber band, and
// clicks the target; the selection moves by target − base as one undoable step, and the tool
// stays current for the next node. A click on another curve instead of a node makes that curve
// the working object; Esc drops the base.
//
// The node squares, the rubber band and the snap marker are drawn not-xor into the view's back
// buffer, so that a second drawing at the same place wipes them. A selection on a locked layer
// is never moved (the tool is disabled for it, and the move refuses it).
#include <optional>
#include <vector>

#include "commands/base/CommandObject.h"
#include "commands/base/library/KestrixInterfaces.h"
#include "commands/draw/DrawingToolSupport.h"
#include "platform/ge/Point2d.h"

namespace kestrix {

// The nodes of a curve: CollectCurvePoints of the curve taken as a composite (a curve of another
// kind is first put into a new composite).
std::vector<ge::Point2d> CurveNodes(IUxGeCurve2d* curve);

class MoveDataByNodeCmd final : public ToolObject<CLSID_MoveDataByNodeCmd, IMoveDataByNodeCmd, ICommand, ITool> {
public:
    // Makes the node and rubber-band symbols.
    HRESULT FinalConstruct();

protected:
    HRESULT OnCreateBody(IZvApplication* pApp) override {
        return CommandDefaults::KeepApplicationTool(application_, pApp);
    }
    HRESULT EnabledBody(VARIANT_BOOL* pVal) override;
    HRESULT CursorBody(OLE_HANDLE* pVal) override;
    HRESULT OnMouseDownBody(LONG button, LONG shift, LONG X, LONG Y) override;
    HRESULT OnMouseMoveBody(LONG button, LONG shift, LONG X, LONG Y) override;
    HRESULT OnKeyDownBody(LONG keyCode, LONG shift) override;
    HRESULT RefreshBody(OLE_HANDLE hdc) override;
    HRESULT DeactivateBody(VARIANT_BOOL* pRes) override;

private:
    // The one selected geometry entity with a curve; none otherwise.
    struct WorkingObject {
        LONG id;
        com::ComPtr<IUxGeEntity2d> geometry;
        com::ComPtr<IUxGeCurve2d> curve;
    };
    std::optional<WorkingObject> Working() const;

    // The pointer in map units, snapped to the drawing's vertices.
    ge::Point2d SnappedPoint(LONG X, LONG Y, double tolerance, bool* snapped) const;
    void ChooseBase(const WorkingObject& working, ge::Point2d point, double tolerance);
    void SwitchWorkingObject(LONG id);
    void PlaceAtTarget(ge::Point2d target);
    // Draws the rubber band at the band position (a second drawing wipes it).
    void ToggleBand(const WorkingObject& working);

    com::ComPtr<IUxSymbol> nodeSymbol_;
    com::ComPtr<IUxSymbol> dragSymbol_;
    ToolCursors cursors_;
    SnapPointer pointer_{kCrossCursor};
    ge::Point2d base_;
    ge::Point2d band_;
    bool nodePicked_ = false;
};

}  // namespace kestrix
