/*
 * Places a point entity at the mapped position of each press, using the layer and refresh choice
 * that callers set beforehand through SetLayer and RefreshAll.
 */
#include "commands/draw/shapes/NewMarkerCmd.h"

#include "commands/base/geometry/CoreGeometryAccess.h"

namespace kestrix {

HRESULT NewMarkerCmd::RefreshAll(VARIANT_BOOL bRefreshAll) {
    // Any value other than VARIANT_FALSE counts as true, so a caller passing 1 instead of
    // VARIANT_TRUE (-1) is understood.
    refreshAll_ = bRefreshAll != VARIANT_FALSE;
    return S_OK;
}

HRESULT NewMarkerCmd::SetLayer(IUnknown* pLayer) {
    return Guard([&] {
        // Dropped before the query, so a null, an object of another kind or a failure never leaves
        // the previous layer in use.
        layer_ = nullptr;
        if (!pLayer) return S_OK;
        com::ComPtr<IUxLayer> layer;
        const HRESULT hr = pLayer->QueryInterface(IUxLayer::iid, layer.PutVoid());
        if (SUCCEEDED(hr) && layer) {
            layer_ = std::move(layer);
            return S_OK;
        }
        // An object that is simply no layer leaves the tool on the current layer.
        if (hr != E_NOINTERFACE) com::ThrowIfFailed(hr, IUxLayer::iid);
        return S_OK;
    });
}

HRESULT NewMarkerCmd::CursorBody(OLE_HANDLE* pVal) {
    return CommandDefaults::GetCursor(cursors_.Handle(kCrossCursor), pVal);
}

HRESULT NewMarkerCmd::OnMouseDownBody(LONG, LONG, LONG X, LONG Y) {
    if (!application_) return S_OK;
    const auto point = NewPoint(MapPointOf(application_.Get(), X, Y));
    NewEntityPlacement placement;
    placement.layer = layer_.Get();
    placement.initTechnics = false;
    placement.refreshAll = refreshAll_;
    AddNewEntity(application_.Get(), QueryCore<IUxGeEntity2d>(point).Get(), placement);
    return S_OK;
}

}  // namespace kestrix
