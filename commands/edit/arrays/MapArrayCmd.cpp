/*
 * Runs the dialog between the making and the closing of one ArrayOutputRecord, so the whole
 * showing becomes a single undo step. The enabled state follows the number of feature objects.
 */
#include "commands/edit/arrays/MapArrayCmd.h"

#include "commands/base/CommandHelpers.h"
#include "commands/draw/DrawingToolSupport.h"
#include "commands/edit/arrays/ArrayOutputRecord.h"
#include "commands/edit/arrays/MapArrayDlg.h"

namespace kestrix {

HRESULT MapArrayCmd::get_IsMoveTable(VARIANT_BOOL* pVal) {
    return Guard(pVal, [&] {
        *pVal = isMoveTable_;
        return S_OK;
    });
}

HRESULT MapArrayCmd::put_IsMoveTable(VARIANT_BOOL newVal) {
    isMoveTable_ = newVal;
    return S_OK;
}

HRESULT MapArrayCmd::EnabledBody(VARIANT_BOOL* pVal) {
    *pVal = application_ && CountFeatureObjects(application_.Get()) > 0 ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT MapArrayCmd::OnClickBody() {
    IZvApplication* app = application_.Get();
    if (!app) throw com::ComError(E_POINTER, IID_IMapArrayCmd);
    ArrayOutputRecord record(app);
    {
        // The record is built first because it must see the settings untouched. The inner scope
        // destroys the dialog, which holds a reference to the record, before the step is made.
        MapArrayDlg dialog(app, isMoveTable_ != VARIANT_FALSE, record, ViewWidgetOf(app));
        dialog.Run();
    }
    record.Record();
    return S_OK;
}

}  // namespace kestrix
