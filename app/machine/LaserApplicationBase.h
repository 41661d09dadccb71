#pragma once
// The base of the machine-side laser application: the current work's name and the names of its
// output data file and settings twin, the output module that sends the work to the machine, the
// work timer, and the begin-work and end-work steps that frame every job's work phase.
//
// Begin-work sets the machine running, restarts the work timer, switches outputs 3 and 9 to 0 and
// then holds for StartWorkDelayTime seconds of the system clock without pumping messages (the
// machine is starting up, nothing may interleave). End-work saves the work timer and adds to the
// machine's work minutes only when it finds the machine running (a stopped job has nothing to
// count), sets the machine idle and switches outputs 3 and 9 back to 1 in every case.
//
// The work's files follow the one rule of orvane::WorkNameWithExtension: "/w/a/test.uxp" gives
// "/w/a/TEST.G00" and "/w/a/TEST.ini"; a work without a name has neither.
//
// The machine-side application (derived) creates the output module in its Init and fills the run
// settings below from its settings; the base only carries them, so that the hand-move poll and
// the output module can reach them.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "app/machine/WorkTimer.h"

namespace shell {
class TextFile;
}

namespace machine {

class Machine;
class LaserOutputModule;

// The outputs switched to 0 when work begins and to 1 when it ends.
inline constexpr std::int16_t kWorkOutputA = 3;
inline constexpr std::int16_t kWorkOutputB = 9;

class LaserApplicationBase {
public:
    LaserApplicationBase();
    virtual ~LaserApplicationBase();
    LaserApplicationBase(const LaserApplicationBase&) = delete;
    LaserApplicationBase& operator=(const LaserApplicationBase&) = delete;

    virtual int Init(Machine* owner);
    virtual int Exit() { return 1; }
    virtual int ReadMachineSettings() { return 1; }
    virtual int SaveMachineSettings() { return 1; }
    virtual int ReadWorkSettings() { return 1; }
    virtual int SaveWorkSettings() { return 1; }
    virtual int StartJob() { return 1; }
    virtual int BeginWork();
    virtual int EndWork();
    virtual std::string GetStatusText() { return {}; }
    virtual std::string WidestStatusText() const { return {}; }
    // Whether the job of the current work settings lies (partly) off the table; false here.
    virtual bool JobLiesOffTable() { return false; }
    // Writes the lines of the current work's stand-alone program (StartWorkProgram.h); the base has
    // no work to write and answers 0 with message 61704. Init makes this the controller program
    // writer's work-program hook.
    virtual int RunStartWorkSequence(shell::TextFile& file);

    // Stores the work name, gives the output module its data file and reads the work settings.
    int SetWorkName(std::string_view path);
    std::string GetSettingsFileName() const;
    std::string GetOutputFileName() const;

    LaserOutputModule* GetOutputModule() const { return outputModule.get(); }
    void SetOutputModule(std::unique_ptr<LaserOutputModule> module);

    std::string name = "Laser";
    std::string caption = "激光加工应用程序";
    WorkTimer workTimer;
    Machine* machine = nullptr;
    std::string workName;
    double workOffsetX = 0.0;
    double workOffsetY = 0.0;
    // RUNTIMECFG StartWorkDelayTime, seconds.
    std::int32_t startWorkDelay = 0;
    // Start of the split block being run, mm.
    double blockStart = 0.0;
    // Pen offset of the list being sent; the view subtracts it from the head position it shows.
    double penOffsetX = 0.0;
    double penOffsetY = 0.0;
    // RUNTIMECFG NeedControlMainAxis.
    std::int32_t needControlMainAxis = 0;
    // The operator's corrections while a job runs: added to every power (percent, -100..100) and
    // multiplying every work speed (0.01..10).
    double offsetLaserPower = 0.0;
    double offsetWorkSpeedPer = 1.0;
    // The working height of the lifting axis, mm.
    double alignMachineZPos = 0.0;
    // A job is under way, from BeginWork to the end of EndWork: only its running time is worked
    // time, not that of a datum, a hand move or a frame walk outside it.
    bool workUnderWay = false;
    // The shots of the hole layers the current job has finished (status pane 3).
    std::int32_t holeCount = 0;

private:
    void SwitchWorkOutputs(std::int32_t value);

    std::unique_ptr<LaserOutputModule> outputModule;
};

}  // namespace machine
