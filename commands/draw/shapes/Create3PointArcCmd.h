#pragma once
// The three-point arc tool: presses fix the start point, a point on the arc and the end point, and
// the third press creates the circular arc through them. A rubber line follows the pointer after
// the first press and a rubber arc after the second, drawn not-xor on the view's window. A press on
// top of an earlier point (within 1e-6) is ignored. Three points in a line still give an arc: the
// very flat one through start and end that the core's three-point arc makes of them. The command
// table does not register it; clients create it by class identifier.
#include "commands/base/CommandObject.h"
#include "commands/base/library/KestrixInterfaces.h"
#include "commands/draw/DrawingToolSupport.h"

namespace kestrix {

class Create3PointArcCmd final : public ToolObject<CLSID_Create3PointArcCmd, ICreate3PointArcCmd, ICommand, ITool> {
public:
    // For tests.
    int PointCount() const { return count_; }
    int CursorNumber() const { return currentCursor_; }

protected:
    HRESULT CursorBody(OLE_HANDLE* pVal) override;
    HRESULT OnMouseDownBody(LONG button, LONG shift, LONG X, LONG Y) override;
    HRESULT OnMouseMoveBody(LONG button, LONG shift, LONG X, LONG Y) override;
    HRESULT DeactivateBody(VARIANT_BOOL* pRes) override;

private:
    IZvApplication* App() const { return application_.Get(); }
    // The pointer mapped and snapped to entities; reports whether it snapped.
    bool TakePoint(LONG x, LONG y, ge::Point2d* point);
    void DrawRubberLine(ge::Point2d from, ge::Point2d to);
    void DrawRubberArc();
    void CreateArc();

    ToolCursors cursors_;
    int currentCursor_ = kPolylineCursor;
    com::ComPtr<IUxSymbol> rubberSymbol_;
    ge::Point2d p1_, p2_, p3_;
    int count_ = 0;
    bool arcNotYetDrawn_ = true;
};

}  // namespace kestrix
