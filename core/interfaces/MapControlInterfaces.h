#pragma once
// The Map control as the main program sees it: the dual interface IMap, the events it raises in
// its container (_IMapEvents), and the two plain interfaces by which compiled code embeds its
// window and hears about tools that failed.
#include "core/interfaces/CollectionInterfaces.h"
#include "core/interfaces/DisplayInterfaces.h"
#include "core/interfaces/MapInterfaces.h"

class QWidget;

struct IMap : IDispatch {
    COM_INTERFACE_ID(IDispatch, IID_IMap);
    // The control's application as IDispatch; null (and S_OK) once the control has ended it.
    virtual HRESULT GetApplication(IDispatch** pRes) = 0;
    // Leaves the view's and the map's events and ends the application. Every later message finds
    // no application and does nothing.
    virtual HRESULT ExitInstance() = 0;
    // A frame line just inside the view after every screen refresh.
    virtual HRESULT get_IsDrawFrame(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT put_IsDrawFrame(VARIANT_BOOL newVal) = 0;
    // Zooming about the cursor on the mouse wheel (on by default).
    virtual HRESULT get_IsSupportWheel(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT put_IsSupportWheel(VARIANT_BOOL newVal) = 0;

protected:
    ~IMap() = default;
};

// The events of the control, raised in every connected sink in the order they connected. Sinks
// are called through these slots: this platform has no late binding. Device contexts are
// OLE_HANDLEs holding a gdi::DeviceContext* (DeviceHandles.h).
struct _IMapEvents : IDispatch {
    COM_INTERFACE_ID(IDispatch, IID__IMapEvents);
    // The map document reported a change.
    virtual HRESULT MapChanged(MapChangeType nEventType) = 0;
    virtual HRESULT ElementEvent(IArrayLong* pElementIds, MapChangeType nEventType) = 0;
    // A message of the control's window after the current tool has seen it; wParam comes split in
    // its two unsigned 16-bit halves. It has no result.
    virtual void TranslateMsg(LONG uMsg, LONG LowwParam, LONG HiwParam, LONG lParam) = 0;
    // Around the drawing of the document in a screen refresh, on the refresh's device context.
    virtual HRESULT BeforeRefreshEvent(IDisplay* pDisplay, OLE_HANDLE ndc) = 0;
    virtual HRESULT AfterRefreshEvent(IDisplay* pDisplay, OLE_HANDLE ndc) = 0;

protected:
    ~_IMapEvents() = default;
};

// How the main program embeds the control: called from compiled code only.
struct IMapWindow : IUnknown {
    COM_INTERFACE(IMapWindow, IUnknown, 0x6656B049, 0x4B18, 0x4DBE, 0x80, 0x0F, 0xA6, 0x35, 0xFB, 0x99, 0x3F, 0x0E);
    // The control's window. The first call makes it as a child of `parent` (a top-level window
    // when null); later calls give the same widget while it lives, and a new one once its parent
    // has destroyed it. E_UNEXPECTED when the process has no QApplication.
    virtual HRESULT GetWindow(QWidget* parent, QWidget** pWindow) = 0;

protected:
    ~IMapWindow() = default;
};

// A second source of the control, for compiled code: a tool call that failed and left error
// information behind while the control handed it a window message. The container reports it once
// and puts its selection tool back.
struct IMapToolEvents : IUnknown {
    COM_INTERFACE(IMapToolEvents, IUnknown, 0x599A08A6, 0x0AEA, 0x4C64, 0x9D, 0x56, 0xA8, 0x0E, 0x6B, 0x69, 0x84, 0x75);
    virtual HRESULT ToolFailed(HRESULT hrFailure, IErrorInfo* pInfo) = 0;

protected:
    ~IMapToolEvents() = default;
};
