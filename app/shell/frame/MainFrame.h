#pragma once
// The program's one frame window: toolbars, status bar, the right-hand docking tab bar holding
// the layer and control panel, the splash, the localised menu, the stand-alone controller link,
// the frame commands 6000 to 6200 and the bars' show and hide commands. Closing is refused while
// the machine runs and asks to save the work.
//
// Commands of other numbers (the drawing commands 7000 to 8000, printing) go to the view's
// handlers once the view has set them; the drawing commands and their states pass through the
// control panel on the way, which hands them on to the same handlers.
#include <QMainWindow>
#include <QPointer>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "app/shell/frame/WorkControl.h"
#include "app/shell/services/MachineSide.h"
#include "core/interfaces/LibraryContracts.h"
#include "platform/com/ComPtr.h"

class QAction;
class QDockWidget;
class QLabel;
class QScrollArea;
class QToolBar;

namespace shell {
class CFlatToolBar;
class CTabDockingBar;
}  // namespace shell

namespace orvane {

using namespace ::shell;

class CMainFrame : public QMainWindow, public IWorkControl {
public:
    static constexpr int kStatusPaneCount = 5;

    CMainFrame();
    ~CMainFrame() override;

    // The framework's frame creation with the menu and key table of the resource, then
    // OnCreate: 0, or -1 when a bar could not be made.
    int LoadFrame(int resource);

    // The frame made last and not yet destroyed, or null.
    static CMainFrame* Current();

    // IWorkControl: forwarded to the control panel when there is one.
    void UpdateFromMachine() override;
    void ApplyRunSettings() override;
    void Start() override;
    void Pause() override;
    void Stop() override;

    // Runs a command as the menu, a toolbar button or a key would.
    void OnCommand(int number);
    // Brings enabled and checked states of every numbered action, and the title's mark of unsaved
    // changes, up to date.
    void UpdateCommandUI();
    // The frame's periodic update leaves the states of the drawing's commands and the title's mark
    // as they are until the drawing or the selection may have changed: the operator's input, a
    // command, or this call (an event of the drawing).
    void DrawingMayHaveChanged();
    // Shows the frame where it was when the program last closed, else maximised on the screen's
    // available area.
    void ShowAtStoredGeometry();
    // Whether the frame's update rules enable the command; the frame's own numbers only.
    bool IsCommandEnabled(int number) const;

    // The view's handlers of the commands the frame does not handle, and of their states.
    using ViewCommandHandler = std::function<bool(int number)>;
    using ViewUpdateHandler = std::function<void(int number, QAction& action)>;
    void SetViewHandlers(ViewCommandHandler onCommand, ViewUpdateHandler onUpdate);
    // Told when the frame begins to close (before the project's save and the frame's layout are
    // written) and, should the close be refused (a running machine, a cancelled save), when it
    // was: the application holds the quit's settings writes from the first to its end.
    void SetCloseHandlers(std::function<void()> onClosing, std::function<void()> onCloseRefused);

    // The table-size check after Open and Machine Options.
    void CheckTableSize();

    int Face() const { return face_; }
    int StandAloneOutput() const { return standAloneOutput_; }
    // The stand-alone job: 0 stopped, 1 running, 2 paused; only the control panel sets it.
    int32_t* StandAloneJobState() { return &standAloneJobState_; }
    bool LinkOpen() const { return linkOpen_ != 0; }
    QToolBar* Toolbar(int barNumber) const;
    CFlatToolBar* LayersToolbar() const { return layersBar_; }
    CTabDockingBar* TabDockingBar() const { return tabBar_; }
    // The object-extension library's attribute bar; null when the library could not make it.
    IUxAttribEditManager* AttribEditManager() const { return attribBar_.Get(); }
    ControlPanel* Panel() const { return panel_; }
    QString PaneText(int pane) const;
    // A numbered pane keeps one width, wide enough for the widest text it is to show (the texts
    // given here; a wider one that comes widens it), so that the panes neither cut their texts
    // nor move as the machine's state changes them. Pane 0, the prompts, takes what is left.
    void SetPaneText(int pane, const QString& text);
    void ReservePane(int pane, const QStringList& widest);
    void LayOutStatusPanes();
    QAction* FindCommandAction(int number) const;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int OnCreate();
    bool CreateToolbars();
    // A layers-bar button: its colour in the bar's swatches and its own icon, name and prompt.
    void ShowLayerButton(QAction& action, int16_t code);
    // The status-bar prompt of every numbered menu item.
    void SetMenuPrompts();
    void CreateStatusBar();
    void DockToolbars();
    void CreateTabDockingBar();
    void FitTabBarToPanel();
    // The tab bar's page: the scrolled panel, with the panel's pinned controls below it.
    QWidget* PageWithPinnedControls(QScrollArea& scroller, QWidget* pinned);
    // The attribute bar, made by its ProgID, docked on the right beside the tab bar or below it.
    void CreateAttribBar();
    // Beside the tab bar when the drawing keeps half the frame's width with it there, else below.
    void PlaceAttribBar();
    // The attribute bar's room once it shows: the lower half of the column below the tab bar, its
    // own width beside it.
    void ShareColumn();
    void BuildMenu(int resource);
    void LoadAccelerators(int resource);
    void ConnectCommand(QAction* action, int number);
    void OnUpdateTick();
    // The states of the frame's own commands and the bars; with `drawing`, also the drawing's
    // commands and the title's mark.
    void UpdateStates(bool drawing);

    // Close: true when the frame may go.
    bool OnClose();
    void StoreLayout();
    void StoreGeometry();
    void OnDestroy();

    bool IsIdle() const;
    bool IsSimulating() const;
    void OnNew();
    void OnSimulate();
    void OnEstimateWorkTime();
    void OnSetSimulateSpeed();
    void OnCalculate();
    void ToggleBar(QWidget* bar);
    QWidget* ToggledBar(int number) const;
    bool RunViewCommand(int number);
    // The drawing commands pass through the control panel when there is one.
    bool RoutesThroughPanel(int number) const;

    int32_t standAloneOutput_ = 0;
    int32_t standAloneJobState_ = 0;
    int32_t linkOpen_ = 0;
    int16_t face_ = 0;
    std::vector<QToolBar*> toolbars_;
    CFlatToolBar* layersBar_ = nullptr;
    std::array<QLabel*, kStatusPaneCount> panes_{};
    // The numbered panes' holder, which places them in its rows.
    QWidget* statusPanes_ = nullptr;
    CTabDockingBar* tabBar_ = nullptr;
    com::ComPtr<IUxAttribEditManager> attribBar_;
    QPointer<ControlPanel> panel_;
    // The page of the tab bar that holds the panel, and the width of the panel's controls with
    // the bar's edge (0 without a panel that has controls).
    QPointer<QScrollArea> panelScroller_;
    int panelWidth_ = 0;
    // The attribute bar's dock, whether it stands below the tab bar (else beside it), and its
    // width beside the tab bar, kept while it stands below.
    QPointer<QDockWidget> attribDock_;
    bool attribBelow_ = false;
    int attribBesideWidth_ = 0;
    QPointer<QWidget> debugWindow_;
    ViewCommandHandler viewCommand_;
    ViewUpdateHandler viewUpdate_;
    std::function<void()> onClosing_;
    std::function<void()> onCloseRefused_;
    bool destroyed_ = false;
    bool drawingMayHaveChanged_ = true;
};

}  // namespace orvane
