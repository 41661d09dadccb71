#pragma once
// The view that paints a drawing and the selection it shows.
#include "core/interfaces/BackGroundInterface.h"
#include "core/interfaces/DisplayInterfaces.h"

enum UxTrackerLocation : int32_t {
    LocationNone = 0,
    LocationInterior = 1,
    LocationTopLeft = 2,
    LocationTopMiddle = 3,
    LocationTopRight = 4,
    LocationMiddleLeft = 5,
    LocationMiddleRight = 6,
    LocationBottomLeft = 7,
    LocationBottomMiddle = 8,
    LocationBottomRight = 9,
};

// The object IDs of the selected entities, their common bound, and the tracker drawn around them.
struct ISelection : IDispatch {
    COM_INTERFACE_ID(IDispatch, IID_ISelection);
    virtual HRESULT Add(LONG nObjectId) = 0;
    virtual HRESULT Remove(LONG nObjectId) = 0;
    virtual HRESULT get_Count(LONG* pVal) = 0;
    // -1 for an index outside the list.
    virtual HRESULT GetSelect(LONG nIndex, LONG* pRes) = 0;
    virtual HRESULT Clear() = 0;
    virtual HRESULT IsSelected(LONG nObjectId, VARIANT_BOOL* pRes) = 0;
    // The selected entities on visible layers; null when nothing is selected.
    virtual HRESULT GetBound(IUxGeBound2d** pRes) = 0;
    virtual HRESULT UpdateBound() = 0;
    // Draws the selected entities, the centre cross and the handles.
    virtual HRESULT Refresh(IDisplay* pDisplay) = 0;
    virtual HRESULT get_Symbol(IUxSymbol** pVal) = 0;
    virtual HRESULT put_Symbol(IUxSymbol* newVal) = 0;
    virtual HRESULT HitTest(double X, double Y, double tol, UxTrackerLocation* pRes) = 0;
    // A cursor handle for the location (platform/ui/Cursor.h).
    virtual HRESULT QueryCursor(UxTrackerLocation nTrackLocation, LONG* pRes) = 0;
    virtual HRESULT get_CenterSymbol(IUxSymbol** pVal) = 0;
    virtual HRESULT put_CenterSymbol(IUxSymbol* newVal) = 0;
    virtual HRESULT get_MarkerSymbol(IUxSymbol** pVal) = 0;
    virtual HRESULT put_MarkerSymbol(IUxSymbol* newVal) = 0;
    virtual HRESULT GetExtension(IUxGeBound2d** pRes) = 0;
    // 0, 1 or 2: no handles, corner handles, corner and edge handles.
    virtual HRESULT get_ShowHandle(LONG* pVal) = 0;
    virtual HRESULT put_ShowHandle(LONG newVal) = 0;
    // Leaves the result as it was.
    virtual HRESULT GetArrayBound(IUxGeBound2d** pRes) = 0;

protected:
    ~ISelection() = default;
};

struct IUxView : IDispatch {
    COM_INTERFACE_ID(IDispatch, IID_IUxView);
    // Paints the whole drawing on the device context (an OLE_HANDLE holding a gdi::DeviceContext*).
    virtual HRESULT Draw(OLE_HANDLE nHdc) = 0;
    // Paints on the display's window.
    virtual HRESULT Refresh() = 0;
    // Asks the window to repaint the device rectangle of a map window at its next paint.
    virtual HRESULT PartRefresh(double XMin, double XMax, double YMin, double YMax) = 0;
    virtual HRESULT get_Display(IDisplay** pVal) = 0;
    virtual HRESULT get_Selection(ISelection** pVal) = 0;
    virtual HRESULT GetBackGround(IBackGround** pVal) = 0;
    // Reads 1 (not -1) while system layers are drawn.
    virtual HRESULT get_IsDrawSystemLayer(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT put_IsDrawSystemLayer(VARIANT_BOOL newVal) = 0;
    // Paints for printing: no selection, no tool, no events.
    virtual HRESULT Print(OLE_HANDLE ndc) = 0;

protected:
    ~IUxView() = default;
};

// Called through its own slots, in this order.
struct IUxViewEvent : IDispatch {
    COM_INTERFACE_ID(IDispatch, IID_IUxViewEvent);
    virtual HRESULT BeforeRefresh(OLE_HANDLE ndc) = 0;
    virtual HRESULT AfterRefresh(OLE_HANDLE ndc) = 0;

protected:
    ~IUxViewEvent() = default;
};
