#include "commands/base/CommandDefaults.h"

#include "core/interfaces/EntityInterfaces.h"
#include "core/interfaces/LayerInterfaces.h"
#include "core/interfaces/MapInterfaces.h"
#include "core/interfaces/ViewInterfaces.h"

namespace kestrix {

namespace CommandDefaults {

HRESULT KeepApplication(com::ComPtr<IZvApplication>& kept, IZvApplication* pApp) {
    if (kept.Get() != pApp) kept = com::ComPtr<IZvApplication>(pApp);
    return S_OK;
}

HRESULT KeepApplicationTool(com::ComPtr<IZvApplication>& kept, IZvApplication* pApp) {
    return KeepApplication(kept, pApp);
}

HRESULT Exit() { return S_OK; }
HRESULT IgnoreClick() { return S_OK; }
HRESULT IgnoreMouse(LONG, LONG, LONG, LONG) { return S_OK; }
HRESULT IgnoreKey(LONG, LONG) { return S_OK; }
HRESULT IgnoreRefresh(OLE_HANDLE) { return S_OK; }

namespace {

template <class T>
HRESULT Write(T value, T* pVal) {
    if (!pVal) return E_POINTER;
    *pVal = value;
    return S_OK;
}

}  // namespace

HRESULT AlwaysEnabled(VARIANT_BOOL* pVal) { return Write<VARIANT_BOOL>(VARIANT_TRUE, pVal); }

HRESULT EnabledIfApplication(const com::ComPtr<IZvApplication>& kept, VARIANT_BOOL* pVal) {
    return Write<VARIANT_BOOL>(kept ? VARIANT_TRUE : VARIANT_FALSE, pVal);
}

HRESULT NotChecked(VARIANT_BOOL* pVal) { return Write<VARIANT_BOOL>(VARIANT_FALSE, pVal); }
HRESULT NoBitmap(OLE_HANDLE* pVal) { return Write<OLE_HANDLE>(0, pVal); }
HRESULT GetCursor(OLE_HANDLE cursor, OLE_HANDLE* pVal) { return Write(cursor, pVal); }

HRESULT WriteString(const char16_t* text, BSTR* pVal) {
    if (!pVal) return E_POINTER;
    BSTR copy = SysAllocString(text);
    if (!copy) return E_OUTOFMEMORY;
    *pVal = copy;
    return S_OK;
}

HRESULT CategoryGraphicsOperate(BSTR* pVal) { return WriteString(u"graphics operate", pVal); }
HRESULT CategoryGraphics(BSTR* pVal) { return WriteString(u"graphics", pVal); }
HRESULT CategoryEdit(BSTR* pVal) { return WriteString(u"Edit", pVal); }
HRESULT CategoryEditLower(BSTR* pVal) { return WriteString(u"edit", pVal); }

}  // namespace CommandDefaults

namespace {

// The entity of the only selected object, or null when the selection holds none or several.
com::ComPtr<IUxDbEntity> OnlySelectedEntity(const com::ComPtr<IZvApplication>& app) {
    com::ComPtr<IUxView> view;
    Call(app, &IZvApplication::GetActiveView, view.Put());
    com::ComPtr<ISelection> selection;
    Call(view, &IUxView::get_Selection, selection.Put());
    LONG count = 0;
    Call(selection, &ISelection::get_Count, &count);
    if (count != 1) return nullptr;
    LONG id = -1;
    Call(selection, &ISelection::GetSelect, 0, &id);
    com::ComPtr<IUxMap> map;
    Call(app, &IZvApplication::GetMap, map.Put());
    com::ComPtr<IUxDbObjectTable> shapes;
    Call(map, &IUxMap::get_ShapeTable, shapes.Put());
    // A selected id that the drawing no longer holds makes the command unavailable; it is no
    // failure worth a report every time the menu is drawn.
    com::ComPtr<IUxDbEntity> entity;
    if (FAILED(shapes->FindObject(id, entity.Put()))) return nullptr;
    return entity;
}

bool OnUnlockedLayer(const com::ComPtr<IUxDbEntity>& entity) {
    com::ComPtr<IUxLayer> layer;
    Call(entity, &IUxDbEntity::get_Layer, layer.Put());
    if (!layer) return false;
    VARIANT_BOOL locked = VARIANT_TRUE;
    Call(layer, &IUxLayer::get_Lock, &locked);
    return locked == VARIANT_FALSE;
}

}  // namespace

HRESULT DitherImageEnabled(const com::ComPtr<IZvApplication>& app, VARIANT_BOOL* pVal) {
    if (!pVal) return E_POINTER;
    bool enabled = false;
    if (app) {
        const com::ComPtr<IUxDbEntity> entity = OnlySelectedEntity(app);
        if (entity && OnUnlockedLayer(entity)) {
            UXDBTYPE type = UxDbGeometryType;
            Call(entity, &IUxDbEntity::get_type, &type);
            enabled = type == UxDbImageType;
        }
    }
    *pVal = enabled ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

}  // namespace kestrix
