#pragma once
// The machine: the one object that stands for the laser machine. It owns the coordinate systems
// and the hardware list, holds the state word that everything tests before it moves, and offers
// the one wait for the controller, WaitMotionDone, during which the window stays alive and Pause
// and Stop take effect.
//
// The state word is only a store: the waiting loops turn its changes into pause, resume and stop
// on the controller. A stop seen by a wait is obeyed at once; the operation that waited then ends
// without moving anything further.
//
// The application calls of MachineSide (work name, work time, status) go to the machine-side
// application, which Create makes.
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

#include "app/machine/HandMoveConfig.h"
#include "app/machine/LaserApplicationBase.h"
#include "app/machine/OperatePanel.h"
#include "app/machine/cards/HardwareList.h"
#include "app/machine/coords/CoordSystemManager.h"
#include "app/shell/services/MachineSide.h"

namespace machine {

inline constexpr std::int32_t MACHINE_IDLE = orvane::kMachineIdle;
inline constexpr std::int32_t MACHINE_PAUSED = orvane::kMachineStanding;
inline constexpr std::int32_t MACHINE_RUNNING = orvane::kMachineMoving;

// The output that carries the laser: switched off at every stop.
inline constexpr std::int16_t kLaserOutputId = 0;
// How long a stop waits for the card to report done, in clock milliseconds.
inline constexpr std::uint32_t kStopWaitMilliseconds = 5000;

class Machine : public orvane::MachineSide {
public:
    Machine();
    ~Machine() override;

    int Create() override;
    // Closes the coordinate systems and the cards; writes nothing to the settings file.
    int Save() override;
    int Destroy() override;
    // The one-time start: opens the cards (a failing one does not stop the rest), then starts the
    // coordinate systems.
    void OnTimer() override;
    void OnTimer2() override;
    int State() const override { return state; }
    orvane::CoordinateRange MainCoordinateRange() const override;
    bool FirstCoordinateSystemHomed() const override;
    orvane::LaserPositionState LaserPosition() const override;
    long QueryDevice(long objectId) override;

    void SetWorkName(std::string_view workName) override;
    double ElapsedWorkSeconds() const override;
    std::string StatusText() const override;
    std::string WidestStatusText() const override;
    void ResetWorkTime() override;
    bool JobLiesOffTable() override;
    orvane::ControlPanel* CreateControlPanel(QWidget* parent) override;
    // Only while idle.
    void ShowMachineOptions(QWidget* parent) override;
    void ShowMoveTo(QWidget* parent) override;
    // From the installed window maker; null without one.
    QWidget* CreateDebugWindow(QWidget* parent) override;

    std::int32_t SetState(std::int32_t value);
    std::int32_t GetState() const { return state; }
    std::int16_t InWork() const { return inWork; }
    void SetInWork(std::int16_t value) { inWork = value; }

    // 1 when the controller has executed everything sent, 0 when the machine was stopped while
    // waiting or the card reported an error (then with one message). A limit switch that stopped
    // the board ends the wait as a stop does, with one message, every coordinate system not
    // homed any more.
    int WaitMotionDone();
    // What a wait does when it sees a stop: the laser off, a decelerating stop, the positions read
    // back. For a stop that came while the card was not waited for. Returns 0.
    int StopMotion();

    CoordSystemManager& CoordSystems() { return coordSystems; }
    const CoordSystemManager& CoordSystems() const { return coordSystems; }
    HardwareList& Hardware() { return hardware; }
    const HardwareList& Hardware() const { return hardware; }
    HandMoveConfig& HandMove() { return handMove; }
    OperatePanel& Panel() { return operatePanel; }
    LaserApplicationBase* Application() const { return application.get(); }

    // What the waits call to keep the window alive; the message pump unless a test sets another.
    void SetMessagePump(std::function<int()> pump);
    // What follows the card's work while a job waits for it, at each look before the window
    // messages (the shots of a hole list played so far); empty for nothing.
    void SetWaitWatch(std::function<void()> watch) { waitWatch_ = std::move(watch); }
    int PumpMessages() {
        if (waitWatch_) waitWatch_();
        return pump_();
    }
    // Holds the controller in pause while the state stays paused; resumes it when work goes on.
    void HoldWhilePaused();

private:
    enum class WaitEnd { kDone, kStopped, kCardError, kLimitStop };
    WaitEnd WaitForController();
    // Laser off, a decelerating stop, then a bounded wait for the card without pumping.
    void StopController();
    void DeactivateAfterStop();

    CoordSystemManager coordSystems;
    HandMoveConfig handMove;
    HardwareList hardware;
    OperatePanel operatePanel;
    std::unique_ptr<LaserApplicationBase> application;
    std::int32_t state = MACHINE_IDLE;
    std::int16_t inWork = 0;
    std::function<int()> pump_;
    std::function<void()> waitWatch_;
};

}  // namespace machine
