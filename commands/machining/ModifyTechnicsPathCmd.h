#pragma once
// The technics path editing tool: a click on a closed contour moves its start point (with A held,
// also on every translated copy); F flips the output direction of the selected paths, Space opens
// "Lead In/Out Options", Delete puts the lead point under the pointer back on the start point, and
// A and Z step through the drawing one entity at a time with a zoom on each.
//
// Every click and key that changes the drawing is one undo step. Paths on locked layers show the
// pick cursor but are never edited; an entity without technics properties is passed over.
#include <cstdint>

#include "commands/base/CommandObject.h"
#include "commands/base/library/KestrixInterfaces.h"
#include "commands/draw/DrawingToolSupport.h"

namespace kestrix {

class ModifyTechnicsPathCmd final
    : public ToolObject<CLSID_ModifyTechnicsPathCmd, IModifyTechnicsPathCmd, ICommand, ITool> {
public:
    static constexpr int32_t kPickRadius = 5;  // device pixels

    int CursorNumber() const { return currentCursor_; }
    int32_t BrowseIndex() const { return browseIndex_; }

protected:
    HRESULT EnabledBody(VARIANT_BOOL* pVal) override;
    HRESULT CursorBody(OLE_HANDLE* pVal) override;
    HRESULT OnMouseDownBody(LONG button, LONG shift, LONG X, LONG Y) override;
    HRESULT OnMouseMoveBody(LONG button, LONG shift, LONG X, LONG Y) override;
    HRESULT OnKeyUpBody(LONG keyCode, LONG shift) override;
    HRESULT DeactivateBody(VARIANT_BOOL* pRes) override;

private:
    double Tolerance() const;
    void FlipDirections();
    void OpenOptions();
    void ResetLeadPoint();
    // Shows the first entity on a feature layer from `index` in the step's direction (+1 or -1).
    void Browse(int step);

    ToolCursors cursors_;
    int currentCursor_ = kSelectCursor;
    int32_t browseIndex_ = 0;
};

}  // namespace kestrix
