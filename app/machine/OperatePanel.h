#pragma once
// The operate panel: the push buttons and the lid switch of the machine, wired to controller
// inputs, each bound to a command. The machine polls the panel every 100 ms while polling is
// enabled; a poll runs at most one command: that of the first active input, where stop, lid and
// pause come before everything else, so that a held start never keeps the stop from acting.
// CanRun answers whether a command may act now; the commands that may not act during a job
// return from Execute at once, so the poll does not ask it.
//
// Pause, the lid and stop only change the machine state word; start saves the work and runs the
// job, go home runs the datum (and, when asked, goes to the table origin), walk frame walks the
// job's frame and the laser shot fires the laser for ClickLaserTime. The two tool-setting
// commands do nothing.
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace machine {

class Machine;

class MachineCommand {
public:
    MachineCommand() = default;
    virtual ~MachineCommand() = default;
    MachineCommand(const MachineCommand&) = delete;
    MachineCommand& operator=(const MachineCommand&) = delete;

    virtual std::string GetName() const { return "NewCmd"; }
    virtual std::string GetGroupName() const { return "NewCmd"; }
    // Stores the machine and the time; reads MachineInputIODelay.
    virtual int Create(Machine* owner);
    virtual int CanRun() const { return 1; }
    virtual void Execute() {}
    virtual int IsAvailable() { return 1; }

    Machine* machine = nullptr;
    std::int32_t lastTrigger = 0;
    std::int32_t inputDelay = 0;

protected:
    static std::int32_t Now() { return static_cast<std::int32_t>(std::time(nullptr)); }
    // Not while a job runs.
    int IdleOrPaused() const;
};

struct OperateEntry {
    std::int16_t inputId = 0;
    std::string caption;
    std::unique_ptr<MachineCommand> command;
};

class OperatePanel {
public:
    // The nine entries in their table order, each command started with the machine; polling off.
    int Create(Machine* owner);
    int Enable() {
        enabled = 1;
        return 1;
    }
    int Disable() {
        enabled = 0;
        return 1;
    }
    // 1 when a command ran.
    int Poll();
    int DeleteAll();

    std::vector<OperateEntry> entries;
    Machine* machine = nullptr;
    std::int32_t enabled = 0;
};

// Input ids of the panel.
inline constexpr std::int16_t kStartInput = 4;
inline constexpr std::int16_t kPauseInput = 5;
inline constexpr std::int16_t kStopInput = 6;
inline constexpr std::int16_t kLidInput = 16;

}  // namespace machine
