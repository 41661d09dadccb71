/*
 * Opens the check dialog on a click and draws the markers it leaves behind. The dialog writes
 * straight into this tool's marker list, which outlasts the dialog and is emptied by the next
 * click or by deactivation. CheckItemOf is the one filter for what gets checked: the dialog uses
 * it to feed the checker and LayerHasCheckData to judge a layer. The enabled test is a separate,
 * lighter one that looks at the entity's own geometry.
 */
#include "commands/edit/check/CheckDataOverlapCmd.h"

#include "commands/base/DataChecker.h"
#include "commands/base/geometry/CoreGeometryAccess.h"
#include "commands/base/library/MachineEngraveInterface.h"
#include "commands/edit/EditEntities.h"
#include "commands/edit/check/CheckDataOptionsDlg.h"
#include "platform/ui/ModalRunner.h"
#include "shell/settings/NumberText.h"

namespace kestrix {

namespace {

// Blue (0x00BBGGRR) squares of 6 and lines of 2.
constexpr MarkerStyle kOverlapMarker{0xFF0000, SymLS_SOLID, 6.0, 2.0};

// Rests on the enumeration's order, with the point type first and the curve types following up to
// Bezier.
bool IsPointOrCurve(UXGEOTYPE kind) { return kind >= UxPointEnt2dType && kind <= UxBezierCurve2dType; }

// The first member of the machining path's technics geometry; null when it has none.
com::ComPtr<IUxGeEntity2d> FirstTechnicsGeometry(IUxDbMachineEngrave* engrave) {
    com::ComPtr<IDispatch> dispatch;
    Call(engrave, &IUxDbMachineEngrave::GetTechnicGeometrySet, dispatch.Put());
    const auto set = dispatch.As<ISet>();
    LONG count = 0;
    if (set) Call(set, &ISet::get_Count, &count);
    if (count < 1) return nullptr;
    com::ComPtr<IUnknown> first;
    Call(set, &ISet::GetAt, 0, first.Put());
    return first.As<IUxGeEntity2d>();
}

com::ComPtr<IUxGeEntity2d> GeometryToCheck(IUxDbEntity* entity, bool leadLine) {
    // With lead lines off, or for a path whose technics set is missing or empty, control falls
    // through to the entity's own geometry.
    if (const auto engrave = com::ComPtr<IUxDbEntity>(entity).As<IUxDbMachineEngrave>(); engrave && leadLine)
        if (auto path = FirstTechnicsGeometry(engrave.Get())) return path;
    com::ComPtr<IUxGeEntity2d> geometry;
    Call(entity, &IUxDbEntity::get_Geometry, geometry.Put());
    return geometry;
}

}  // namespace

std::optional<CheckItem> CheckItemOf(IUxDbEntity* entity, IUxLayer* confiningLayer, bool leadLine) {
    if (!IsPathEntity(entity)) return std::nullopt;
    const auto layer = LayerOf(entity);
    // Layers are compared by pointer, not by code. An entity without a layer never equals a given
    // layer, so it is passed over when the check is confined.
    if (confiningLayer && layer.Get() != confiningLayer) return std::nullopt;
    CheckItem item;
    // Without a confining layer, an entity that has no layer is still taken, with the default
    // layer code 0.
    if (layer) {
        const LayerFlags flags = FlagsOf(layer.Get());
        if (!flags.selectable || !flags.visible || flags.type != UxFeatureLayer) return std::nullopt;
        Call(layer, &IUxLayer::get_LayerCode, &item.layerCode);
    }
    item.geometry = GeometryToCheck(entity, leadLine);
    if (!item.geometry) return std::nullopt;
    item.kind = KindOf(item.geometry.Get());
    if (!IsPointOrCurve(item.kind)) return std::nullopt;
    // Guarantees that an item of any kind but a point converts to a curve, on which RunCheck
    // relies.
    if (item.kind != UxPointEnt2dType && !item.geometry.As<IUxGeCurve2d>()) return std::nullopt;
    return item;
}

bool LayerHasCheckData(IZvApplication* app, IUxLayer* layer) {
    const bool leadLine = shell::ParseInt(ReadDataCheckSetting("interwithleadline")) != 0;
    const auto shapes = ShapeTableOf(app);
    for (LONG id : DrawingOrder(SystemTableOf(app).Get())) {
        const auto entity = FindEntity(shapes.Get(), id);
        // Uses the same filter and the same lead line setting as the check itself, so a layer
        // counts only if a run would find an item on it. The first hit ends the search.
        if (entity && CheckItemOf(entity.Get(), layer, leadLine)) return true;
    }
    return false;
}

HRESULT CheckDataOverlapCmd::OnClickBody() {
    IZvApplication* app = application_.Get();
    if (!app) return S_OK;
    markers_.clear();
    // The dialog lives just for this call, so its reference to the markers cannot outlive the
    // tool. If it cannot be created, the click ends with no markers.
    CheckDataOptionsDlg dialog(app, markers_, ViewWidgetOf(app));
    if (dialog.Create()) ui::RunModal(dialog);
    return S_OK;
}

HRESULT CheckDataOverlapCmd::EnabledBody(VARIANT_BOOL* pVal) {
    *pVal = VARIANT_FALSE;
    IZvApplication* app = application_.Get();
    if (!app) return S_OK;
    const auto shapes = ShapeTableOf(app);
    const IdList selected = SelectedIds(SelectionOf(app).Get());
    const bool fromSelection = !selected.empty();
    for (LONG id : fromSelection ? selected : DrawingOrder(SystemTableOf(app).Get())) {
        const auto entity = FindEntity(shapes.Get(), id);
        if (!entity || !IsPathEntity(entity.Get()) || !HasGeometry(entity.Get())) continue;
        // Layer flags are tested only when the whole drawing is searched; a selected object
        // enables the command whatever its layer's flags.
        if (const auto layer = LayerOf(entity.Get()); !fromSelection && layer) {
            const LayerFlags flags = FlagsOf(layer.Get());
            if (!flags.selectable || !flags.visible) continue;
        }
        com::ComPtr<IUxGeEntity2d> geometry;
        Call(entity, &IUxDbEntity::get_Geometry, geometry.Put());
        if (IsPointOrCurve(KindOf(geometry.Get()))) {
            *pVal = VARIANT_TRUE;
            return S_OK;
        }
    }
    return S_OK;
}

HRESULT CheckDataOverlapCmd::CursorBody(OLE_HANDLE* pVal) {
    return CommandDefaults::GetCursor(cursors_.Handle(kSelectCursor), pVal);
}

HRESULT CheckDataOverlapCmd::RefreshBody(OLE_HANDLE hdc) {
    if (!application_) return E_POINTER;
    DrawMarkers(application_.Get(), hdc, kOverlapMarker, markers_);
    return S_OK;
}

HRESULT CheckDataOverlapCmd::DeactivateBody(VARIANT_BOOL* pRes) {
    markers_.clear();
    *pRes = VARIANT_TRUE;
    return S_OK;
}

}  // namespace kestrix
