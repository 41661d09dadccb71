#include "app/machine/OperatePanel.h"

#include <algorithm>
#include <functional>

#include "app/machine/LaserMachineApp.h"
#include "app/machine/Machine.h"
#include "app/machine/base/MachineSettings.h"
#include "app/machine/cards/LaserOutputs.h"
#include "app/machine/coords/CoordSystem.h"
#include "app/shell/frame/WorkControl.h"
#include "app/shell/program/SlotGuard.h"
#include "app/shell/services/DataSide.h"
#include "app/shell/services/ProjectServices.h"
#include "shell/settings/NumberText.h"

namespace machine {

namespace {
// A repeated stop of an idle machine is dropped within this many seconds.
constexpr std::int32_t kStopGuardSeconds = 3;

struct CommandNames {
    const char* name;
    const char* group;
};
constexpr const char* kLaserCutting = "激光切割";
constexpr const char* kEngraving = "机械雕刻";

LaserMachineApp* MachineApp(Machine& machine) { return dynamic_cast<LaserMachineApp*>(machine.Application()); }

// The operator's run settings from the control panel, then the work saved with its output data;
// false when the save was cancelled or failed.
bool SaveForOutput() {
    if (g_WorkControl) g_WorkControl->ApplyRunSettings();
    return orvane::SaveProject(orvane::kSaveForOutput) != 0;
}

// A command whose names come from its row; it may act whenever, or only while no job runs. The
// base of the tool-setting commands, which do nothing.
class NamedCommand : public MachineCommand {
public:
    NamedCommand(CommandNames names, bool idleOnly) : names_(names), idleOnly_(idleOnly) {}
    std::string GetName() const override { return names_.name; }
    std::string GetGroupName() const override { return names_.group; }
    int CanRun() const override { return idleOnly_ ? IdleOrPaused() : 1; }

protected:
    bool Running() const { return machine->GetState() == MACHINE_RUNNING; }

private:
    CommandNames names_;
    bool idleOnly_;
};

// Pause, and the lid: a running job is held.
class PauseCommand : public NamedCommand {
public:
    using NamedCommand::NamedCommand;
    void Execute() override {
        if (Running()) machine->SetState(MACHINE_PAUSED);
    }
};

// With a debounce time only a repeated stop of a machine that is idle already is dropped: a job
// must stop at once, also right after start-up or a quick restart.
class StopCommand : public NamedCommand {
public:
    using NamedCommand::NamedCommand;
    int Create(Machine* owner) override {
        MachineCommand::Create(owner);
        spare = 0;
        return 1;
    }
    void Execute() override {
        if (inputDelay > 0) {
            const bool repeat = machine->GetState() == MACHINE_IDLE && Now() - lastTrigger < kStopGuardSeconds;
            if (repeat) return;
            lastTrigger = Now();
        }
        machine->SetState(MACHINE_IDLE);
    }
    std::int32_t spare = 0;
};

class StartCommand : public NamedCommand {
public:
    StartCommand(CommandNames names, bool idleOnly) : NamedCommand(names, idleOnly) {
        doPause = ReadIntSetting(kMachineControlSection, "StartCmdDoPause", "0");
    }
    void Execute() override {
        if (inputDelay > 0 && doPause) {
            if (Now() - lastTrigger < inputDelay) return;
            lastTrigger = Now();
            if (Running()) {
                machine->SetState(MACHINE_PAUSED);
                return;
            }
        }
        if (machine->GetState() == MACHINE_PAUSED) {
            machine->SetState(MACHINE_RUNNING);
            return;
        }
        if (machine->GetState() != MACHINE_IDLE || !SaveForOutput()) return;
        machine->SetState(MACHINE_RUNNING);
        if (auto* application = machine->Application()) application->StartJob();
    }
    std::int32_t doPause = 0;
};

class GoHomeCommand : public NamedCommand {
public:
    GoHomeCommand(CommandNames names, bool idleOnly) : NamedCommand(names, idleOnly) {
        afterGoHomeToLogicHome = ReadIntSetting(kMachineControlSection, "AfterGoHomeToLogicHome", "0");
    }
    void Execute() override {
        CoordSystem* first = machine->CoordSystems().At(0);
        if (Running() || !first) return;
        first->GoHome(0);
        if (!afterGoHomeToLogicHome) return;
        machine->SetState(MACHINE_RUNNING);
        orvane::SyncDataAppFromMap();
        // The table origin is the drawing's point that lies on the table's zero: in the stored
        // form of a position it is the job offset's negative, scaled as every logic origin is.
        LaserMachineApp* application = MachineApp(*machine);
        if (application && g_DataApp) {
            const orvane::DataSideFields& fields = g_DataApp->Fields();
            application->tableZeroPositionX = fields.tableOriginX;
            application->tableZeroPositionY = fields.tableOriginY;
            first->SetLogicOrigin(application->StoredPosition(fields.tableOriginX, fields.tableOriginY));
            first->GoLogicOrigin();
        }
        machine->SetState(MACHINE_IDLE);
    }
    std::int32_t afterGoHomeToLogicHome = 0;
};

class WalkFrameCommand : public NamedCommand {
public:
    using NamedCommand::NamedCommand;
    void Execute() override {
        if (Running() || !SaveForOutput()) return;
        if (LaserMachineApp* application = MachineApp(*machine)) application->WalkFrame(0);
    }
};

// The laser fires for the shot time at the operator's power, with the gas on around it.
class LaserShotCommand : public NamedCommand {
public:
    using NamedCommand::NamedCommand;
    int Create(Machine* owner) override {
        MachineCommand::Create(owner);
        clickLaserTime = ReadDoubleSetting(kMachineControlSection, "ClickLaserTime", "0.1");
        return 1;
    }
    void Execute() override {
        LaserMachineApp* application = MachineApp(*machine);
        if (Running() || !application) return;
        HardwareList& hardware = machine->Hardware();
        SendLaserPower(hardware, shell::FormatFixed(application->testLaserPower, 2));
        SwitchOwnOutput(hardware, kGasOutputId, 1);
        SwitchOwnOutput(hardware, kLaserOutputId, 1);
        hardware.Delay(clickLaserTime);
        SwitchOwnOutput(hardware, kLaserOutputId, 0);
        SwitchOwnOutput(hardware, kGasOutputId, 0);
    }
    double clickLaserTime = 0.1;
};

struct PanelRow {
    std::int16_t inputId;
    const char* caption;
    std::function<std::unique_ptr<MachineCommand>()> make;
};

template <class Command>
std::function<std::unique_ptr<MachineCommand>()> Maker(CommandNames names, bool idleOnly) {
    return [names, idleOnly] { return std::make_unique<Command>(names, idleOnly); };
}

std::vector<PanelRow> PanelRows() {
    return {
        {kStartInput, "开始", Maker<StartCommand>({"开始", kLaserCutting}, true)},
        {kPauseInput, "暂停", Maker<PauseCommand>({"暂停", kLaserCutting}, false)},
        {kStopInput, "停止", Maker<StopCommand>({"停止", kLaserCutting}, false)},
        {11, "回原点", Maker<GoHomeCommand>({"回原点", kLaserCutting}, true)},
        {12, "走边框", Maker<WalkFrameCommand>({"走边框", kLaserCutting}, true)},
        {13, "激光点射", Maker<LaserShotCommand>({"激光点射", kLaserCutting}, true)},
        {14, "XYZ轴对刀", Maker<NamedCommand>({"XYZ轴对刀", kEngraving}, true)},
        {15, "Z轴对刀", Maker<NamedCommand>({"Z轴对刀", kEngraving}, true)},
        {kLidInput, "关盖保护", Maker<PauseCommand>({"盖盖保护", kLaserCutting}, false)},
    };
}

// What stops or holds the machine is looked at first.
int PollRank(std::int16_t inputId) {
    switch (inputId) {
    case kStopInput:
        return 0;
    case kLidInput:
        return 1;
    case kPauseInput:
        return 2;
    default:
        return 3;
    }
}
}  // namespace

int MachineCommand::Create(Machine* owner) {
    machine = owner;
    lastTrigger = Now();
    inputDelay = ReadIntSetting(kMachineControlSection, "MachineInputIODelay", "0");
    return 1;
}

int MachineCommand::IdleOrPaused() const { return machine && machine->GetState() != MACHINE_RUNNING ? 1 : 0; }

int OperatePanel::Create(Machine* owner) {
    entries.clear();
    for (auto& row : PanelRows()) {
        auto command = row.make();
        command->Create(owner);
        entries.push_back({row.inputId, row.caption, std::move(command)});
    }
    machine = owner;
    enabled = 0;
    return 1;
}

int OperatePanel::Poll() {
    if (!enabled || !machine) return 0;
    std::vector<OperateEntry*> order;
    for (auto& entry : entries) order.push_back(&entry);
    std::stable_sort(order.begin(), order.end(), [](const OperateEntry* a, const OperateEntry* b) {
        return PollRank(a->inputId) < PollRank(b->inputId);
    });
    // The first active input decides, whether or not its command may act now: the start button
    // pauses a job (StartCmdDoPause), and a command that may not act during a job checks that in
    // its own Execute, so a held input never hands the poll to another one.
    for (OperateEntry* entry : order) {
        if (machine->Hardware().ReadInput(entry->inputId) == 0) continue;
        // A failed command (a save for output that fails) reaches the operator, as from the panel.
        orvane::GuardSlot(nullptr, [entry] { entry->command->Execute(); });
        return 1;
    }
    return 0;
}

int OperatePanel::DeleteAll() {
    entries.clear();
    return 1;
}

}  // namespace machine
