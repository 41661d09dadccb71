/*
 * Connects clicks and keys in the view with the output order window. A click on the command
 * creates the window if needed and opens it with the excluded layer codes; a mouse press then
 * replaces the selection and has the window refill its rows, and a double click or Space passes
 * the selection on to it. The window may be missing, so the handlers test for it first.
 */
#include "commands/edit/arrange/ElementOrderCmd.h"

#include <memory>

#include "commands/base/CommandHelpers.h"
#include "commands/draw/DrawingToolSupport.h"
#include "commands/edit/EditBounds.h"
#include "commands/edit/arrange/OutputOrderDialog.h"
#include "commands/edit/nodes/NodeModel.h"

namespace kestrix {

namespace {

constexpr double kOrderPickSize = 4.0;
constexpr LONG kSpaceKey = 32;

}  // namespace

// The QPointer turns null if the window's Qt parent has already destroyed it, so the window is not
// deleted twice; deleting null does nothing.
ElementOrderCmd::~ElementOrderCmd() { delete window_.data(); }

OutputOrderDialog* ElementOrderCmd::Window() const { return window_.data(); }

HRESULT ElementOrderCmd::AddInvalidLayer(LONG layerCode) {
    excludedCodes_.push_back(layerCode);
    return S_OK;
}

HRESULT ElementOrderCmd::ClearInvalidLayer() {
    excludedCodes_.clear();
    return S_OK;
}

HRESULT ElementOrderCmd::EnabledBody(VARIANT_BOOL* pVal) {
    IZvApplication* app = application_.Get();
    const auto shapes = ShapeTableOf(app);
    int found = 0;
    for (LONG id : DrawingOrder(SystemTableOf(app).Get())) {
        const auto entity = FindEntity(shapes.Get(), id);
        const auto layer = entity ? LayerOf(entity.Get()) : nullptr;
        // The counter rises only for entities on a feature layer, and the scan stops at the
        // second, so a large drawing is seldom walked to its end.
        if (layer && FlagsOf(layer.Get()).type == UxFeatureLayer && ++found == 2) break;
    }
    *pVal = found >= 2 ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT ElementOrderCmd::OnClickBody() {
    if (!window_) {
        auto window = std::make_unique<OutputOrderDialog>(application_.Get(), ViewWidgetOf(application_.Get()));
        // Until Create succeeds the unique_ptr owns the window. On failure it is destroyed and
        // window_ stays null, so the next click tries again.
        if (!window->Create()) return E_FAIL;
        window_ = window.release();
        window_->CenterWindow();
    }
    window_->Open(excludedCodes_);
    return S_OK;
}

HRESULT ElementOrderCmd::OnMouseDownBody(LONG, LONG, LONG X, LONG Y) {
    IZvApplication* app = application_.Get();
    const ge::Point2d at = MapPointOf(app, X, Y);
    // Taken before the selection is cleared, so that the objects losing their highlight are
    // redrawn too.
    const NodeBound before = SelectionBounds(app);
    const auto selection = SelectionOf(app);
    Call(selection, &ISelection::Clear);
    IUxLayer* layer = window_ ? window_->CurrentLayer() : nullptr;
    SelectByRubberBox(app, kOrderPickSize, at.x, at.y, 0, 0, 0, layer, 0);
    // The picked ids are checked again against the window's layer, and those on another layer or
    // without an entity are dropped. Without a current layer the pick stands as it is.
    if (layer) {
        const auto shapes = ShapeTableOf(app);
        for (LONG id : SelectedIds(selection.Get())) {
            const auto entity = FindEntity(shapes.Get(), id);
            if (!entity || LayerOf(entity.Get()).Get() != layer) Call(selection, &ISelection::Remove, id);
        }
    }
    if (window_) window_->RefillRows();
    const NodeBound region = before.United(SelectionBounds(app));
    // No redraw is needed when neither the old nor the new selection has valid bounds.
    if (region.valid) RefreshDrawingBounds(app, region);
    return S_OK;
}

void ElementOrderCmd::PlaceSelectionWhenShown() {
    if (window_ && window_->isVisible()) window_->PlaceSelection();
}

HRESULT ElementOrderCmd::OnDblClickBody() {
    PlaceSelectionWhenShown();
    return S_OK;
}

HRESULT ElementOrderCmd::OnKeyDownBody(LONG keyCode, LONG) {
    if (keyCode == kSpaceKey) PlaceSelectionWhenShown();
    return S_OK;
}

HRESULT ElementOrderCmd::DeactivateBody(VARIANT_BOOL*) {
    if (window_) window_->Finish(false);
    return S_OK;
}

}  // namespace kestrix
