/*
 * Turns a press of button 0 into a rubber-box selection and redraws the area the selection covered
 * before and after it. Key events update flags_, which the next press reads for Shift and Ctrl,
 * while pointer moves just reset the cursor number.
 */
#include "commands/draw/select/SelectNoMoveCommand.h"

#include "commands/base/CommandHelpers.h"

namespace kestrix {

HRESULT SelectNoMoveCommand::OnMouseDownBody(LONG button, LONG, LONG X, LONG Y) {
    IZvApplication* app = application_.Get();
    const ge::Point2d at = MapPointOf(app, X, Y);
    if (button != 0) return S_OK;
    // Taken before the selection changes, so that the refresh also covers objects the press
    // deselects.
    const auto before = SelectionExtent(app);
    SelectByRubberBox(app, snapTolerance_, at.x, at.y, 0, static_cast<short>(flags_.shift),
                      static_cast<short>(flags_.ctrl), nullptr, 0);
    RefreshSelectionArea(app, before.Get(), SelectionExtent(app).Get(), RefreshAll());
    return S_OK;
}

HRESULT SelectNoMoveCommand::OnMouseMoveBody(LONG, LONG, LONG, LONG) {
    cursor_ = 0;
    return S_OK;
}

HRESULT SelectNoMoveCommand::OnKeyDownBody(LONG keyCode, LONG) {
    flags_.KeyDown(keyCode);
    HandleSelectionKey(keyCode, 0);
    return S_OK;
}

}  // namespace kestrix
