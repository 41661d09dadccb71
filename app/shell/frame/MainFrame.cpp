#include "app/shell/frame/MainFrame.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>

#include "app/shell/frame/AboutDlg.h"
#include "app/shell/frame/CommandLook.h"
#include "app/shell/frame/CompanyInfo.h"
#include "app/shell/frame/FrameToolbars.h"
#include "app/shell/mapdata/MapDataExchange.h"
#include "app/shell/program/AppProfile.h"
#include "app/shell/program/ProgramHelp.h"
#include "app/shell/program/ProgramResources.h"
#include "app/shell/program/ProgramSettings.h"
#include "app/shell/program/SettingsWrites.h"
#include "app/shell/program/SlotGuard.h"
#include "app/shell/services/DataSide.h"
#include "app/shell/services/Kmx50LsDriver.h"
#include "app/shell/services/MachineSide.h"
#include "app/shell/services/ProjectServices.h"
#include "core/interfaces/ApplicationInterfaces.h"
#include "core/interfaces/MapInterfaces.h"
#include "core/interfaces/ViewInterfaces.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/Runtime.h"
#include "platform/ui/ModalRunner.h"
#include "platform/win/Registry.h"
#include "platform/win/TextCodec.h"
#include "shell/localisation/ControlNumbers.h"
#include "shell/localisation/MenuBuilder.h"
#include "shell/localisation/TemplateDialog.h"
#include "shell/widgets/CFlatToolBar.h"
#include "shell/widgets/CSplashWnd.h"
#include "shell/widgets/CTabDockingBar.h"

namespace shell {}

namespace orvane {

using namespace ::shell;

namespace {

CMainFrame* g_currentFrame = nullptr;

constexpr int kToolTipLength = 80;
// The numbered panes' widths until their texts are known; the room each keeps beside its text.
constexpr int kStatusPaneWidths[] = {100, 300, 200, 130};
constexpr int kStatusPaneMargin = 2;
constexpr int kStatusPaneGap = 2;
constexpr int kDefaultBarWidth = 260;
constexpr int kDefaultBarHeight = 600;
constexpr char16_t kAttribBarProgId[] = u"Marrowby.UxAttribEditManager";
constexpr const char* kBarSection = "PROPERTYCONTROLBAR";
constexpr const char* kBarSizeEntry = "BARSIZE";
constexpr int kSimulateSpeedDialog = 137;
constexpr int kSpeedSlider = 1000;
constexpr int kSpeedOk = 1059;
constexpr int kUpdateIntervalMilliseconds = 200;
// "Data exceeds working table!", as Start says it, in its "Laser output" box.
constexpr int kDataExceedsTableText = 123;
constexpr int kOutputCaption = 100;
constexpr int kLayerButtonText = 61544;
constexpr const char* kWindowSection = "Settings";
constexpr const char* kGeometryEntry = "MainWindowGeometry";

// Framework command numbers.
constexpr int ID_APP_ABOUT = 57664;
constexpr int ID_APP_EXIT = 57665;
constexpr int ID_VIEW_STATUS_BAR = 59393;

// A button's tool-tip: the command's name and its shortcut, at most 80 characters.
QString ButtonToolTip(int number) { return CommandToolTip(number).left(kToolTipLength); }

// The layers bar's buttons put the selection on the layers 10, 20, ... 200 in order.
int16_t LayerCodeOfButton(int index) { return static_cast<int16_t>(10 * (index + 1)); }

int ReadSettingNumber(const char* key) { return std::atoi(ReadProfileString("ApplicationSetting", key, "0").c_str()); }

// The bar width that shows the whole page and no more: its controls with the margin left of them
// repeated on the right, the page's tab frame when the bar shows tabs, and the bar's sizing edge.
int WidthShowing(const QWidget& page, bool tabsShown) {
    constexpr int kTabFrame = 12;
    const QRect controls = page.childrenRect();
    return controls.right() + 1 + std::max(controls.left(), 0) + (tabsShown ? kTabFrame : 0) + CDockingBar::kEdgeWidth;
}

// The panel's scroll area. It brings a control the operator tabs to into view, but not one that the
// focus falls on because the program disabled or hid the control that had it: Datum, disabled
// while the head runs home, handed the focus on to Pause and the panel leapt down to it.
class PanelScroller : public QScrollArea {
public:
    using QScrollArea::QScrollArea;

    // The whole panel where the bar has the room, with the pinned controls right below it: the
    // scroll area's own hint stops at 24 lines of text, which scrolled the panel on any screen.
    QSize sizeHint() const override { return widget() ? widget()->sizeHint() : QScrollArea::sizeHint(); }

protected:
    bool focusNextPrevChild(bool next) override {
        const QWidget* focus = window()->focusWidget();
        if (focus && (!focus->isEnabled() || !focus->isVisible())) return QWidget::focusNextPrevChild(next);
        return QScrollArea::focusNextPrevChild(next);
    }
};

// The stored size of the tab bar: right - left and bottom - top of a 16-byte rectangle, when
// both are positive.
std::optional<QSize> StoredBarSize() {
    const auto bytes = GetProfileBinary(kBarSection, kBarSizeEntry);
    if (!bytes || bytes->size() != 16) return std::nullopt;
    int32_t rect[4];
    std::memcpy(rect, bytes->data(), sizeof rect);
    const int64_t width = int64_t{rect[2]} - rect[0];
    const int64_t height = int64_t{rect[3]} - rect[1];
    if (width <= 0 || height <= 0 || width > INT32_MAX || height > INT32_MAX) return std::nullopt;
    return QSize(static_cast<int>(width), static_cast<int>(height));
}

void StoreBarRect(const QRect& rect) {
    const int32_t values[4] = {rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()};
    std::vector<uint8_t> bytes(sizeof values);
    std::memcpy(bytes.data(), values, sizeof values);
    WriteProfileBinary(kBarSection, kBarSizeEntry, bytes);
}

// Whether the drawing has changes that no save has written; false without a drawing.
bool WorkModified() {
    if (!g_ZvApplication) return false;
    com::ComPtr<IUxMap> map;
    MapChangeType type = ChangeType_No;
    if (FAILED(g_ZvApplication->GetMap(map.Put())) || !map || FAILED(map->get_MapChangeType(&type))) return false;
    return type != ChangeType_No;
}

com::ComPtr<IUxView> ActiveView() {
    com::ComPtr<IUxView> view;
    if (g_ZvApplication) com::ThrowIfFailed(g_ZvApplication->GetActiveView(view.Put()), IID_IZvApplication);
    return view;
}

}  // namespace

CMainFrame::CMainFrame()
    : standAloneOutput_(ReadSettingNumber("OutPutWorkFile")),
      face_(static_cast<int16_t>(ReadSettingNumber("MainFaceType"))) {
    g_currentFrame = this;
}

CMainFrame::~CMainFrame() {
    OnDestroy();
    if (g_WorkControl == this) g_WorkControl = nullptr;
    if (g_currentFrame == this) g_currentFrame = nullptr;
}

CMainFrame* CMainFrame::Current() { return g_currentFrame; }

int CMainFrame::LoadFrame(int resource) {
    BuildMenu(resource);
    LoadAccelerators(resource);
    // Every change of the drawing or the selection comes from the operator's input, a command or
    // an event of the drawing: the input is seen here, the rest is told by DrawingMayHaveChanged.
    qApp->installEventFilter(this);
    auto* updater = new QTimer(this);
    connect(updater, &QTimer::timeout, this, [this] { GuardSlot(this, [this] { OnUpdateTick(); }); });
    updater->start(kUpdateIntervalMilliseconds);
    return OnCreate();
}

void CMainFrame::BuildMenu(int resource) {
    const MenuTemplate* menu = OrvaneResources().FindMenu(resource, win::SystemLanguageId());
    if (!menu) return;
    shell::BuildMenu(menuBar(), *menu);
    for (QMenu* popup : menuBar()->findChildren<QMenu*>())
        connect(popup, &QMenu::aboutToShow, this, [this] { GuardSlot(this, [this] { UpdateCommandUI(); }); });
    for (QAction* action : menuBar()->findChildren<QAction*>())
        if (const auto number = ControlNumber(action)) ConnectCommand(action, *number);
    SetMenuPrompts();
}

void CMainFrame::LoadAccelerators(int resource) {
    const AcceleratorTable* table = OrvaneResources().FindAccelerators(resource);
    if (!table) return;
    for (const Accelerator& accelerator : table->entries) {
        auto* action = new QAction(this);
        action->setShortcut(QKeySequence(QString::fromStdString(accelerator.keys)));
        action->setShortcutContext(Qt::WindowShortcut);
        SetControlNumber(action, accelerator.command);
        addAction(action);
        ConnectCommand(action, accelerator.command);
    }
}

void CMainFrame::ConnectCommand(QAction* action, int number) {
    connect(action, &QAction::triggered, this, [this, number] { OnCommand(number); });
}

int CMainFrame::OnCreate() {
    setCentralWidget(new QWidget(this));
    if (face_ != 0 && face_ != 1) return 0;
    if (standAloneOutput_ != 0) {
        if (OpenKmx50Link(standAloneOutput_)) {
            linkOpen_ = 1;
        } else {
            MessageBox(this, QString::fromStdString(ProgramText(61512)), QString(), MB_OK);
        }
    }
    CSplashWnd::ShowSplashScreen(this);
    if (!CreateToolbars()) return -1;
    CreateStatusBar();
    DockToolbars();
    if (g_ResourceManager) g_ResourceManager->LocalizeMenu(menuBar(), 248);
    CreateTabDockingBar();
    CreateAttribBar();
    g_WorkControl = this;
    return 0;
}

bool CMainFrame::CreateToolbars() {
    for (const ToolbarDefinition& definition : FrameToolbars()) {
        QToolBar* bar = definition.barNumber == kLayersBar ? new CFlatToolBar(this) : new QToolBar(this);
        if (definition.barNumber == kLayersBar) layersBar_ = static_cast<CFlatToolBar*>(bar);
        SetControlNumber(bar, definition.barNumber);
        bar->setObjectName(QString::fromLatin1(definition.title));
        bar->setWindowTitle(QString::fromLatin1(definition.title));
        bar->setIconSize(definition.buttonSize);
        bar->setAllowedAreas(Qt::AllToolBarAreas);
        for (const int number : definition.buttons) {
            if (number == 0) {
                bar->addSeparator();
                continue;
            }
            QAction* action = bar->addAction(QString());
            SetControlNumber(action, number);
            if (bar == layersBar_) {
                ShowLayerButton(*action, LayerCodeOfButton(static_cast<int>(layersBar_->Colors().size())));
            } else {
                action->setText(CommandName(number));
                action->setIcon(CommandIcon(number));
                SetCommandTexts(*action, ButtonToolTip(number), CommandPrompt(number));
            }
            ConnectCommand(action, number);
        }
        toolbars_.push_back(bar);
    }
    return true;
}

void CMainFrame::ShowLayerButton(QAction& action, int16_t code) {
    const uint32_t colour = LayerColorByCode(code);
    layersBar_->Colors().push_back(colour);
    action.setIcon(ColorSwatchIcon(colour, layersBar_->iconSize().height()));
    const CommandTexts texts = SplitCommandText(QString::fromStdString(ProgramText(kLayerButtonText)).arg(code));
    SetCommandTexts(action, texts.name, texts.prompt);
}

void CMainFrame::SetMenuPrompts() {
    for (QAction* action : menuBar()->findChildren<QAction*>())
        if (const auto number = ControlNumber(action)) action->setStatusTip(CommandPrompt(*number));
}

// Each numbered pane in a sunken frame with room beside its text, so that two panes' texts
// never read as one.
void CMainFrame::CreateStatusBar() {
    QStatusBar* bar = statusBar();
    SetControlNumber(bar, kStatusBar);
    panes_[0] = new QLabel(bar);
    // A long prompt is cut rather than widening the frame past its screen.
    panes_[0]->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    bar->addWidget(panes_[0], 1);
    statusPanes_ = new QWidget(bar);
    for (int pane = 1; pane < kStatusPaneCount; ++pane) {
        panes_[pane] = new QLabel(statusPanes_);
        panes_[pane]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panes_[pane]->setMargin(kStatusPaneMargin);
        panes_[pane]->setFixedWidth(kStatusPaneWidths[pane - 1]);
        SetControlNumber(panes_[pane], pane + 1);
    }
    bar->addPermanentWidget(statusPanes_, 0);
    LayOutStatusPanes();
    SetPaneText(3, QString::fromStdString(ReadCompanyInfo().companyName));
}

void CMainFrame::DockToolbars() {
    const Qt::ToolBarArea areas[] = {Qt::TopToolBarArea, Qt::TopToolBarArea, Qt::LeftToolBarArea, Qt::BottomToolBarArea,
                                     Qt::BottomToolBarArea};
    for (size_t i = 0; i < toolbars_.size(); ++i) addToolBar(areas[i], toolbars_[i]);
}

void CMainFrame::CreateTabDockingBar() {
    const std::optional<QSize> stored = StoredBarSize();
    QSize size = stored.value_or(QSize(kDefaultBarWidth, kDefaultBarHeight));
    tabBar_ = new CTabDockingBar(this);
    panel_ = g_Machine ? g_Machine->CreateControlPanel(this) : nullptr;
    // The panel's controls stand where its template puts them: the bar is as wide as they need,
    // which in this font is wider than the bar's default width (a narrower bar cut off the
    // panel's right column: Calculate, Laser, Stop), and a wider one left blank space that the
    // drawing lacked, also when it was stored so. The panel is the bar's only page, shown without
    // tabs.
    panelWidth_ = panel_ && !panel_->childrenRect().isEmpty() ? WidthShowing(*panel_, false) : 0;
    if (panelWidth_ > 0) size.setWidth(panelWidth_);
    tabBar_->Create(this, size.width(), size.height(), kTabDockingBar);
    tabBar_->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    addDockWidget(Qt::RightDockWidgetArea, tabBar_);
    if (!panel_) return;
    SetControlNumber(panel_, ControlPanel::kWindowNumber);
    panel_->SetCommandRoutes(viewCommand_, viewUpdate_);
    // A screen lower than the panel (800 x 600) scrolls it: without that Start, Pause and Stop
    // lay below the screen's edge. Across, the panel always shows whole.
    panelScroller_ = new PanelScroller;
    panelScroller_->setFrameShape(QFrame::NoFrame);
    panelScroller_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    panelScroller_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    panelScroller_->setWidgetResizable(true);
    // The scroll bar stands on the panel's inner side: one that comes as the panel starts to
    // scroll (the attribute bar below it on a 1024 x 768 screen) widens the bar toward the drawing
    // and leaves the panel where it was, not pushed aside by the scroll bar's width.
    panelScroller_->setLayoutDirection(Qt::RightToLeft);
    panel_->setLayoutDirection(layoutDirection());
    panelScroller_->setWidget(panel_);
    tabBar_->AddPage(PageWithPinnedControls(*panelScroller_, panel_->PinnedControls()), "");
    connect(panelScroller_->verticalScrollBar(), &QScrollBar::rangeChanged, this,
            [this] { QTimer::singleShot(0, this, [this] { FitTabBarToPanel(); }); });
    FitTabBarToPanel();
}

// What the panel keeps in sight while it scrolls stands right below the scrolled part, at the
// frame's edge with the panel; the scrolled part gives up height first.
QWidget* CMainFrame::PageWithPinnedControls(QScrollArea& scroller, QWidget* pinned) {
    if (!pinned) return &scroller;
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(&scroller);
    column->addWidget(pinned, 0, Qt::AlignRight);
    column->addStretch(1);
    pinned->setLayoutDirection(layoutDirection());
    return page;
}

// The bar is exactly as wide as the panel's controls, and the scroll bar while the panel scrolls:
// the dock area shares the frame's width with the drawing and the attribute bar, and without a
// floor a window of common desktop width squeezed the panel to a sliver; a wider bar is blank
// space the drawing lacks, which the bar took over from the attribute bar whenever that went and
// then kept, also in its stored size.
void CMainFrame::FitTabBarToPanel() {
    if (!tabBar_ || !panelScroller_ || panelWidth_ <= 0) return;
    const QScrollBar* scroll = panelScroller_->verticalScrollBar();
    const int width = panelWidth_ + (scroll->maximum() > 0 ? scroll->sizeHint().width() : 0);
    if (tabBar_->minimumWidth() == width && tabBar_->maximumWidth() == width) return;
    tabBar_->setMinimumWidth(width);
    tabBar_->setMaximumWidth(width);
    resizeDocks({tabBar_}, {width}, Qt::Horizontal);
}

void CMainFrame::CreateAttribBar() {
    CLSID classId{};
    com::ComPtr<IUxAttribEditManager> manager;
    if (FAILED(CLSIDFromProgID(reinterpret_cast<LPCOLESTR>(kAttribBarProgId), &classId)) ||
        FAILED(CoCreateInstance(classId, nullptr, CLSCTX_INPROC_SERVER, IUxAttribEditManager::iid, manager.PutVoid())))
        return;
    LONG made = 0;
    manager->Create(reinterpret_cast<OLE_HANDLE>(static_cast<QWidget*>(this)), kDefaultBarWidth, kDefaultBarHeight,
                    kAttribBar, 0, &made);
    if (!made) return;
    attribBar_ = std::move(manager);
    for (auto* bar : findChildren<QDockWidget*>())
        if (ControlNumber(bar) == kAttribBar) attribDock_ = bar;
    if (!tabBar_ || !attribDock_) return;
    attribBesideWidth_ = kDefaultBarWidth;
    // The frame laid out a bar that came at its least size, now and then before the bar or the
    // frame had asked for another: a sliver of 41 pixels beside the tab bar, or its title only
    // below it. It is never less than a docking bar's least size either way.
    attribDock_->setMinimumSize(CDockingBar::kMinimumSize, CDockingBar::kMinimumSize);
    connect(attribDock_, &QDockWidget::visibilityChanged, this, [this](bool visible) {
        if (visible) QTimer::singleShot(0, this, [this] { GuardSlot(this, [this] { ShareColumn(); }); });
    });
    // Between the drawing and the tab bar: the panel stays at the frame's edge while the
    // attribute bar comes with a selection and goes with it.
    splitDockWidget(attribDock_, tabBar_, Qt::Horizontal);
}

// The attribute bar beside the tab bar takes its width from the drawing: at 800 x 600 the drawing
// kept a fifth of the frame's width while something was selected, at 1024 x 768 not two fifths.
// Where the drawing would keep less than half, the bar stands below the tab bar, where it takes
// height from the panel, which scrolls, and none from the drawing.
void CMainFrame::PlaceAttribBar() {
    if (!attribDock_ || !tabBar_ || !centralWidget()) return;
    const int separator = style()->pixelMetric(QStyle::PM_DockWidgetSeparatorExtent, nullptr, this);
    // The drawing's width without the attribute bar beside it.
    int drawing = centralWidget()->width();
    if (!attribBelow_ && attribDock_->isVisible()) {
        attribBesideWidth_ = attribDock_->width();
        drawing += attribBesideWidth_ + separator;
    }
    const bool below = 2 * (drawing - attribBesideWidth_ - separator) < width();
    if (below == attribBelow_) return;
    attribBelow_ = below;
    if (below) {
        splitDockWidget(tabBar_, attribDock_, Qt::Vertical);
        QTimer::singleShot(0, this, [this] { GuardSlot(this, [this] { ShareColumn(); }); });
        return;
    }
    splitDockWidget(attribDock_, tabBar_, Qt::Horizontal);
    // Below the tab bar it took the tab bar's width as its own.
    if (auto* bar = dynamic_cast<CDockingBar*>(attribDock_.data())) bar->SetVertDockedWidth(attribBesideWidth_);
    if (attribDock_->isVisible()) resizeDocks({attribDock_}, {attribBesideWidth_}, Qt::Horizontal);
}

// The frame gives a bar that comes below another no more than its least height: the attribute
// bar showed its title only. It takes the lower half of the column, and the panel scrolls in the
// upper half. Beside the tab bar it takes its width back when the frame left it less.
void CMainFrame::ShareColumn() {
    if (!attribDock_ || !tabBar_ || !attribDock_->isVisible()) return;
    if (!attribBelow_) {
        if (attribDock_->width() < attribBesideWidth_) resizeDocks({attribDock_}, {attribBesideWidth_}, Qt::Horizontal);
        return;
    }
    const int column = tabBar_->height() + attribDock_->height();
    resizeDocks({tabBar_, attribDock_}, {column - column / 2, column / 2}, Qt::Vertical);
}

void CMainFrame::resizeEvent(QResizeEvent* event) {
    LayOutStatusPanes();
    QMainWindow::resizeEvent(event);
    // Once the frame has laid out its bars and the drawing at the new width.
    if (event->size().width() != event->oldSize().width())
        QTimer::singleShot(0, this, [this] { GuardSlot(this, [this] { PlaceAttribBar(); }); });
}

QToolBar* CMainFrame::Toolbar(int barNumber) const {
    for (QToolBar* bar : toolbars_)
        if (ControlNumber(bar) == barNumber) return bar;
    return nullptr;
}

QString CMainFrame::PaneText(int pane) const {
    return pane >= 0 && pane < kStatusPaneCount && panes_[pane] ? panes_[pane]->text() : QString();
}

void CMainFrame::SetPaneText(int pane, const QString& text) {
    if (pane < 0 || pane >= kStatusPaneCount || !panes_[pane]) return;
    QLabel* label = panes_[pane];
    label->setText(text);
    // Never narrower than its text: a fixed width let a narrow window cut the work counts
    // ("finished:0 ti").
    if (pane > 0 && label->sizeHint().width() > label->width()) {
        label->setFixedWidth(label->sizeHint().width());
        LayOutStatusPanes();
    }
}

// The numbered panes in one row where the window gives them room (the prompts' pane takes what
// they leave), else in as many rows as they need, each row's panes in their order: on a small
// screen (800 x 600) the four panes of a job are wider than the window, and in one row they ran
// into each other. The rows change with the window's width only, never with the texts.
void CMainFrame::LayOutStatusPanes() {
    if (!statusPanes_) return;
    constexpr int kGripRoom = 24;
    const int room = std::max(width() - kGripRoom, 1);
    std::vector<std::vector<QLabel*>> rows(1);
    int used = 0;
    for (int pane = 1; pane < kStatusPaneCount; ++pane) {
        const int needed = panes_[pane]->width() + (rows.back().empty() ? 0 : kStatusPaneGap);
        if (!rows.back().empty() && used + needed > room) {
            rows.emplace_back();
            used = 0;
        }
        used += rows.back().empty() ? panes_[pane]->width() : needed;
        rows.back().push_back(panes_[pane]);
    }
    // Each row right-aligned in the holder, as wide as its widest row.
    const int rowHeight = panes_[1]->sizeHint().height();
    int widest = 0;
    for (const auto& row : rows) {
        int across = 0;
        for (QLabel* pane : row) across += pane->width() + (across ? kStatusPaneGap : 0);
        widest = std::max(widest, across);
    }
    for (std::size_t n = 0; n < rows.size(); ++n) {
        int x = widest;
        for (auto pane = rows[n].rbegin(); pane != rows[n].rend(); ++pane) {
            x -= (*pane)->width();
            (*pane)->setGeometry(x, static_cast<int>(n) * (rowHeight + kStatusPaneGap), (*pane)->width(), rowHeight);
            x -= kStatusPaneGap;
        }
    }
    statusPanes_->setFixedSize(widest, static_cast<int>(rows.size()) * (rowHeight + kStatusPaneGap) - kStatusPaneGap);
}

void CMainFrame::ReservePane(int pane, const QStringList& widest) {
    if (pane <= 0 || pane >= kStatusPaneCount || !panes_[pane]) return;
    QLabel* label = panes_[pane];
    // Each text measured as the pane shows it, frame and margins with it, as SetPaneText does.
    const QString shown = label->text();
    int width = label->sizeHint().width();
    for (const QString& text : widest) {
        label->setText(text);
        width = std::max(width, label->sizeHint().width());
    }
    label->setText(shown);
    label->setFixedWidth(width);
    LayOutStatusPanes();
}

QAction* CMainFrame::FindCommandAction(int number) const {
    if (QAction* action = FindMenuCommand(menuBar(), number)) return action;
    for (QToolBar* bar : toolbars_)
        for (QAction* action : bar->actions())
            if (ControlNumber(action) == number) return action;
    return nullptr;
}

void CMainFrame::SetViewHandlers(ViewCommandHandler onCommand, ViewUpdateHandler onUpdate) {
    viewCommand_ = std::move(onCommand);
    viewUpdate_ = std::move(onUpdate);
    if (panel_) panel_->SetCommandRoutes(viewCommand_, viewUpdate_);
}

void CMainFrame::SetCloseHandlers(std::function<void()> onClosing, std::function<void()> onCloseRefused) {
    onClosing_ = std::move(onClosing);
    onCloseRefused_ = std::move(onCloseRefused);
}

void CMainFrame::UpdateFromMachine() {
    if (panel_) panel_->UpdateFromMachine();
}
void CMainFrame::ApplyRunSettings() {
    if (panel_) panel_->ApplyRunSettings();
}
void CMainFrame::Start() {
    if (panel_) panel_->Start();
}
void CMainFrame::Pause() {
    if (panel_) panel_->Pause();
}
void CMainFrame::Stop() {
    if (panel_) panel_->Stop();
}

bool CMainFrame::IsIdle() const { return g_Machine && g_Machine->State() == kMachineIdle; }

bool CMainFrame::IsSimulating() const { return g_DataApp && g_DataApp->SimulationRunning() == 1; }

bool CMainFrame::IsCommandEnabled(int number) const {
    switch (number) {
    case 6010:
        return IsIdle();
    case 6070:
    case 6090:
    case 6110:
    case 6120:
        return IsIdle() && !IsSimulating();
    case 6122:
        return IsIdle() && g_Machine->FirstCoordinateSystemHomed();
    default:
        return true;
    }
}

QWidget* CMainFrame::ToggledBar(int number) const {
    switch (number) {
    case 6341:
        return Toolbar(kStandardBar);
    case 6342:
        return Toolbar(kTechnicsBar);
    case 6343:
        return Toolbar(kEditBar);
    case 6344:
        return Toolbar(kLayersBar);
    case 32785:
        return Toolbar(kAlignBar);
    case 32771:
        return tabBar_;
    case ID_VIEW_STATUS_BAR:
        return statusBar();
    default:
        return nullptr;
    }
}

void CMainFrame::ShowAtStoredGeometry() {
    const auto stored = GetProfileBinary(kWindowSection, kGeometryEntry);
    const bool restored =
        stored && restoreGeometry(QByteArray(reinterpret_cast<const char*>(stored->data()), qsizetype(stored->size())));
    if (restored) {
        show();
        return;
    }
    // The panel beside the drawing is as high as a laptop's screen allows: a first window smaller
    // than the screen hid Start, Pause and Stop. The window system fits the maximised frame,
    // its own borders included, to the screen's available area; one that does not maximise
    // keeps the area itself.
    setGeometry(screen()->availableGeometry());
    showMaximized();
}

// The bar's size and the window's place reach the registry store in one replacement; one the
// disk refuses is told, as a settings file's is.
void CMainFrame::StoreLayout() {
    win::TakeRegistryWriteFailure();
    win::RegistryTransaction layout;
    if (tabBar_) StoreBarRect(tabBar_->geometry());
    StoreGeometry();
    layout.Commit();
    if (const std::string why = win::TakeRegistryWriteFailure(); !why.empty()) NoteSettingsWriteFailure(why);
}

void CMainFrame::StoreGeometry() {
    const QByteArray geometry = saveGeometry();
    WriteProfileBinary(kWindowSection, kGeometryEntry, std::vector<uint8_t>(geometry.begin(), geometry.end()));
}

void CMainFrame::UpdateCommandUI() {
    drawingMayHaveChanged_ = false;
    UpdateStates(true);
}

void CMainFrame::DrawingMayHaveChanged() { drawingMayHaveChanged_ = true; }

// The frame's own commands follow the machine, which runs on without the operator; the drawing's
// follow the drawing and the selection, and are worked out again only after they may have changed:
// deciding some of them walks the whole drawing or the whole selection.
void CMainFrame::OnUpdateTick() { UpdateStates(std::exchange(drawingMayHaveChanged_, false)); }

void CMainFrame::UpdateStates(bool drawing) {
    // Setting the mark sets the title again on the window system's window, even when it stays.
    if (drawing) {
        if (const bool modified = WorkModified(); modified != isWindowModified()) setWindowModified(modified);
    }
    for (QAction* action : findChildren<QAction*>()) {
        const auto number = ControlNumber(action);
        if (!number || action->isSeparator()) continue;
        if (*number >= 6000 && *number <= 6200) {
            action->setEnabled(IsCommandEnabled(*number));
        } else if (QWidget* bar = ToggledBar(*number)) {
            action->setCheckable(true);
            action->setChecked(bar->isVisible());
        } else if (drawing && !(RoutesThroughPanel(*number) && panel_->OnUpdateCommandRange(*number, *action)) &&
                   viewUpdate_) {
            viewUpdate_(*number, *action);
        }
    }
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Drop:
    case QEvent::TouchEnd:
        drawingMayHaveChanged_ = true;
        break;
    default:
        break;
    }
    return QMainWindow::eventFilter(watched, event);
}

void CMainFrame::ToggleBar(QWidget* bar) {
    if (bar) bar->setVisible(!bar->isVisible());
}

void CMainFrame::OnCommand(int number) {
    drawingMayHaveChanged_ = true;
    GuardSlot(this, [&] {
        switch (number) {
        case 6010:
            if (!IsIdle()) return;
            g_Machine->ShowMachineOptions(this);
            CheckTableSize();
            return;
        case 6030:
            OnNew();
            return;
        case 6040:
            SaveProject(kSaveProject);
            RestoreSelectTool(6040);
            return;
        case 6050:
            SaveProject(kSaveProjectAs);
            RestoreSelectTool(6050);
            return;
        case 6060:
            OpenProject();
            RestoreSelectTool(6060);
            CheckTableSize();
            return;
        case 6070:
            OnSimulate();
            return;
        case 6080:
            ShowHelp(this);
            return;
        case 6090:
            OnEstimateWorkTime();
            return;
        case 6110:
            OnSetSimulateSpeed();
            return;
        case 6120:
            OnCalculate();
            return;
        case 6122:
            // Moving the head of a machine that is busy or has not found its home is not safe.
            if (IsCommandEnabled(6122)) g_Machine->ShowMoveTo(this);
            return;
        case 6130:
            if (IsIdle()) g_Machine->ResetWorkTime();
            return;
        case ID_APP_ABOUT:
            ShowAboutDialog(this);
            return;
        case ID_APP_EXIT:
            close();
            return;
        default:
            break;
        }
        if (QWidget* bar = ToggledBar(number)) {
            ToggleBar(bar);
            return;
        }
        RunViewCommand(number);
    });
}

// The drawing commands pass through the control panel on their way to the view.
bool CMainFrame::RunViewCommand(int number) {
    if (RoutesThroughPanel(number) && panel_->OnCommandRange(number)) return true;
    return viewCommand_ && viewCommand_(number);
}

bool CMainFrame::RoutesThroughPanel(int number) const { return panel_ && ControlPanel::IsRoutedNumber(number); }

void CMainFrame::OnNew() {
    if (ReadSettingNumber("ShowDebugWndMsg") == 1 && !debugWindow_ && g_Machine) {
        debugWindow_ = g_Machine->CreateDebugWindow(this);
        if (debugWindow_) {
            debugWindow_->show();
            if (auto* dialog = dynamic_cast<TemplateDialog*>(debugWindow_.data())) dialog->CenterWindow();
        }
    }
    if (SaveProject(kSaveBeforeReplace) == 0) return;
    NewProject();
    UpdateFromMachine();
    RestoreSelectTool(6030);
}

void CMainFrame::OnSimulate() {
    if (!IsIdle() || IsSimulating() || !g_DataApp) return;
    RestoreSelectTool(6070);
    SaveProject(kSaveForOutput);
    com::ComPtr<IDisplay> display;
    if (const auto view = ActiveView()) com::ThrowIfFailed(view->get_Display(display.Put()), IID_IUxView);
    g_DataApp->RunSimulation(display.Get());
}

void CMainFrame::OnEstimateWorkTime() {
    if (!IsIdle() || IsSimulating() || !g_DataApp) return;
    RestoreSelectTool(6090);
    SaveProject(kSaveForOutput);
    g_DataApp->EstimateWorkTime();
}

void CMainFrame::OnSetSimulateSpeed() {
    if (!IsIdle() || IsSimulating() || !g_DataApp) return;
    RestoreSelectTool(6110);
    TemplateDialog dialog(OrvaneResources(), kSimulateSpeedDialog, this);
    if (!dialog.Create()) return;
    if (g_ResourceManager) {
        g_ResourceManager->LocalizeDialog(&dialog, kSimulateSpeedDialog);
        g_ResourceManager->LocalizeControl(&dialog, kSimulateSpeedDialog, kSpeedOk);
    }
    auto* slider = qobject_cast<QSlider*>(dialog.GetDlgItem(kSpeedSlider));
    if (!slider) return;
    slider->setRange(0, 100);
    slider->setValue(100 - g_DataApp->GetStepDelay());
    if (auto* ok = qobject_cast<QPushButton*>(dialog.GetDlgItem(kSpeedOk)))
        connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    // Closed other than by OK, the dialog leaves the speed as it was, wherever the slider stands.
    if (ui::RunModal(dialog) != IDOK) return;
    g_DataApp->SetStepDelay(100 - slider->value());
}

void CMainFrame::OnCalculate() {
    if (!IsIdle() || IsSimulating() || !g_DataApp) return;
    g_DataApp->MarkModified();
    if (SaveProject(kSaveForOutput) == 0) return;
    // Start would refuse the job: the operator hears it now, while the drawing can still be moved.
    if (g_Machine && g_Machine->JobLiesOffTable())
        MessageBox(this, QString::fromStdString(ProgramText(kDataExceedsTableText)),
                   QString::fromStdString(ProgramText(kOutputCaption)), MB_OK | MB_ICONWARNING);
}

void CMainFrame::CheckTableSize() {
    if (!g_Machine) return;
    const auto view = ActiveView();
    if (!view) return;
    const CoordinateRange range = g_Machine->MainCoordinateRange();
    const auto width = static_cast<LONG>(range.xEnd - range.xStart + range.xOverlap);
    const auto height = static_cast<LONG>(range.yEnd - range.yStart);
    com::ComPtr<IBackGround> background;
    com::ThrowIfFailed(view->GetBackGround(background.Put()), IID_IUxView);
    if (!background) return;
    LONG oldWidth = 0;
    LONG oldHeight = 0;
    com::ThrowIfFailed(background->get_BackWidth(&oldWidth), IID_IBackGround);
    com::ThrowIfFailed(background->get_BackHeight(&oldHeight), IID_IBackGround);
    if (oldWidth == width && oldHeight == height) return;
    com::ThrowIfFailed(background->put_BackWidth(width), IID_IBackGround);
    com::ThrowIfFailed(background->put_BackHeight(height), IID_IBackGround);
    if (isVisible()) com::ThrowIfFailed(view->Refresh(), IID_IUxView);
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    if (onClosing_) onClosing_();
    bool mayClose = false;
    GuardSlot(this, [&] { mayClose = OnClose(); });
    if (mayClose) {
        event->accept();
    } else {
        event->ignore();
        if (onCloseRefused_) onCloseRefused_();
    }
}

bool CMainFrame::OnClose() {
    if (g_DataApp && g_DataApp->SimulationRunning()) g_DataApp->RequestSimulationStop();
    if (g_Machine && g_Machine->State() != kMachineIdle) {
        MessageBox(this, QString::fromStdString(ProgramText(61454)), QString::fromStdString(ProgramText(174)),
                   MB_OK | MB_ICONWARNING);
        return false;
    }
    if (SaveProject(kSaveBeforeReplace) == 0) return false;
    delete debugWindow_.data();
    StoreLayout();
    if (linkOpen_ == 1) {
        CloseKmx50Link(standAloneOutput_);
        linkOpen_ = 0;
    }
    return true;
}

void CMainFrame::OnDestroy() {
    if (destroyed_) return;
    destroyed_ = true;
    attribBar_ = nullptr;
    if (!tabBar_) return;
    tabBar_->RemoveAllPages();
    delete tabBar_;
    tabBar_ = nullptr;
    panel_ = nullptr;
}

}  // namespace orvane
