/*
 * Checks whether the selection can be aligned, passes the stored mode to AlignSelection and
 * redraws the area that the objects covered before and after.
 */
#include "commands/edit/arrange/ElementAlignCmd.h"

#include "commands/base/CommandHelpers.h"
#include "commands/edit/EditBounds.h"

namespace kestrix {

HRESULT ElementAlignCmd::get_AlignMode(LONG* pVal) {
    if (!pVal) return E_POINTER;
    *pVal = alignMode_;
    return S_OK;
}

HRESULT ElementAlignCmd::put_AlignMode(LONG newVal) {
    alignMode_ = newVal;
    return S_OK;
}

HRESULT ElementAlignCmd::EnabledBody(VARIANT_BOOL* pVal) {
    *pVal = VARIANT_FALSE;
    IZvApplication* app = application_.Get();
    if (!app) return S_OK;
    IdList selected = SelectedIds(SelectionOf(app).Get());
    if (selected.size() < 2) return S_OK;
    // The last id is the reference and is left out of the lock test: for the selection 5, 9, 7
    // only 5 and 9 are checked.
    selected.pop_back();
    *pVal = HasObjectOnLockedLayer(app, selected) ? VARIANT_FALSE : VARIANT_TRUE;
    return S_OK;
}

HRESULT ElementAlignCmd::OnClickBody() {
    IZvApplication* app = application_.Get();
    if (!app) return S_OK;
    // Must be read before the objects move, or their old places would not be redrawn.
    const NodeBound before = SelectionBounds(app);
    if (!AlignSelection(app, alignMode_)) return S_OK;
    RefreshDrawingBounds(app, SelectionBounds(app).United(before));
    return S_OK;
}

}  // namespace kestrix
