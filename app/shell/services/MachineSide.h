#pragma once
// What the shell asks of machine control: the machine object with its state, timers and
// coordinate systems, the machine-side application, the hardware list, the layer and control
// panel, and the machine dialogs the frame opens. Machine control (app/machine) plugs in behind
// this class through the factory; tests of the shell alone run on IdleMachine.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include <QWidget>

class QAction;

namespace shell {}

namespace orvane {

using namespace ::shell;

// Machine states.
constexpr int kMachineIdle = 1;
constexpr int kMachineStanding = 2;
constexpr int kMachineMoving = 3;

// The layer and control panel (window 8001): the five job operations the frame forwards, and the
// drawing commands 7000 to 8000, which the frame routes through the panel.
class ControlPanel : public QWidget {
public:
    static constexpr int kWindowNumber = 8001;
    static constexpr int kFirstRoutedNumber = 7000;
    static constexpr int kLastRoutedNumber = 8000;
    using QWidget::QWidget;

    virtual void UpdateFromMachine() {}
    virtual void ApplyRunSettings() {}
    virtual void Start() {}
    virtual void Pause() {}
    virtual void Stop() {}

    // The drawing commands reach the command manager through the handlers the frame hands over,
    // the view's, so that a command and its item's enabled and checked state are the same
    // whichever way the command came. Numbers outside the range are not the panel's: false.
    using CommandRoute = std::function<bool(int number)>;
    using CommandStateRoute = std::function<void(int number, QAction& action)>;
    void SetCommandRoutes(CommandRoute onCommand, CommandStateRoute onUpdate);
    static bool IsRoutedNumber(int number) { return number >= kFirstRoutedNumber && number <= kLastRoutedNumber; }
    virtual bool OnCommandRange(int number);
    virtual bool OnUpdateCommandRange(int number, QAction& action);

    // The controls that stay in sight while the panel scrolls, in a strip of their own that the
    // frame keeps below the scrolled panel; none when every control scrolls with the panel.
    virtual QWidget* PinnedControls() const { return nullptr; }

private:
    CommandRoute onCommand_;
    CommandStateRoute onUpdate_;
};

// The ranges of the main coordinate system, in table units.
struct CoordinateRange {
    double xStart = 0;
    double xEnd = 0;
    double xOverlap = 0;
    double yStart = 0;
    double yEnd = 0;
};

// The hardware list's object identifier of the spindle.
inline constexpr long kSpindleDevice = 3;

// What the view's laser mark and position panes read of the machine-side application and of the
// coordinate systems at one tick.
struct LaserPositionState {
    bool homed = false;
    // The machine-side application's logical-origin offsets and its three correction terms.
    double offsetX = 0;
    double offsetY = 0;
    double baseY = 0;
    double correctionX = 0;
    double correctionY = 0;
    // The main coordinate system's current position.
    double x = 0;
    double y = 0;
    double z = 0;
    int coordinateSystemCount = 1;
    // The first value of the second coordinate system's current position.
    double secondX = 0;
    double length = 0;
    // The shots of hole layers the machine has finished in the current job.
    int32_t holeCount = 0;
    // Whether the machine has a spindle (the device kSpindleDevice) wired at all.
    bool spindleWired = true;
};

class MachineSide {
public:
    virtual ~MachineSide() = default;

    // The machine object.
    virtual int Create() = 0;
    virtual int Save() = 0;
    virtual int Destroy() = 0;
    // Once, on the first view tick after the splash window has closed.
    virtual void OnTimer() = 0;
    // Every view tick.
    virtual void OnTimer2() = 0;
    virtual int State() const = 0;
    virtual CoordinateRange MainCoordinateRange() const = 0;
    virtual bool FirstCoordinateSystemHomed() const = 0;
    virtual LaserPositionState LaserPosition() const { return {}; }

    // The hardware list: the device value of an object identifier (kSpindleDevice: 0 on).
    virtual long QueryDevice(long objectId) = 0;

    // The machine-side application.
    virtual void SetWorkName(std::string_view workName) = 0;
    virtual double ElapsedWorkSeconds() const = 0;
    virtual std::string StatusText() const = 0;
    // The widest status text a job may show (its largest counts), for the pane to hold it whole.
    virtual std::string WidestStatusText() const { return StatusText(); }
    virtual void ResetWorkTime() = 0;
    // Whether the job that Calculate has just written lies (partly) off the table, as Start finds
    // it; false for a machine that places its jobs where its head stands.
    virtual bool JobLiesOffTable() { return false; }

    // The layer and control panel, a child of the frame; the frame's docking bar owns it.
    virtual ControlPanel* CreateControlPanel(QWidget* parent) = 0;
    // The "Machine Options" (141) and "MoveTo" (288) dialogs, modal.
    virtual void ShowMachineOptions(QWidget* parent) = 0;
    virtual void ShowMoveTo(QWidget* parent) = 0;
    // The controller debug window (185), modeless and started; null when there is none.
    virtual QWidget* CreateDebugWindow(QWidget* parent) = 0;
};

// A machine that stays idle: its timers do nothing, its panel is empty, it has no dialogs.
class IdleMachine : public MachineSide {
public:
    int Create() override { return 1; }
    int Save() override { return 1; }
    int Destroy() override { return 1; }
    void OnTimer() override {}
    void OnTimer2() override {}
    int State() const override { return kMachineIdle; }
    CoordinateRange MainCoordinateRange() const override;
    bool FirstCoordinateSystemHomed() const override { return false; }
    long QueryDevice(long) override { return 1; }
    void SetWorkName(std::string_view) override {}
    double ElapsedWorkSeconds() const override { return 0; }
    std::string StatusText() const override { return {}; }
    void ResetWorkTime() override {}
    ControlPanel* CreateControlPanel(QWidget* parent) override { return new ControlPanel(parent); }
    void ShowMachineOptions(QWidget*) override {}
    void ShowMoveTo(QWidget*) override {}
    QWidget* CreateDebugWindow(QWidget*) override { return nullptr; }
};

using MachineSideFactory = std::unique_ptr<MachineSide> (*)();
void SetMachineSideFactory(MachineSideFactory factory);
std::unique_ptr<MachineSide> MakeMachineSide();

}  // namespace orvane

// Created by the start-up before the frame and deleted by the shut-down after it; null outside.
extern orvane::MachineSide* g_Machine;
