#pragma once
// The program's form view: it hosts the core's Map control (control 334), binds the program to
// the drawing at its first update, drives the periodic work every 100 ms (machine poll, laser
// mark, status panes, the splash window's end and the one-time machine start), hears the control's
// events (mouse position, the keys that stop or start a job, changed geometry, failed tools) and
// routes the drawing commands 7000 to 8000. It keeps the frame's attribute bar bound to the
// selection (AttribBarBinding.h).
//
// Failures of the core or of a command inside a slot are reported once through the message box
// (caption 174), and the selection command becomes current again; a plain refusal is not
// reported.
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "core/interfaces/ApplicationInterfaces.h"
#include "core/interfaces/MapControlInterfaces.h"
#include "platform/com/ComPtr.h"

class QAction;
class QPrinter;

namespace shell {}

namespace orvane {

using namespace ::shell;

class AttribBarBinding;
class MapEventSink;
struct LaserPositionState;

class CTarvelView : public QWidget {
public:
    static constexpr int kTemplate = 8047;
    static constexpr int kMapControl = 334;
    static constexpr int kTimerId = 5;
    static constexpr int kTimerMilliseconds = 100;
    static constexpr int kPrintCommand = 57607;
    static constexpr int kPrintSetupCommand = 57606;
    static constexpr int kPrintPreviewCommand = 57609;

    // Reads the view's settings, creates the Map control in the view and starts timer 5.
    explicit CTarvelView(QWidget* parent = nullptr);
    ~CTarvelView() override;

    // The first update: binds g_ZvApplication once, registers the commands, installs the SHX
    // outline service, sizes the table and starts an empty work.
    void OnInitialUpdate();
    // One tick of timer 5.
    void OnTimer();

    // The routed commands and their states, and printing (57607), its setup (57606) and its
    // preview (57609); the frame's view handlers.
    bool OnCommand(int number);
    void OnUpdateCommand(int number, QAction& action);
    // How the page's picture is laid on the printer: as it is (paper, a file), or as strokes that
    // no scale thins out (a preview, which shows the page at any zoom).
    enum class PageForm { Picture, Strokes };
    // Prints the table on the printer (one page); false when nothing was printed.
    bool PrintOn(QPrinter& printer, PageForm form = PageForm::Picture);

    // The control's events; each may change the states of the drawing's commands.
    void OnMapChanged();
    void OnElementEvent(const std::vector<LONG>& ids, MapChangeType type);
    void OnTranslateMsg(int32_t message, int32_t lowWParam, int32_t highWParam, int32_t lParam);
    void OnToolFailed(HRESULT failure, IErrorInfo* info);

    QWidget* MapWindow() const { return mapWindow_; }
    IMap* MapControl() const { return map_.Get(); }
    // The binding of the attribute editor to the frame's bar; null without either.
    AttribBarBinding* AttribBinding() const { return attribBinding_.get(); }
    int32_t SplashCounter() const { return splashCounter_; }
    int32_t MachineStarted() const { return machineStarted_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void CreateMapControl();
    void ConnectEvents();
    void DisconnectEvents();
    void BindApplication();
    void InstallShxService();
    void BindAttribBar();
    void SizeTable();
    // The visible part of the table for a view of the new size at the scale and top left corner
    // it has on screen now.
    void KeepDrawingInPlace(QSize size);
    // The window's bounds fitted into a view of the new size.
    void FitToWindow(QSize size, const std::array<double, 4>& window);
    void UpdateLaserPosition();
    // Pane 3: the spindle, the length and the hole count.
    void ShowSpindleLengthAndHoles(const LaserPositionState& p);
    void UpdateWorkTimePane();
    void ReserveStatusPanes();
    void ShowMousePosition(int32_t lParam);
    void OnKeyDown(int32_t keyCode);
    void Print();
    void PrintSetup();
    void PrintPreview();
    // The printer the setup chose, which printing and its preview use; made at first use.
    QPrinter& Printer();
    void ReportAndRestoreSelectTool();
    template <class Body>
    void Guarded(Body&& body) noexcept;

    com::ComPtr<IMap> map_;
    QPointer<QWidget> mapWindow_;
    com::ComPtr<MapEventSink> sink_;
    std::unique_ptr<AttribBarBinding> attribBinding_;
    std::unique_ptr<QPrinter> printer_;
    DWORD eventCookie_ = 0;
    DWORD toolEventCookie_ = 0;
    QTimer timer_;
    int32_t splashCounter_ = 0;
    int32_t splashDelay_ = 15;
    int32_t machineStarted_ = 0;
    int32_t backRed_ = 210;
    int32_t backGreen_ = 255;
    int32_t backBlue_ = 255;
    // The frame's size at the view's last resize.
    QSize windowSize_;
    // The window a drawing just imported was fitted to: the attribute bar that comes with the
    // imported selection narrows the view after that fit, and the drawing is fitted again into
    // the room the bar leaves, until the operator next clicks, types or gives a command.
    std::optional<std::array<double, 4>> importedWindow_;
    // Where the head's mark was last put: a tick that finds it there draws nothing (each move
    // draws the mark away and back, two writes to the window system ten times a second).
    std::optional<std::pair<double, double>> markAt_;
    // The hole count pane 3 shows.
    int32_t shownHoles_ = 0;
};

}  // namespace orvane
