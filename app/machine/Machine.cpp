#include "app/machine/Machine.h"

#include <algorithm>
#include <utility>

#include "app/machine/LaserMachineApp.h"
#include "app/machine/base/MachineMessages.h"
#include "app/machine/base/MachineWindows.h"
#include "app/machine/base/PollPause.h"
#include "platform/win/Clock.h"
#include "shell/settings/MessagePump.h"

namespace machine {

namespace {
// Between two questions to a card that is stopping; the card needs no faster polling.
constexpr std::uint32_t kStopPollMilliseconds = 10;
}  // namespace

Machine::Machine() : pump_(shell::PumpWaitingMessages) {
    hardware.SetMotionWait([this] { return WaitMotionDone(); });
}

Machine::~Machine() = default;

int Machine::Create() {
    coordSystems.Create(this);
    hardware.Create();
    application = std::make_unique<LaserMachineApp>();
    application->Init(this);
    handMove.Create(this);
    operatePanel.Create(this);
    state = MACHINE_IDLE;
    return 1;
}

void Machine::ShowMachineOptions(QWidget* parent) {
    MachineWindowMaker* maker = GetMachineWindowMaker();
    if (maker && state == orvane::kMachineIdle) maker->ShowMachineOptions(*this, parent);
}

void Machine::ShowMoveTo(QWidget* parent) {
    if (MachineWindowMaker* maker = GetMachineWindowMaker()) maker->ShowMoveTo(*this, parent);
}

QWidget* Machine::CreateDebugWindow(QWidget* parent) {
    MachineWindowMaker* maker = GetMachineWindowMaker();
    return maker ? maker->CreateDebugWindow(parent) : nullptr;
}

void Machine::OnTimer() {
    hardware.InitAll();
    coordSystems.StartAll();
    operatePanel.Enable();
}

void Machine::OnTimer2() {
    handMove.Poll();
    operatePanel.Poll();
}

int Machine::Save() {
    operatePanel.Disable();
    // Whatever a hand switch left on, the laser is off when the program ends.
    SwitchOutput(hardware, kLaserOutputId, 0, 0);
    coordSystems.CloseAll();
    hardware.CloseAll();
    return 1;
}

int Machine::Destroy() {
    operatePanel.DeleteAll();
    coordSystems.DeleteAll();
    hardware.DeleteAll();
    if (application) application->Exit();
    application.reset();
    return 1;
}

void Machine::SetWorkName(std::string_view workName) {
    if (application) application->SetWorkName(workName);
}

// Outside a job the machine moves (a datum, a hand move) without working.
double Machine::ElapsedWorkSeconds() const {
    if (!application) return 0;
    return application->workTimer.GetElapsed(application->workUnderWay ? state : MACHINE_IDLE);
}

std::string Machine::StatusText() const { return application ? application->GetStatusText() : std::string(); }

std::string Machine::WidestStatusText() const { return application ? application->WidestStatusText() : std::string(); }
bool Machine::JobLiesOffTable() { return application && application->JobLiesOffTable(); }

void Machine::ResetWorkTime() {
    if (application) application->workTimer.Reset(state, application->workName, application->name);
}

std::int32_t Machine::SetState(std::int32_t value) {
    state = value;
    return state;
}

void Machine::SetMessagePump(std::function<int()> pump) { pump_ = std::move(pump); }

int Machine::WaitMotionDone() {
    switch (WaitForController()) {
    case WaitEnd::kDone:
        return 1;
    case WaitEnd::kCardError:
        ShowMachineMessage(kCardErrorText);
        state = MACHINE_IDLE;
        break;
    case WaitEnd::kStopped:
        break;
    case WaitEnd::kLimitStop:
        // The board ran nothing after the move the switch cut short: the work goes no further,
        // and the head stands where no table position says it is until the next datum.
        state = MACHINE_IDLE;
        StopMotion();
        for (std::int32_t n = 0; n < coordSystems.Count(); ++n) coordSystems.At(n)->LoseDatum();
        ShowMachineMessage(kLimitStopText);
        return 0;
    }
    return StopMotion();
}

int Machine::StopMotion() {
    StopController();
    DeactivateAfterStop();
    return 0;
}

Machine::WaitEnd Machine::WaitForController() {
    PollPause pause;
    for (;;) {
        const int done = hardware.IsDone();
        if (done < 0) return WaitEnd::kCardError;
        if (done > 0) return hardware.StoppedByLimit() != 0 ? WaitEnd::kLimitStop : WaitEnd::kDone;
        if (state == MACHINE_PAUSED) HoldWhilePaused();
        if (state == MACHINE_IDLE) return WaitEnd::kStopped;
        PumpMessages();
        pause.Wait();
    }
}

void Machine::HoldWhilePaused() {
    hardware.Pause();
    PollPause pause;
    while (state == MACHINE_PAUSED) {
        pump_();
        pause.Wait();
    }
    // A stop while paused goes straight to the stop: resuming first would move the axes again.
    if (state == MACHINE_RUNNING) hardware.Resume();
}

void Machine::StopController() {
    SwitchOutput(hardware, kLaserOutputId, 0, 0);
    hardware.Stop();
    // No pumping here: a handler run now could start a move on a card that is still stopping.
    const std::uint32_t start = win::GetTickCount();
    for (;;) {
        const int done = hardware.IsDone();
        if (done != 0) return;  // done, or an error: either way the card will not finish more
        if (win::GetTickCount() - start >= kStopWaitMilliseconds) {
            ShowMachineMessage(kStopTimeoutText);
            return;
        }
        win::Sleep(kStopPollMilliseconds);
    }
}

void Machine::DeactivateAfterStop() {
    if (auto* current = coordSystems.GetCurrent()) current->Deactivate();
    if (coordSystems.Count() > 1) {
        coordSystems.At(0)->Deactivate();
        coordSystems.At(1)->Deactivate();
    }
}

// The main system's table in the first range; the idle machine's answers until a two-axis system
// gives its own ranges.
orvane::CoordinateRange Machine::MainCoordinateRange() const {
    orvane::CoordinateRange range;
    auto* main = coordSystems.GetMainCoordSystem();
    if (!main) return range;
    double first[2] = {0.0, 0.0};
    double second[2] = {0.0, 0.0};
    main->GetTableRange(first, second, 0);
    range.xStart = first[0];
    range.xEnd = first[1];
    range.xOverlap = main->GetOverlapLength();
    range.yStart = second[0];
    range.yEnd = second[1];
    return range;
}

bool Machine::FirstCoordinateSystemHomed() const {
    auto* first = coordSystems.At(0);
    return first && first->IsHomed() == 1;
}

orvane::LaserPositionState Machine::LaserPosition() const {
    orvane::LaserPositionState position;
    auto* main = coordSystems.GetMainCoordSystem();
    if (!main) return position;
    position.homed = main->IsHomed() == 1;
    AxisPoint point{};
    // A job or a frame walk sends its moves ahead, so while the machine moves the kept position is
    // already where the last of them ends: the card's own count says where the head is now. A
    // pause holds the head wherever it stood in the list, so the count says it then too.
    const bool underWay = state == MACHINE_RUNNING || state == MACHINE_PAUSED;
    if (underWay && main->IsHomed() == 1)
        main->ReadPosition(point);
    else
        main->GetPosition(point);
    position.x = point[0];
    position.y = point[1];
    position.z = point[2];
    // A job or a walk placed where the head stood runs shifted by the work offset, and a pen's
    // list with its pen offset: the view takes both off again, so that the mark stands over the
    // drawing's objects being cut rather than at the bare machine position.
    if (application) {
        position.offsetX = application->workOffsetX;
        position.offsetY = application->workOffsetY;
        position.baseY = application->blockStart;
        position.correctionX = application->penOffsetX;
        position.correctionY = application->penOffsetY;
        position.holeCount = application->holeCount;
    }
    const auto& outputs = hardware.Outputs();
    // An output whose card number is -1 is wired to nothing; its device reads 0, which is "on".
    position.spindleWired = std::any_of(outputs.begin(), outputs.end(), [](const DeviceEntry& output) {
        return output.objectId == orvane::kSpindleDevice && output.localNumber >= 0;
    });
    position.coordinateSystemCount = coordSystems.Count();
    if (auto* second = coordSystems.At(1)) {
        AxisPoint secondPoint{};
        second->GetPosition(secondPoint);
        position.secondX = secondPoint[0];
    }
    return position;
}

long Machine::QueryDevice(long objectId) { return hardware.QueryDevice(static_cast<std::int16_t>(objectId)); }

orvane::ControlPanel* Machine::CreateControlPanel(QWidget* parent) {
    MachineWindowMaker* maker = GetMachineWindowMaker();
    orvane::ControlPanel* panel = maker ? maker->CreateControlPanel(parent) : nullptr;
    return panel ? panel : new orvane::ControlPanel(parent);
}

}  // namespace machine
