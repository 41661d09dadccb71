#pragma once
// The Map control: the drawing as the main program shows and operates it.
//
// The control is two objects. `Map` is the component made by class identifier ("Ux.Map.1"): it
// owns the application, listens to the view and the map, raises the control's events and holds
// what the window's messages do. Its window, `MapWindow`, is a QWidget that the main program
// embeds; the control makes it on the first IMapWindow::GetWindow, with the parent handed in,
// because a widget needs a QApplication and a parent that a component's construction has neither
// of. The window knows the control by a plain pointer and holds it only while it hands over a
// message or a paint, so the container's references alone decide how long the control lives:
// - the control's final release ends the application and deletes the window (taking it out of its
//   parent);
// - a parent that destroys the window first leaves the control without a window: the view draws
//   nowhere until a new window is asked for, and everything else goes on working.
// Everything runs on the user-interface thread; no object of the control is handed to another.
#include <QPointer>

#include <cstdint>

#include "core/base/UxModule.h"
#include "core/interfaces/ApplicationInterfaces.h"
#include "core/interfaces/MapControlInterfaces.h"
#include "core/interfaces/ViewInterfaces.h"
#include "platform/com/ConnectionPoints.h"
#include "platform/ui/WindowMessages.h"

class QRect;

namespace gdi {
class DeviceContext;
}

namespace ux {

class MapWindow;
class MapEventRelay;

class Map : public UxObject<IMap, IConnectionPointContainer, IUxViewEvent, IUxMapEvent, IMapWindow> {
public:
    Map();
    ~Map() override;
    // Makes the application and listens to its view and map.
    HRESULT FinalConstruct();

    // IMap
    HRESULT GetApplication(IDispatch** pRes) override;
    HRESULT ExitInstance() override;
    HRESULT get_IsDrawFrame(VARIANT_BOOL* pVal) override;
    HRESULT put_IsDrawFrame(VARIANT_BOOL newVal) override;
    HRESULT get_IsSupportWheel(VARIANT_BOOL* pVal) override;
    HRESULT put_IsSupportWheel(VARIANT_BOOL newVal) override;

    // IConnectionPointContainer: _IMapEvents and IMapToolEvents.
    HRESULT EnumConnectionPoints(IEnumConnectionPoints** ppEnum) override;
    HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) override;

    // IUxViewEvent
    HRESULT BeforeRefresh(OLE_HANDLE ndc) override;
    HRESULT AfterRefresh(OLE_HANDLE ndc) override;

    // IUxMapEvent
    HRESULT NewDocument() override;
    HRESULT OpenDocument(BSTR strFile) override;
    HRESULT MapChanged(MapChangeType nEventType) override;
    HRESULT ElementEvent(IArrayLong* pElementIds, MapChangeType nEventType) override;
    HRESULT LayerEvent(ISet* pLayerSet, MapChangeType nEventType) override;

    // IMapWindow
    HRESULT GetWindow(QWidget* parent, QWidget** pWindow) override;

    // What the window hands over. One message of the window: true when the control handled it
    // (no default processing follows).
    bool OnWindowMessage(const ui::WindowMessage& message);
    // The container's pre-translation of input: the keys, the right button and the context-menu
    // request go to the common handler and are consumed (S_OK); anything else is left to the
    // container (S_FALSE), whose accelerators are Qt shortcuts resolved before the key gets here.
    HRESULT TranslateAccelerator(const ui::WindowMessage& message);
    // The drawing hook of the window's paint: the view drawn on the context over the rectangle.
    void OnDraw(gdi::DeviceContext& dc, const QRect& bounds);
    // The window is being destroyed: the view must not draw on it any more.
    void OnWindowDestroyed(MapWindow* window);

private:
    void HandleMessage(uint32_t message, uint32_t wParam, int32_t lParam);
    void HandleWheel(uint32_t wParam, int32_t lParam);
    void ZoomAbout(IDisplayTransformation* transformation, double mx, double my, int delta);
    void DrawFrameLine(OLE_HANDLE hdc);
    void StopListening();
    // Takes the window out of the view's display when the display shows on it.
    void ForgetWindowInView(MapWindow* window);
    void ReleaseWindow();

    com::ComPtr<IUxView> ActiveView() const;
    com::ComPtr<IDisplay> ActiveDisplay() const;
    com::ComPtr<IDisplayTransformation> Transformation() const;
    OLE_HANDLE WindowHandle() const;

    com::SinkList events_;
    com::SinkList toolEvents_;
    com::ComPtr<IZvApplication> application_;
    // Listens to the view and the map in the control's place, so that their connections do not
    // keep the control alive: its final release can then end the application.
    com::ComPtr<MapEventRelay> relay_;
    com::ComPtr<IConnectionPoint> viewConnection_;
    com::ComPtr<IConnectionPoint> mapConnection_;
    DWORD viewCookie_ = 0;
    DWORD mapCookie_ = 0;
    QPointer<MapWindow> window_;
    bool drawFrame_ = false;
    bool supportWheel_ = true;
};

}  // namespace ux
