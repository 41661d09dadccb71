#pragma once
// The split tool: a click on a selected curve cuts it in two at the clicked point. The entity is
// replaced by two entities holding the pieces, on its layer, both selected, as one undo step. A
// click that splits nothing (beside every selected curve, or on an end of an open one) selects the
// object under the point instead, or clears the selection. The cursor shows whether the pointer
// would snap to a drawn object.
//
// Curves on locked layers are never split. A failure part way puts the drawing back as it was.
#include "commands/base/CommandObject.h"
#include "commands/base/library/KestrixInterfaces.h"
#include "commands/draw/DrawingToolSupport.h"

namespace kestrix {

class SplitCurveByPointCmd final
    : public ToolObject<CLSID_SplitCurveByPointCmd, ISplitCurveByPointCmd, ICommand, ITool> {
public:
    // The first geometry or machining-path entity in drawing order on no layer or a selectable one
    // whose geometry passes within the tolerance of the point; -1 when there is none.
    static LONG FindEntityAtPoint(IZvApplication* app, ge::Point2d point, double tolerance);

    int CursorNumber() const { return currentCursor_; }

protected:
    HRESULT EnabledBody(VARIANT_BOOL* pVal) override;
    HRESULT CursorBody(OLE_HANDLE* pVal) override;
    HRESULT OnMouseDownBody(LONG button, LONG shift, LONG X, LONG Y) override;
    HRESULT OnMouseMoveBody(LONG button, LONG shift, LONG X, LONG Y) override;

private:
    // Splits the first selected curve that the point cuts in two; false when none does.
    bool SplitSelectedAt(ge::Point2d point, double tolerance);
    void ReplaceByPieces(LONG id, IUxDbEntity* entity, const std::vector<com::ComPtr<IUxGeCurve2d>>& pieces);

    ToolCursors cursors_;
    int currentCursor_ = kCrossCursor;
};

}  // namespace kestrix
