#pragma once
// The marker tool: every press of a mouse button places a point entity where the pointer is, with
// no snapping and no rubber band, and makes it the only selected object. A caller may fix the
// layer that receives the markers and ask for a full view refresh after each one. The command table
// does not register it; clients create it by class identifier.
#include "commands/base/CommandObject.h"
#include "commands/base/library/KestrixInterfaces.h"
#include "commands/draw/DrawingToolSupport.h"

namespace kestrix {

class NewMarkerCmd final : public ToolObject<CLSID_NewMarkerCmd, INewMarkerCmd, ICommand, ITool> {
public:
    HRESULT RefreshAll(VARIANT_BOOL bRefreshAll) override;
    HRESULT SetLayer(IUnknown* pLayer) override;

protected:
    HRESULT CursorBody(OLE_HANDLE* pVal) override;
    HRESULT OnMouseDownBody(LONG button, LONG shift, LONG X, LONG Y) override;

private:
    ToolCursors cursors_;
    bool refreshAll_ = false;
    com::ComPtr<IUxLayer> layer_;
};

}  // namespace kestrix
