#include "app/machine/OperatePanel.h"

#include <algorithm>
#include <functional>

#include "app/machine/Machine.h"
#include "app/machine/MachineSettings.h"

namespace machine {

namespace {
// A stop with a debounce time acts at most this often.
constexpr std::int32_t kStopGuardSeconds = 3;
// The start button's debounce before Init replaces it.
constexpr std::int32_t kStartInitialDelay = 3;

struct CommandNames {
    const char* name;
    const char* group;
};
constexpr const char* kLaserCutting = "激光切割";
constexpr const char* kEngraving = "机械雕刻";

// A command whose names come from its row; it may act whenever, or only while no job runs.
class NamedCommand : public MachineCommand {
public:
    NamedCommand(CommandNames names, bool idleOnly) : names_(names), idleOnly_(idleOnly) {}
    std::string GetName() const override { return names_.name; }
    std::string GetGroupName() const override { return names_.group; }
    int IsEnabled() const override { return idleOnly_ ? IdleOrPaused() : 1; }

private:
    CommandNames names_;
    bool idleOnly_;
};

// Pause, and the lid: a running job is held.
class PauseCommand : public NamedCommand {
public:
    using NamedCommand::NamedCommand;
    void Execute() override {
        if (machine->GetState() == MACHINE_RUNNING) machine->SetState(MACHINE_PAUSED);
    }
};

class StopCommand : public NamedCommand {
public:
    using NamedCommand::NamedCommand;
    int Init(Machine* owner) override {
        MachineCommand::Init(owner);
        spare = 0;
        return 1;
    }
    void Execute() override {
        if (inputDelay > 0) {
            if (Now() - lastTrigger < kStopGuardSeconds) return;
            lastTrigger = Now();
        }
        machine->SetState(MACHINE_IDLE);
    }
    std::int32_t spare = 0;
};

class StartCommand : public NamedCommand {
public:
    StartCommand(CommandNames names, bool idleOnly) : NamedCommand(names, idleOnly) {
        inputDelay = kStartInitialDelay;
        doPause = ReadIntSetting(kMachineControlSection, "StartCmdDoPause", "0");
    }
    std::int32_t doPause = 0;
};

class GoHomeCommand : public NamedCommand {
public:
    GoHomeCommand(CommandNames names, bool idleOnly) : NamedCommand(names, idleOnly) {
        afterGoHomeToLogicHome = ReadIntSetting(kMachineControlSection, "AfterGoHomeToLogicHome", "0");
    }
    std::int32_t afterGoHomeToLogicHome = 0;
};

class LaserShotCommand : public NamedCommand {
public:
    using NamedCommand::NamedCommand;
    int Init(Machine* owner) override {
        MachineCommand::Init(owner);
        clickLaserTime = ReadDoubleSetting(kMachineControlSection, "ClickLaserTime", "0.1");
        return 1;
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
        {12, "走边框", Maker<NamedCommand>({"走边框", kLaserCutting}, true)},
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

int MachineCommand::Init(Machine* owner) {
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
        command->Init(owner);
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
    std::stable_sort(order.begin(), order.end(),
                     [](const OperateEntry* a, const OperateEntry* b) { return PollRank(a->inputId) < PollRank(b->inputId); });
    for (OperateEntry* entry : order) {
        if (machine->Hardware().ReadInput(entry->inputId) == 0 || !entry->command->IsEnabled()) continue;
        entry->command->Execute();
        return 1;
    }
    return 0;
}

int OperatePanel::DeleteAll() {
    entries.clear();
    return 1;
}

}  // namespace machine
