#include "app/shell/view/CTarvelView.h"

#include "app/shell/view/AttribBarBinding.h"

#include <QAction>
#include <QImage>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPen>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QResizeEvent>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/shell/frame/CommandLook.h"
#include "app/shell/frame/MainFrame.h"
#include "app/shell/frame/WorkControl.h"
#include "app/shell/mapdata/MapDataExchange.h"
#include "app/shell/program/ProgramResources.h"
#include "app/shell/program/ProgramSettings.h"
#include "app/shell/program/SlotGuard.h"
#include "app/shell/services/DataSide.h"
#include "app/shell/services/MachineSide.h"
#include "app/shell/services/ProjectServices.h"
#include "app/shell/view/CommandTable.h"
#include "app/shell/view/PrintedPage.h"
#include "app/shell/view/ProjectFiles.h"
#include "app/shell/view/TableFit.h"
#include "app/shell/view/ViewAccess.h"
#include "commands/base/library/KestrixIdentifiers.h"
#include "core/interfaces/BackGroundInterface.h"
#include "core/interfaces/DeviceHandles.h"
#include "core/interfaces/DisplayInterfaces.h"
#include "core/interfaces/LibraryContracts.h"
#include "core/interfaces/SymbolInterface.h"
#include "core/interfaces/UxIdentifiers.h"
#include "core/interfaces/ViewInterfaces.h"
#include "platform/com/ConnectionPoints.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/Runtime.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/ui/ModalRunner.h"
#include "platform/ui/WindowMessages.h"
#include "shell/localisation/ControlNumbers.h"
#include "shell/settings/NumberText.h"
#include "shell/widgets/CSplashWnd.h"

namespace shell {}

namespace orvane {

using namespace ::shell;

// The view's side of the control's two event sources. It forwards to the view while the view
// lives; the view forgets it before it goes.
class MapEventSink : public com::Object<com::NoModule, _IMapEvents, IMapToolEvents> {
public:
    explicit MapEventSink(CTarvelView* view) : view_(view) {}
    void Forget() { view_ = nullptr; }

    HRESULT MapChanged(MapChangeType) override {
        if (view_) view_->OnMapChanged();
        return S_OK;
    }
    HRESULT ElementEvent(IArrayLong* list, MapChangeType type) override {
        if (!view_) return S_OK;
        std::vector<LONG> ids;
        LONG count = 0;
        if (list && SUCCEEDED(list->GetCount(&count))) {
            ids.resize(static_cast<size_t>(std::max<LONG>(count, 0)));
            for (LONG k = 0; k < count; ++k) list->GetAt(k, &ids[static_cast<size_t>(k)]);
        }
        view_->OnElementEvent(ids, type);
        return S_OK;
    }
    void TranslateMsg(LONG message, LONG low, LONG high, LONG lParam) override {
        if (view_) view_->OnTranslateMsg(message, low, high, lParam);
    }
    HRESULT BeforeRefreshEvent(IDisplay*, OLE_HANDLE) override { return S_OK; }
    HRESULT AfterRefreshEvent(IDisplay*, OLE_HANDLE) override { return S_OK; }
    HRESULT ToolFailed(HRESULT failure, IErrorInfo* info) override {
        if (view_) view_->OnToolFailed(failure, info);
        return S_OK;
    }

private:
    CTarvelView* view_;
};

namespace {

constexpr int kWarningCaption = 174;
constexpr int kMapMissingText = 61543;
constexpr const char* kMapClassName = "Ux.Map";
constexpr int kWorkTimeText = 61449;
constexpr int kImmediateModeText = 61463;
constexpr int kNotHomedText = 61960;
constexpr int kSpindleText = 61961;
constexpr int kSpindleOnText = 61962;
constexpr int kSpindleOffText = 61963;
constexpr int kNoSpindleText = 61964;
constexpr int kSplashEnded = -1;
constexpr int kSplashEndNow = 100;
constexpr int kTableMarginUnits = 23;
constexpr int kZoomToTableCommand = 7010;
constexpr int kImportCommand = 7104;
constexpr int kEscape = 27;
constexpr int kF11 = 122;
constexpr int kPrintResolution = 150;
constexpr const char* kPrintDocumentName = "printing for test";
constexpr const char* kSettingsSection = "ApplicationSetting";

int32_t SettingNumber(const char* section, const char* key, const char* defaultValue) {
    return std::atoi(ReadProfileString(section, key, defaultValue).c_str());
}

void SetPane(int pane, const std::string& text) {
    if (CMainFrame* frame = CMainFrame::Current()) frame->SetPaneText(pane, QString::fromStdString(text));
}

// The worked time, and the job's counts apart from it.
std::string WorkTimeText(int32_t seconds, const std::string& status) {
    return ProgramText(kWorkTimeText) + ":" + FormatDuration(seconds) + (status.empty() ? "" : " " + status);
}

// The frame works the drawing commands' states out again at its next update.
void DrawingMayHaveChanged() {
    if (CMainFrame* frame = CMainFrame::Current()) frame->DrawingMayHaveChanged();
}

std::string PositionText(double x, double y) { return "X=" + FormatFixed(x, 2) + " Y=" + FormatFixed(y, 2); }

std::string PositionText(double x, double y, double z) { return PositionText(x, y) + " Z=" + FormatFixed(z, 2); }

// The background's switches while printing and after it.
void SetPrintingLook(IBackGround* background, bool printing) {
    com::ThrowIfFailed(background->put_FrameType(0), IID_IBackGround);
    com::ThrowIfFailed(background->put_DrawGrid(printing ? VARIANT_FALSE : VARIANT_TRUE), IID_IBackGround);
    com::ThrowIfFailed(background->put_DrawText(VARIANT_TRUE), IID_IBackGround);
    com::ThrowIfFailed(background->put_DrawFrameGrid(VARIANT_TRUE), IID_IBackGround);
}

bool IsPlainRefusal() {
    try {
        throw;
    } catch (const com::ComError& error) {
        return error.Description().empty();
    } catch (...) {
        return false;
    }
}

// A press of a key or a mouse button, or a turn of the wheel, in the drawing: the window's own
// messages (its size, the cursor) and the pointer passing over it are not the operator's doing.
bool IsOperatorInput(int32_t message) {
    switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_MOUSEWHEEL:
        return true;
    default:
        return false;
    }
}

// The mark is drawn by every redraw only while it is shown, and each move draws it away and back
// with the inverting pen: shown or hidden, the whole view is drawn again, which also takes away
// the traces of a move made while it was hidden.
void ShowHeadMark(IUxView* view, IBackGround* background, bool shown) {
    VARIANT_BOOL drawn = VARIANT_FALSE;
    com::ThrowIfFailed(background->get_DrawLaserPoint(&drawn), IID_IBackGround);
    if ((drawn != VARIANT_FALSE) == shown) return;
    com::ThrowIfFailed(background->put_DrawLaserPoint(shown ? VARIANT_TRUE : VARIANT_FALSE), IID_IBackGround);
    com::ThrowIfFailed(view->Refresh(), IID_IUxView);
}

// The head's mark as the operator finds it at a glance: a disc that stands out of the table's
// corner lines at home and of the drawing's lines along a cut. The background's own mark, a few
// pixels wide, hid under the two lines of the table's corner.
void LookOfHeadMark(IBackGround* background) {
    com::ComPtr<IUxSymbol> symbol;
    com::ThrowIfFailed(background->GetLaserSymbol(symbol.Put()), IID_IBackGround);
    if (!symbol) return;
    com::ThrowIfFailed(symbol->put_PointType(spCircle), IID_IUxSymbol);
    com::ThrowIfFailed(symbol->put_PointSize(kHeadMarkRadius), IID_IUxSymbol);
}

// The whole table in the transformation's frame, with its margin: 23 device units, or the room
// the rulers' labels take where that is more (in the program's font 23 units cut off the Y
// ruler's labels and the unit mark). A table of no size keeps the bounds.
void FitTableToFrame(IUxView* view, IBackGround* background) {
    LONG tableWidth = 0, tableHeight = 0;
    double x = 0, y = 0;
    com::ThrowIfFailed(background->get_BackWidth(&tableWidth), IID_IBackGround);
    com::ThrowIfFailed(background->get_BackHeight(&tableHeight), IID_IBackGround);
    com::ThrowIfFailed(background->GetOrignPosition(&x, &y), IID_IBackGround);
    if (tableWidth <= 0 || tableHeight <= 0) return;
    const auto transformation = TransformationOf(view);
    com::ThrowIfFailed(transformation->SetVisibleBounds(x, x + tableWidth, y, y + tableHeight),
                       IID_IDisplayTransformation);
    double resolution = 0;
    com::ThrowIfFailed(transformation->get_Resolution(&resolution), IID_IDisplayTransformation);
    double margin = resolution * kTableMarginUnits;
    LONG left = 0, right = 0, top = 0, bottom = 0;
    com::ThrowIfFailed(transformation->GetFrame(&left, &right, &top, &bottom), IID_IDisplayTransformation);
    const int room = RulerRoom(tableHeight);
    const double across = double(right) - left - 2.0 * room;
    const double down = double(bottom) - top - 2.0 * room;
    if (across > 0 && down > 0) margin = std::max(margin, room * std::max(tableWidth / across, tableHeight / down));
    com::ThrowIfFailed(
        transformation->SetVisibleBounds(x - margin, x + tableWidth + margin, y - margin, y + tableHeight + margin),
        IID_IDisplayTransformation);
}

// The frame and visible bounds of a transformation, taken and put back.
struct ViewPlace {
    LONG left = 0, right = 0, top = 0, bottom = 0;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;

    static ViewPlace Of(IDisplayTransformation* transformation) {
        ViewPlace place;
        com::ThrowIfFailed(transformation->GetFrame(&place.left, &place.right, &place.top, &place.bottom),
                           IID_IDisplayTransformation);
        com::ThrowIfFailed(transformation->GetVisibleBounds(&place.x1, &place.x2, &place.y1, &place.y2),
                           IID_IDisplayTransformation);
        return place;
    }
    void PutBack(IDisplayTransformation* transformation) const {
        com::ThrowIfFailed(transformation->SetFrame(left, right, top, bottom), IID_IDisplayTransformation);
        com::ThrowIfFailed(transformation->SetVisibleBounds(x1, x2, y1, y2), IID_IDisplayTransformation);
    }
};

bool MachineIdle() { return g_Machine && g_Machine->State() == kMachineIdle; }
bool Simulating() { return g_DataApp && g_DataApp->SimulationRunning() == 1; }

}  // namespace

CTarvelView::CTarvelView(QWidget* parent)
    : QWidget(parent), sink_(com::MakeObject<MapEventSink>(this)),
      splashDelay_(SettingNumber(kSettingsSection, "FlashDelayTime", "15")),
      backRed_(SettingNumber(kSettingsSection, "BackColorRed ", "210")),
      backGreen_(SettingNumber(kSettingsSection, "BackColorGreen ", "255")),
      backBlue_(SettingNumber(kSettingsSection, "BackColorBlue ", "255")) {
    SetControlNumber(this, kTemplate);
    CreateMapControl();
    timer_.setInterval(kTimerMilliseconds);
    connect(&timer_, &QTimer::timeout, this, [this] { Guarded([this] { OnTimer(); }); });
    timer_.start();
}

CTarvelView::~CTarvelView() {
    timer_.stop();
    attribBinding_.reset();
    Guarded([] { StoreLogicalOrigin(); });
    DisconnectEvents();
    sink_->Forget();
    if (map_) map_->ExitInstance();
    if (g_ZvApplication) {
        g_ZvApplication->Release();
        g_ZvApplication = nullptr;
    }
    map_ = nullptr;
}

void CTarvelView::CreateMapControl() {
    const HRESULT hr = com::CreateInstance(CLSID_Map, &map_);
    if (FAILED(hr) || !map_) {
        const std::string failure = com::DescribeResult(FAILED(hr) ? hr : E_NOINTERFACE);
        qWarning("The Map control cannot be created: %s", failure.c_str());
        // Without the control the window stays empty; the operator is told which class is missing.
        const QString text = QString::fromStdString(ProgramText(kMapMissingText))
                                 .arg(QString::fromLatin1(kMapClassName), QString::fromStdString(failure));
        MessageBox(this, text, QString::fromStdString(ProgramText(kWarningCaption)), MB_OK | MB_ICONERROR);
        return;
    }
    QWidget* window = nullptr;
    com::ComPtr<IMapWindow> host = map_.As<IMapWindow>();
    if (host && SUCCEEDED(host->GetWindow(this, &window)) && window) {
        mapWindow_ = window;
        SetControlNumber(window, kMapControl);
        window->setGeometry(rect());
        window->show();
    }
    ConnectEvents();
}

void CTarvelView::ConnectEvents() {
    const auto container = map_.As<IConnectionPointContainer>();
    if (!container) return;
    auto advise = [&](REFIID events, DWORD& cookie) {
        com::ComPtr<IConnectionPoint> point;
        if (SUCCEEDED(container->FindConnectionPoint(events, point.Put())) && point)
            point->Advise(static_cast<_IMapEvents*>(sink_.Get()), &cookie);
    };
    advise(_IMapEvents::iid, eventCookie_);
    advise(IMapToolEvents::iid, toolEventCookie_);
}

void CTarvelView::DisconnectEvents() {
    const auto container = map_ ? map_.As<IConnectionPointContainer>() : nullptr;
    if (!container) return;
    auto unadvise = [&](REFIID events, DWORD& cookie) {
        com::ComPtr<IConnectionPoint> point;
        if (cookie != 0 && SUCCEEDED(container->FindConnectionPoint(events, point.Put())) && point)
            point->Unadvise(cookie);
        cookie = 0;
    };
    unadvise(_IMapEvents::iid, eventCookie_);
    unadvise(IMapToolEvents::iid, toolEventCookie_);
}

template <class Body>
void CTarvelView::Guarded(Body&& body) noexcept {
    try {
        body();
    } catch (...) {
        if (IsPlainRefusal()) return;
        ReportCurrentFailure(this);
        try {
            MakeSelectToolCurrent(g_ZvApplication);
        } catch (...) {
            // The selection tool could not come back; the next command choice sets a tool.
        }
    }
}

void CTarvelView::BindApplication() {
    if (!map_) return;
    com::ComPtr<IDispatch> dispatch;
    com::ThrowIfFailed(map_->GetApplication(dispatch.Put()), IID_IMap);
    const auto application = dispatch ? dispatch.As<IZvApplication>() : nullptr;
    if (!application) return;
    g_ZvApplication = application.Get();
    g_ZvApplication->AddRef();
    RegisterCommands(g_ZvApplication, SettingNumber(kSettingsSection, "MainFaceType", "0"));
    MakeSelectToolCurrent(g_ZvApplication);
    InstallShxService();
    BindAttribBar();
}

void CTarvelView::BindAttribBar() {
    CMainFrame* frame = CMainFrame::Current();
    if (!frame || !frame->AttribEditManager()) return;
    attribBinding_ = AttribBarBinding::Create(g_ZvApplication, frame->AttribEditManager(), this);
}

void CTarvelView::InstallShxService() {
    com::ComPtr<IUxExternObj> service;
    constexpr DWORD context = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER;
    if (FAILED(CoCreateInstance(CLSID_ShxExternObj, nullptr, context, IUxExternObj::iid, service.PutVoid())) ||
        !service)
        return;
    com::ComPtr<ISystemEnvironment> environment;
    com::ThrowIfFailed(g_ZvApplication->GetSystemEnvironment(environment.Put()), IID_IZvApplication);
    if (environment) com::ThrowIfFailed(environment->put_ExternShxCalObj(service.Get()), IID_ISystemEnvironment);
}

void CTarvelView::OnInitialUpdate() {
    Guarded([this] {
        if (!g_ZvApplication) BindApplication();
        if (!g_ZvApplication) return;
        const auto view = ActiveViewOf(g_ZvApplication);
        com::ThrowIfFailed(TransformationOf(view.Get())->SetFrame(0, width(), 0, height()), IID_IDisplayTransformation);
        com::ThrowIfFailed(SelectionOf(view.Get())->put_ShowHandle(2), IID_ISelection);
        SizeTable();
        project::NewProject();
        // The mark shows from the timer's tick that knows the head's place on.
        const auto background = BackgroundOf(view.Get());
        LookOfHeadMark(background.Get());
        com::ThrowIfFailed(background->put_DrawLaserPoint(VARIANT_FALSE), IID_IBackGround);
        com::ThrowIfFailed(view->Refresh(), IID_IUxView);
    });
    ReserveStatusPanes();
}

// Each numbered pane as wide as the widest text it shows in any state, in the program's language:
// the pointer's place, the worked time with the job's counts, the spindle with the length and the
// holes, and the head's place or its state.
void CTarvelView::ReserveStatusPanes() {
    CMainFrame* frame = CMainFrame::Current();
    if (!frame) return;
    // A table of a metre or more each way, and a head that runs a little past it.
    constexpr double kWidestPlace = -888.88;
    constexpr double kWidestHeight = -88.88;
    constexpr int32_t kWidestDuration = 99 * 3600 + 59 * 60 + 59;
    const auto text = [](const std::string& t) { return QString::fromStdString(t); };
    frame->ReservePane(1, {text(PositionText(kWidestPlace, kWidestPlace))});
    const std::string status = g_Machine ? g_Machine->WidestStatusText() : std::string();
    frame->ReservePane(2, {text(WorkTimeText(kWidestDuration, status))});
    QStringList spindles;
    for (const int state : {kSpindleOnText, kSpindleOffText, kNoSpindleText})
        spindles << text(ProgramText(kSpindleText)).arg(text(ProgramText(state)), "888", "8888");
    frame->ReservePane(3, spindles);
    frame->ReservePane(4, {text(PositionText(kWidestPlace, kWidestPlace, kWidestHeight)),
                           text(ProgramText(kNotHomedText)), text(ProgramText(kImmediateModeText))});
}

void CTarvelView::SizeTable() {
    const auto view = ActiveViewOf(g_ZvApplication);
    const auto background = BackgroundOf(view.Get());
    const CoordinateRange range = g_Machine ? g_Machine->MainCoordinateRange() : CoordinateRange{};
    com::ThrowIfFailed(background->put_BackWidth(static_cast<LONG>(range.xEnd - range.xStart + range.xOverlap)),
                       IID_IBackGround);
    com::ThrowIfFailed(background->put_BackHeight(static_cast<LONG>(range.yEnd - range.yStart)), IID_IBackGround);
    com::ThrowIfFailed(background->put_GridWidth(SettingNumber("TableSetting", "TableGridWidth", "10")),
                       IID_IBackGround);
    com::ThrowIfFailed(background->put_GridHeight(SettingNumber("TableSetting", "TableGridHeight", "10")),
                       IID_IBackGround);
    const auto colour = static_cast<OLE_COLOR>(backRed_ | backGreen_ * 256 | backBlue_ * 65536);
    com::ThrowIfFailed(background->put_BackGroundColor(colour), IID_IBackGround);
    FitTableToFrame(view.Get(), background.Get());
}

void CTarvelView::OnTimer() {
    if (!g_WorkControl) return;
    com::ComPtr<IZvApplication> application(g_ZvApplication);
    if (g_Machine) g_Machine->OnTimer2();
    UpdateLaserPosition();
    if (splashCounter_ != kSplashEnded && ++splashCounter_ > splashDelay_) {
        CSplashWnd::HideSplashScreen();
        splashCounter_ = kSplashEnded;
    }
    if (machineStarted_ == 0 && splashCounter_ == kSplashEnded) {
        machineStarted_ = 1;
        if (g_Machine) g_Machine->OnTimer();
    }
    UpdateWorkTimePane();
}

void CTarvelView::UpdateWorkTimePane() {
    if (!g_Machine) return;
    const auto seconds = static_cast<int32_t>(g_Machine->ElapsedWorkSeconds());
    SetPane(2, WorkTimeText(seconds, g_Machine->StatusText()));
}

void CTarvelView::UpdateLaserPosition() {
    if (!g_ZvApplication || !g_Machine) return;
    const auto view = ActiveViewOf(g_ZvApplication);
    const auto background = BackgroundOf(view.Get());
    double originX = 0, originY = 0;
    com::ThrowIfFailed(background->GetOrignPosition(&originX, &originY), IID_IBackGround);
    const LaserPositionState p = g_Machine->LaserPosition();
    // Before a datum the head's place on the table is not known, and the table shows no mark: a
    // mark at the origin stood where the head was not.
    ShowHeadMark(view.Get(), background.Get(), p.homed);
    // Pane 3 while the machine moves, and at rest when the hole count changed: a job's last
    // shots count as its last list ends, after the last tick that saw the machine move (a short
    // job may end between two ticks).
    if (g_Machine->State() == kMachineMoving || p.holeCount != shownHoles_) ShowSpindleLengthAndHoles(p);
    auto mark = [&](double x, double y) {
        if (!p.homed || markAt_ == std::pair(x, y)) return;
        com::ThrowIfFailed(background->SetLaserPosition(DisplayOf(view.Get()).Get(), x, y), IID_IBackGround);
        markAt_ = std::pair(x, y);
    };
    // Idle, a homed head is shown where a datum, a hand move or a job left it: a datum finds the
    // head while the table is not yet homed, so no moving tick would ever show it there.
    if (g_Machine->State() == kMachineIdle) {
        if (!p.homed) return;
        const double x = p.x + p.offsetX + originX;
        const double y = p.y + p.offsetY + originY;
        mark(x, y);
        SetPane(4, p.coordinateSystemCount > 1 ? PositionText(x, y, p.secondX) : PositionText(x, y));
        return;
    }
    if (g_Machine->State() == kMachineStanding) {
        if (!p.homed && p.offsetX == 0 && p.offsetY == 0) {
            SetPane(4, ProgramText(kImmediateModeText));
            return;
        }
        const double x = p.x + p.offsetX + originX - p.correctionX;
        const double y = p.baseY + p.offsetY + p.y + originY - p.correctionY;
        mark(x, y);
        SetPane(4, p.coordinateSystemCount > 1 ? PositionText(x, y, p.secondX) : PositionText(x, y));
    }
    if (g_Machine->State() != kMachineMoving) return;
    if (!p.homed) {
        SetPane(4, ProgramText(kNotHomedText));
    } else {
        const double x = p.x + p.offsetX + originX;
        const double y = p.y + p.offsetY + originY;
        mark(x, y);
        SetPane(4, PositionText(x, y, p.z));
    }
}

// A machine with no spindle wired says so: its device value 0 read as "On".
void CTarvelView::ShowSpindleLengthAndHoles(const LaserPositionState& p) {
    const int spindle = !p.spindleWired                               ? kNoSpindleText
                        : g_Machine->QueryDevice(kSpindleDevice) == 0 ? kSpindleOnText
                                                                      : kSpindleOffText;
    SetPane(3, QString::fromStdString(ProgramText(kSpindleText))
                   .arg(QString::fromStdString(ProgramText(spindle)), QString::number(static_cast<int32_t>(p.length)),
                        QString::number(p.holeCount))
                   .toStdString());
    shownHoles_ = p.holeCount;
}

void CTarvelView::OnMapChanged() { DrawingMayHaveChanged(); }

void CTarvelView::OnElementEvent(const std::vector<LONG>& ids, MapChangeType type) {
    DrawingMayHaveChanged();
    if (attribBinding_) attribBinding_->ElementsChanged(ids, type);
    if (!g_WorkControl) return;
    if (type != ChangeType_NewGeo && type != ChangeType_DeleteGeo && type != ChangeType_ChangeGeoLayer &&
        type != ChangeType_ModifyGeoProp)
        return;
    Guarded([] {
        if (g_DataApp) g_DataApp->SetWork(MapNameFromProject(g_ProjectPath));
        g_WorkControl->UpdateFromMachine();
    });
}

void CTarvelView::OnTranslateMsg(int32_t message, int32_t lowWParam, int32_t, int32_t lParam) {
    if (attribBinding_) attribBinding_->SelectionMayHaveChanged();
    if (IsOperatorInput(message)) importedWindow_.reset();
    Guarded([&] {
        switch (message) {
        case WM_MOUSEMOVE:
            ShowMousePosition(lParam);
            return;
        case WM_KEYDOWN:
            OnKeyDown(lowWParam);
            return;
        case WM_LBUTTONDOWN:
            splashCounter_ = kSplashEndNow;
            return;
        default:
            return;
        }
    });
}

void CTarvelView::ShowMousePosition(int32_t lParam) {
    if (!mapWindow_ || !mapWindow_->isVisible() || !g_ZvApplication) return;
    const auto bits = static_cast<uint32_t>(lParam);
    const auto x = static_cast<LONG>(bits & 0xFFFFu);
    const auto y = static_cast<LONG>(bits >> 16);
    double mapX = 0, mapY = 0;
    com::ThrowIfFailed(TransformationOf(ActiveViewOf(g_ZvApplication).Get())->ToMapPoint(x, y, &mapX, &mapY),
                       IID_IDisplayTransformation);
    SetPane(1, PositionText(mapX, mapY));
}

void CTarvelView::OnKeyDown(int32_t keyCode) {
    if (keyCode == kEscape) {
        if (MachineIdle() && Simulating()) g_DataApp->RequestSimulationStop();
        if (!MachineIdle() && g_WorkControl) g_WorkControl->Stop();
    }
    splashCounter_ = kSplashEndNow;
    if (keyCode == kF11 && MachineIdle() && !Simulating() && g_WorkControl) g_WorkControl->Start();
}

void CTarvelView::OnToolFailed(HRESULT, IErrorInfo* info) {
    com::Bstr description;
    if (info) info->GetDescription(description.Out());
    const std::string text = description.Utf8();
    if (text.empty()) return;
    MessageBox(this, QString::fromStdString(text), QString::fromStdString(ProgramText(kWarningCaption)),
               MB_OK | MB_ICONWARNING);
    Guarded([] { MakeSelectToolCurrent(g_ZvApplication); });
}

bool CTarvelView::OnCommand(int number) {
    if (number == kPrintCommand) {
        Guarded([this] { Print(); });
        return true;
    }
    if (number == kPrintSetupCommand) {
        Guarded([this] { PrintSetup(); });
        return true;
    }
    if (number == kPrintPreviewCommand) {
        Guarded([this] { PrintPreview(); });
        return true;
    }
    if (number < kFirstRoutedCommand || number > kLastRoutedCommand) return false;
    DrawingMayHaveChanged();
    importedWindow_.reset();
    Guarded([this, number] {
        const VisibleWindow before = VisibleWindowOf(g_ZvApplication);
        OnCommandRange(g_ZvApplication, number);
        if (number == kZoomToTableCommand) WidenForRulers(g_ZvApplication);
        // An import that brought a drawing in fitted the view to it.
        const VisibleWindow after = VisibleWindowOf(g_ZvApplication);
        if (number == kImportCommand && after != before) importedWindow_ = after;
    });
    if (attribBinding_) attribBinding_->SelectionMayHaveChanged();
    return true;
}

void CTarvelView::OnUpdateCommand(int number, QAction& action) {
    if (number < kFirstRoutedCommand || number > kLastRoutedCommand) return;
    CommandState state;
    try {
        state = OnUpdateCommandRange(g_ZvApplication, number);
    } catch (...) {
        // The state is asked for several times a second; a command that cannot answer keeps the
        // state its item has, instead of a message box at every update.
        return;
    }
    // A number whose command class is not in this build does nothing: its item says so.
    ShowAvailability(action, state.registered);
    if (!state.registered) return;
    action.setEnabled(state.enabled);
    if (state.tool) action.setCheckable(true);
    action.setChecked(state.checked);
}

QPrinter& CTarvelView::Printer() {
    if (!printer_) printer_ = std::make_unique<QPrinter>();
    return *printer_;
}

void CTarvelView::Print() {
    QPrinter& printer = Printer();
    QPrintDialog dialog(&printer, this);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
    if (ui::RunModal(dialog) != QDialog::Accepted) return;
    PrintOn(printer);
}

// The framework's printer setup: the paper and its orientation of the printer that printing and
// its preview use from then on.
void CTarvelView::PrintSetup() {
    QPageSetupDialog dialog(&Printer(), this);
    ui::RunModal(dialog);
}

// The framework's preview draws the page as printing would, on the chosen printer's paper.
void CTarvelView::PrintPreview() {
    QPrintPreviewDialog dialog(&Printer(), this);
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this,
            [this](QPrinter* printer) { Guarded([this, printer] { PrintOn(*printer, PageForm::Strokes); }); });
    ui::RunModal(dialog);
}

// The page shows the whole table fitted to the paper, as the screen shows it fitted to the view;
// the view's own frame, scale and origin are put back afterwards, so that the next drag on screen
// lands where it is aimed (the page's frame and the screen's bounds together showed the table at
// another scale and place, on paper as after it).
bool CTarvelView::PrintOn(QPrinter& printer, PageForm form) {
    if (!g_ZvApplication) return false;
    printer.setDocName(kPrintDocumentName);
    printer.setFromTo(1, 1);
    QPainter painter;
    if (!painter.begin(&printer)) return false;
    // The table is drawn into a picture of the page first: the drawing layer draws on pictures
    // only. A modest resolution keeps that picture small; it is then stretched over the page in
    // the printer's own units, whatever resolution the printer or its preview paints at.
    const QSize pageSize = printer.pageLayout().paintRectPixels(kPrintResolution).size();
    if (pageSize.isEmpty()) return painter.end();
    const auto view = ActiveViewOf(g_ZvApplication);
    com::ThrowIfFailed(SelectionOf(view.Get())->Clear(), IID_ISelection);
    const auto background = BackgroundOf(view.Get());
    const auto transformation = TransformationOf(view.Get());
    const ViewPlace onScreen = ViewPlace::Of(transformation.Get());
    QImage page(pageSize, QImage::Format_RGB32);
    page.fill(Qt::white);
    SetPrintingLook(background.Get(), true);
    try {
        com::ThrowIfFailed(transformation->SetFrame(0, pageSize.width(), 0, pageSize.height()),
                           IID_IDisplayTransformation);
        FitTableToFrame(view.Get(), background.Get());
        gdi::DeviceContext dc(page);
        com::ThrowIfFailed(view->Draw(ux::ToHandle(&dc)), IID_IUxView);
    } catch (...) {
        SetPrintingLook(background.Get(), false);
        onScreen.PutBack(transformation.Get());
        throw;
    }
    SetPrintingLook(background.Get(), false);
    onScreen.PutBack(transformation.Get());
    if (form == PageForm::Strokes)
        DrawPageStrokes(painter, page, painter.window());
    else
        painter.drawImage(painter.window(), page);
    return painter.end();
}

// A view that changes size while its window keeps its own is given room or has it taken by a bar
// of the frame (the attribute bar that comes with a selection and goes with it, the panel's bar,
// a toolbar): the drawing then stays where it was on screen, at its scale, so that the next click
// lands where the operator aimed. Fitted to the new size, as a resized window is, the table shrank
// under the pointer when the first selection brought the attribute bar in. A drawing just imported
// is the exception: the bar its selection brings would hide part of it, so it is fitted again into
// the room the bar leaves, until the operator first acts on the view.
void CTarvelView::resizeEvent(QResizeEvent* event) {
    const QSize windowSize = window()->size();
    const bool frameLayoutOnly = windowSize == windowSize_;
    windowSize_ = windowSize;
    Guarded([&] {
        if (!g_ZvApplication || event->size().isEmpty()) return;
        if (frameLayoutOnly && importedWindow_) {
            FitToWindow(event->size(), *importedWindow_);
            return;
        }
        if (frameLayoutOnly) {
            KeepDrawingInPlace(event->size());
            return;
        }
        // A window resized while it shows the whole table shows the whole table again.
        const auto whole = WholeTableWindow();
        if (!whole || VisibleWindowOf(g_ZvApplication) != *whole) return;
        com::ThrowIfFailed(TransformationOf(ActiveViewOf(g_ZvApplication).Get())
                               ->SetFrame(0, event->size().width(), 0, event->size().height()),
                           IID_IDisplayTransformation);
        ShowWholeTable(g_ZvApplication);
    });
    if (mapWindow_) mapWindow_->setGeometry(0, 0, event->size().width(), event->size().height());
    QWidget::resizeEvent(event);
}

void CTarvelView::FitToWindow(QSize size, const VisibleWindow& window) {
    const auto transformation = TransformationOf(ActiveViewOf(g_ZvApplication).Get());
    com::ThrowIfFailed(transformation->SetFrame(0, size.width(), 0, size.height()), IID_IDisplayTransformation);
    com::ThrowIfFailed(transformation->SetVisibleBounds(window[0], window[1], window[2], window[3]),
                       IID_IDisplayTransformation);
}

void CTarvelView::KeepDrawingInPlace(QSize size) {
    const auto transformation = TransformationOf(ActiveViewOf(g_ZvApplication).Get());
    LONG left = 0, right = 0, top = 0, bottom = 0;
    com::ThrowIfFailed(transformation->GetFrame(&left, &right, &top, &bottom), IID_IDisplayTransformation);
    if (right <= left || bottom <= top) return;
    // The table points at the window's corners as it was last drawn; the top left one stays.
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    com::ThrowIfFailed(transformation->ToMapPoint(left, top, &x0, &y0), IID_IDisplayTransformation);
    com::ThrowIfFailed(transformation->ToMapPoint(right, bottom, &x1, &y1), IID_IDisplayTransformation);
    const double acrossPerPixel = (x1 - x0) / (right - left);
    const double downPerPixel = (y0 - y1) / (bottom - top);
    com::ThrowIfFailed(transformation->SetFrame(0, size.width(), 0, size.height()), IID_IDisplayTransformation);
    com::ThrowIfFailed(
        transformation->SetVisibleBounds(x0, x0 + acrossPerPixel * size.width(), y0 - downPerPixel * size.height(), y0),
        IID_IDisplayTransformation);
}

}  // namespace orvane
