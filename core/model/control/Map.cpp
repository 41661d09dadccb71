/*
 * Joins an application object to a Qt window and to the listeners of a COM control. Window
 * messages go to the command manager first and then to the control's listeners, while wheel steps
 * change the visible bounds and refresh the view. In the other direction a relay object receives
 * view and map events and hands them to the control, which fires them on. The application is
 * created in FinalConstruct and the window at the first GetWindow, so most methods must cope with
 * either being absent. On the way out the relay is detached first, then the application is ended,
 * then the window is released.
 */
#include "core/model/control/Map.h"

#include <QApplication>
#include <QRect>

#include <cmath>

#include "core/interfaces/CommandInterfaces.h"
#include "core/interfaces/DeviceHandles.h"
#include "core/model/application/ZvApplication.h"
#include "core/model/control/MapWindow.h"
#include "platform/com/ErrorInfo.h"
#include "platform/gdi/DeviceContext.h"

namespace ux {

// The control's listener on the view and the map. It holds the control by a plain pointer, which
// the control clears before it goes, and keeps it alive only while it passes an event on.
class MapEventRelay final : public UxObject<IUxViewEvent, IUxMapEvent> {
public:
    explicit MapEventRelay(Map* control) : control_(control) {}
    // Events that still arrive after this are answered with S_OK and go nowhere.
    void Detach() { control_ = nullptr; }

    HRESULT BeforeRefresh(OLE_HANDLE ndc) override { return Pass(&Map::BeforeRefresh, ndc); }
    HRESULT AfterRefresh(OLE_HANDLE ndc) override { return Pass(&Map::AfterRefresh, ndc); }
    HRESULT NewDocument() override { return Pass(&Map::NewDocument); }
    HRESULT OpenDocument(BSTR strFile) override { return Pass(&Map::OpenDocument, strFile); }
    HRESULT MapChanged(MapChangeType nEventType) override { return Pass(&Map::MapChanged, nEventType); }
    HRESULT ElementEvent(IArrayLong* pElementIds, MapChangeType nEventType) override {
        return Pass(&Map::ElementEvent, pElementIds, nEventType);
    }
    HRESULT LayerEvent(ISet* pLayerSet, MapChangeType nEventType) override {
        return Pass(&Map::LayerEvent, pLayerSet, nEventType);
    }

private:
    // Handler parameters and arguments are deduced separately, so an argument may convert to the
    // handler's parameter type.
    template <class... Params, class... Args>
    HRESULT Pass(HRESULT (Map::*handler)(Params...), Args... args) {
        if (!control_) return S_OK;
        // A listener may drop the last outside reference to the control during the event; this one
        // keeps the control alive until the handler has returned.
        const com::ComPtr<Map> keep(control_);
        return (keep.Get()->*handler)(args...);
    }

    Map* control_;
};

namespace {

// The frame line's pen colour.
constexpr gdi::COLORREF kFrameLineColour = gdi::RGB(30, 30, 31);
// A wheel step zooms in to 0.8 of the window, or out to 1.2 of it, about the point under the cursor.
constexpr double kZoomInKeeps = 0.8;
constexpr double kZoomOutGrows = 1.2;
// A zoom in that would leave the window this narrow or narrower is not made.
constexpr double kNarrowestWheelWindow = 0.00001;

struct Window {
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
};

// Moves each edge towards or away from the point by the same proportion, so the point keeps its
// relative place. For x from 0 to 100, mx 25 and keeps 0.8 the edges become 5 and 85: the point
// was a quarter of the way across and still is.
Window ScaledAbout(const Window& fitted, double mx, double my, double keeps) {
    const double moves = 1.0 - keeps;
    return {keeps * fitted.x1 + moves * mx, keeps * fitted.x2 + moves * mx, keeps * fitted.y1 + moves * my,
            keeps * fitted.y2 + moves * my};
}

// Messages the window passes straight to HandleMessage. The wheel is not among them, because
// OnWindowMessage treats it separately.
bool IsOwnWindowMessage(uint32_t message) {
    switch (message) {
    case WM_CHAR:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_LBUTTONDBLCLK:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_MOUSEMOVE:
    case WM_SETCURSOR:
    case WM_SIZE:
        return true;
    default:
        return false;
    }
}

// The messages TranslateAccelerator accepts. The key messages are also in the list above, so from
// OnWindowMessage just the context menu and right button ones get this far; the key entries matter
// to direct callers of TranslateAccelerator.
bool IsPreTranslatedMessage(uint32_t message) {
    switch (message) {
    case WM_CONTEXTMENU:
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
        return true;
    default:
        return false;
    }
}

HRESULT Connect(IUnknown* source, REFIID events, IUnknown* sink, com::ComPtr<IConnectionPoint>& point, DWORD& cookie) {
    const auto container = com::ComPtr<IUnknown>(source).As<IConnectionPointContainer>();
    if (!container) return E_NOINTERFACE;
    HRESULT hr = container->FindConnectionPoint(events, point.Put());
    if (SUCCEEDED(hr)) hr = point->Advise(sink, &cookie);
    // A point that was found but refused the sink is dropped, so that Disconnect does not call
    // Unadvise with a cookie that was never given out.
    if (FAILED(hr)) point = nullptr;
    return hr;
}

// Clearing both values makes a second call harmless, as when ExitInstance has already run before
// the destructor.
void Disconnect(com::ComPtr<IConnectionPoint>& point, DWORD& cookie) {
    if (point) point->Unadvise(cookie);
    point = nullptr;
    cookie = 0;
}

}  // namespace

Map::Map() : events_(IID__IMapEvents), toolEvents_(IMapToolEvents::iid) {}

Map::~Map() {
    // The relay first: what ending the application raises must not reach a control that is going.
    if (relay_) relay_->Detach();
    // Comes before ReleaseWindow, because ExitInstance needs the window's handle to take it out of
    // the display.
    ExitInstance();
    ReleaseWindow();
}

HRESULT Map::FinalConstruct() {
    return com::GuardCall([&] {
        auto application = com::MakeObject<ZvApplication>();
        relay_ = com::MakeObject<MapEventRelay>(this);
        if (!application || !relay_) return E_OUTOFMEMORY;
        application_ = com::ComPtr<IZvApplication>(application.Get());
        com::ComPtr<IUxMap> map;
        application_->GetMap(map.Put());
        // The view is connected first and the map only if that succeeded; the first failure is the
        // result of the construction.
        HRESULT hr =
            Connect(ActiveView().Get(), IID_IUxViewEvent, relay_->DefaultInterface(), viewConnection_, viewCookie_);
        if (SUCCEEDED(hr))
            hr = Connect(map.Get(), IID_IUxMapEvent, relay_->DefaultInterface(), mapConnection_, mapCookie_);
        return hr;
    });
}

HRESULT Map::GetApplication(IDispatch** pRes) {
    if (!pRes) return E_POINTER;
    *pRes = nullptr;
    if (!application_) return S_OK;
    // QueryInterface adds a reference for the caller, who has to release it. After ExitInstance
    // the answer is null with S_OK.
    return application_->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(pRes));
}

// A second call finds no application and returns at once, so both the host and the destructor may
// call it.
HRESULT Map::ExitInstance() {
    if (!application_) return S_OK;
    StopListening();
    // Whoever still holds the view must not draw on the window once the window goes.
    ForgetWindowInView(window_.data());
    // Forgotten before it is ended, so that nothing it raises on the way finds it here.
    const com::ComPtr<IZvApplication> application = std::move(application_);
    VARIANT_BOOL done = VARIANT_FALSE;
    // The flag the application answers is not looked at: the control has let go of the application
    // either way.
    application->ExitInstance(&done);
    return S_OK;
}

void Map::StopListening() {
    Disconnect(viewConnection_, viewCookie_);
    Disconnect(mapConnection_, mapCookie_);
}

HRESULT Map::get_IsDrawFrame(VARIANT_BOOL* pVal) {
    if (!pVal) return E_POINTER;
    *pVal = drawFrame_ ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT Map::put_IsDrawFrame(VARIANT_BOOL newVal) {
    // Every value other than VARIANT_FALSE counts as true, so a caller passing 1 gets VARIANT_TRUE
    // back from the getter.
    drawFrame_ = newVal != VARIANT_FALSE;
    return S_OK;
}

HRESULT Map::get_IsSupportWheel(VARIANT_BOOL* pVal) {
    if (!pVal) return E_POINTER;
    *pVal = supportWheel_ ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT Map::put_IsSupportWheel(VARIANT_BOOL newVal) {
    supportWheel_ = newVal != VARIANT_FALSE;
    return S_OK;
}

HRESULT Map::EnumConnectionPoints(IEnumConnectionPoints** ppEnum) {
    // The enumeration and the search below must name the same two points, or a listener could find
    // one that is not listed.
    return com::EnumConnectionPointsIn(this, {&events_, &toolEvents_}, ppEnum);
}

HRESULT Map::FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) {
    return com::FindConnectionPointIn(this, {&events_, &toolEvents_}, riid, ppCP);
}

HRESULT Map::BeforeRefresh(OLE_HANDLE ndc) {
    if (!application_) return S_OK;
    const auto display = ActiveDisplay();
    com::FireAll<_IMapEvents>(events_, [&](_IMapEvents* sink) { return sink->BeforeRefreshEvent(display.Get(), ndc); });
    return S_OK;
}

HRESULT Map::AfterRefresh(OLE_HANDLE ndc) {
    // The frame is drawn before the listeners are told, so whatever they draw in their handler
    // lies over it.
    if (drawFrame_ && application_ && ndc) DrawFrameLine(ndc);
    const auto display = ActiveDisplay();
    com::FireAll<_IMapEvents>(events_, [&](_IMapEvents* sink) { return sink->AfterRefreshEvent(display.Get(), ndc); });
    return S_OK;
}

void Map::DrawFrameLine(OLE_HANDLE hdc) {
    gdi::DeviceContext* dc = ToDeviceContext(hdc);
    const auto transformation = Transformation();
    if (!dc || !transformation) return;
    LONG x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    transformation->GetFrame(&x1, &x2, &y1, &y2);
    // Five corners close the rectangle, drawn one pixel inside the frame on three sides and on y1
    // itself on the fourth. A frame of x 0 to 200 and y 0 to 100 gives (1,99), (1,0), (199,0),
    // (199,99) and back to (1,99).
    const gdi::POINT corners[] = {{x1 + 1, y2 - 1}, {x1 + 1, y1}, {x2 - 1, y1}, {x2 - 1, y2 - 1}, {x1 + 1, y2 - 1}};
    const gdi::Pen previousPen = dc->SelectObject(gdi::CreatePen(gdi::PS_SOLID, 1, kFrameLineColour));
    const int previousRop = dc->SetROP2(gdi::R2_COPYPEN);
    dc->Polyline(corners);
    // The drawing mode and pen are put back because the device context belongs to the caller, who
    // goes on drawing with it.
    dc->SetROP2(previousRop);
    dc->SelectObject(previousPen);
}

// These three events are accepted but not passed on to the control's listeners.
HRESULT Map::NewDocument() { return S_OK; }
HRESULT Map::OpenDocument(BSTR) { return S_OK; }
HRESULT Map::LayerEvent(ISet*, MapChangeType) { return S_OK; }

HRESULT Map::MapChanged(MapChangeType nEventType) {
    com::FireAll<_IMapEvents>(events_, [&](_IMapEvents* sink) { return sink->MapChanged(nEventType); });
    return S_OK;
}

HRESULT Map::ElementEvent(IArrayLong* pElementIds, MapChangeType nEventType) {
    com::FireAll<_IMapEvents>(events_, [&](_IMapEvents* sink) { return sink->ElementEvent(pElementIds, nEventType); });
    return S_OK;
}

// Creates the window at the first call and gives the same one afterwards, so a parent passed later
// has no effect. The pointer is lent: the control still deletes the window in ReleaseWindow.
HRESULT Map::GetWindow(QWidget* parent, QWidget** pWindow) {
    if (!pWindow) return E_POINTER;
    *pWindow = nullptr;
    if (!window_) {
        // Qt widgets need a QApplication; a plain QCoreApplication is not enough, hence the cast
        // and not a mere null test.
        if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
            com::SetErrorDescription("The Map control needs a QApplication for its window.", "Ux.Map");
            return E_UNEXPECTED;
        }
        const HRESULT hr = com::GuardCall([&] {
            window_ = new MapWindow(*this, parent);
            return S_OK;
        });
        if (FAILED(hr)) return hr;
        // The display learns the handle now, so that it knows its window even before the first
        // OnDraw.
        if (const auto display = ActiveDisplay()) display->put_hWnd(window_->Handle());
    }
    *pWindow = window_.data();
    return S_OK;
}

void Map::OnWindowDestroyed(MapWindow* window) {
    // A window the control has already let go of must not clear the entry of its present one.
    if (window != window_.data()) return;
    ForgetWindowInView(window);
    window_ = nullptr;
}

void Map::ForgetWindowInView(MapWindow* window) {
    const auto display = ActiveDisplay();
    if (!window || !display) return;
    OLE_HANDLE shown = 0;
    display->get_hWnd(&shown);
    // The handle is cleared only while the display still shows this window; if another has taken
    // its place, that one stays.
    if (shown == window->Handle()) display->put_hWnd(0);
}

void Map::ReleaseWindow() {
    MapWindow* window = window_.data();
    // Cleared before the deletion, so that a call of OnWindowDestroyed on the way returns at its
    // first test.
    window_ = nullptr;
    if (!window) return;
    // Precedes both ways of release, since a window waiting for deleteLater can outlive the
    // control.
    window->Detach();
    // Released from inside one of the window's own handlers: it goes once the handler is done.
    if (window->IsBusy()) {
        window->hide();
        window->deleteLater();
    } else {
        delete window;
    }
}

// True tells the window that the message was dealt with. S_FALSE from TranslateAccelerator and any
// failure both become false, so exceptions do not escape into the window's handler.
bool Map::OnWindowMessage(const ui::WindowMessage& message) {
    const HRESULT hr = com::GuardCall([&] {
        if (IsOwnWindowMessage(message.message)) {
            HandleMessage(message.message, message.wParam, message.lParam);
            return S_OK;
        }
        // The wheel message counts as handled even when HandleWheel does nothing, for instance
        // with wheel support switched off.
        if (message.message == WM_MOUSEWHEEL) {
            HandleWheel(message.wParam, message.lParam);
            return S_OK;
        }
        return TranslateAccelerator(message);
    });
    return hr == S_OK;
}

// Follows the COM convention for this call: S_OK for a message that was consumed, S_FALSE for one
// the caller should go on processing.
HRESULT Map::TranslateAccelerator(const ui::WindowMessage& message) {
    if (!IsPreTranslatedMessage(message.message)) return S_FALSE;
    HandleMessage(message.message, message.wParam, message.lParam);
    return S_OK;
}

void Map::HandleMessage(uint32_t message, uint32_t wParam, int32_t lParam) {
    if (!application_) return;
    com::ComPtr<ICommandManager> commands;
    application_->GetCommandManager(commands.Put());
    const HRESULT toolResult = commands ? commands->TranslateMsg(WindowHandle(), message, wParam, lParam) : S_OK;
    com::ComPtr<IErrorInfo> failure;
    // Fetched at once, because the listeners called next may make COM calls that replace the
    // thread's error object.
    if (FAILED(toolResult)) GetErrorInfo(0, failure.Put());

    // Listeners get wParam as its two halves: 0x00780008 arrives as low 8 and high 120.
    const LONG low = ui::LowWord(wParam), high = ui::HighWord(wParam);
    com::FireAll<_IMapEvents>(events_, [&](_IMapEvents* sink) {
        sink->TranslateMsg(static_cast<LONG>(message), low, high, lParam);
        return S_OK;
    });
    // Tool listeners hear of the failure after the ordinary listeners have had the message, so a
    // failing tool does not keep it from them.
    if (FAILED(toolResult)) {
        com::FireAll<IMapToolEvents>(toolEvents_,
                                     [&](IMapToolEvents* sink) { return sink->ToolFailed(toolResult, failure.Get()); });
    }
}

void Map::HandleWheel(uint32_t wParam, int32_t lParam) {
    if (!application_ || !supportWheel_ || !window_) return;
    const auto transformation = Transformation();
    if (!transformation) return;
    // Wheel messages carry screen coordinates, while ToMapPoint is given positions within the
    // window.
    const QPoint client = window_->mapFromGlobal(QPoint(ui::PointX(lParam), ui::PointY(lParam)));
    double mx = 0, my = 0;
    transformation->ToMapPoint(client.x(), client.y(), &mx, &my);
    ZoomAbout(transformation.Get(), mx, my, ui::WheelDelta(wParam));
}

// Only the sign of delta counts: a step of 240 zooms as far as one of 120.
void Map::ZoomAbout(IDisplayTransformation* transformation, double mx, double my, int delta) {
    if (delta == 0) return;
    Window fitted;
    transformation->GetFittedBounds(&fitted.x1, &fitted.x2, &fitted.y1, &fitted.y2);
    const Window zoomed = ScaledAbout(fitted, mx, my, delta > 0 ? kZoomInKeeps : kZoomOutGrows);
    // Written as a negated comparison so that NaN bounds are refused as well. A window 0.00001
    // wide would shrink to 0.000008 and is left alone; zooming out has no such limit.
    if (delta > 0 && !(std::fabs(zoomed.x2 - zoomed.x1) > kNarrowestWheelWindow &&
                       std::fabs(zoomed.y2 - zoomed.y1) > kNarrowestWheelWindow)) {
        return;
    }
    transformation->SetVisibleBounds(zoomed.x1, zoomed.x2, zoomed.y1, zoomed.y2);
    if (const auto view = ActiveView()) view->Refresh();
}

void Map::OnDraw(gdi::DeviceContext& dc, const QRect& bounds) {
    com::GuardCall([&] {
        const auto view = ActiveView();
        const auto display = ActiveDisplay();
        const auto transformation = Transformation();
        if (!view || !display || !transformation) return S_OK;
        // The frame is set at each drawing, so a resized window needs no separate step. The far
        // edges are x plus width and y plus height, not QRect's right() and bottom(), which are
        // one less.
        transformation->SetFrame(bounds.x(), bounds.x() + bounds.width(), bounds.y(), bounds.y() + bounds.height());
        // Set again here because ForgetWindowInView or another user of the display may have
        // changed the handle since the last drawing.
        display->put_hWnd(WindowHandle());
        return view->Draw(ToHandle(&dc));
    });
}

// Looked up anew at each call and null once the application is gone. ActiveDisplay and
// Transformation build on it and pass the null along, so their callers test just the end of the
// chain.
com::ComPtr<IUxView> Map::ActiveView() const {
    com::ComPtr<IUxView> view;
    if (application_) application_->GetActiveView(view.Put());
    return view;
}

com::ComPtr<IDisplay> Map::ActiveDisplay() const {
    com::ComPtr<IDisplay> display;
    if (const auto view = ActiveView()) view->get_Display(display.Put());
    return display;
}

com::ComPtr<IDisplayTransformation> Map::Transformation() const {
    com::ComPtr<IDisplayTransformation> transformation;
    if (const auto display = ActiveDisplay()) display->get_DisplayTransform(transformation.Put());
    return transformation;
}

// 0 stands for no window, the same value ForgetWindowInView gives the display.
OLE_HANDLE Map::WindowHandle() const { return window_ ? window_->Handle() : 0; }

}  // namespace ux
