#pragma once
// The data check tool: its click opens the "Check data options" dialog, where each press of Check
// runs the data checker over the selected objects (or, without a selection, over every geometry
// and machining-path object on visible, selectable feature layers), selects the failing objects
// and keeps the checker's markers, which the tool draws on every repaint until it is deactivated.
#include <optional>

#include "commands/base/CommandObject.h"
#include "commands/base/library/KestrixInterfaces.h"
#include "commands/draw/DrawingToolSupport.h"
#include "commands/edit/check/CheckMarkers.h"

namespace kestrix {

// What the check takes of one object: its point or curve and its layer's code.
struct CheckItem {
    LONG layerCode = 0;
    com::ComPtr<IUxGeEntity2d> geometry;
    UXGEOTYPE kind = UxPointEnt2dType;
};

// The item of the entity, or nothing when the check passes over it: an entity that is neither a
// geometry nor a machining-path entity, one off the confining layer (when one is given), one whose
// layer is not a visible, selectable feature layer, or one that is neither a point nor a curve.
// With `leadLine` a machining path is checked along its first technics geometry, when it has one.
std::optional<CheckItem> CheckItemOf(IUxDbEntity* entity, IUxLayer* confiningLayer, bool leadLine);

// Whether some object in drawing order on the layer gives a check item.
bool LayerHasCheckData(IZvApplication* app, IUxLayer* layer);

class CheckDataOverlapCmd final : public ToolObject<CLSID_CheckDataOverlapCmd, ICheckDataOverlapCmd, ICommand, ITool> {
public:
    const MarkerList& Markers() const { return markers_; }

protected:
    HRESULT OnClickBody() override;
    HRESULT EnabledBody(VARIANT_BOOL* pVal) override;
    HRESULT CursorBody(OLE_HANDLE* pVal) override;
    HRESULT RefreshBody(OLE_HANDLE hdc) override;
    HRESULT DeactivateBody(VARIANT_BOOL* pRes) override;

private:
    MarkerList markers_;
    ToolCursors cursors_;
};

}  // namespace kestrix
