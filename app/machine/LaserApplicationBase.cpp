/*
 * Carries a work from its name to the end of its job: SetWorkName passes on the file names,
 * BeginWork opens the work phase, and EndWork closes it and books the time. Init must come first,
 * since both steps reach the machine through the pointer it stores.
 */
#include "app/machine/LaserApplicationBase.h"

#include "app/machine/Machine.h"
#include "app/machine/base/MachineMessages.h"
#include "app/machine/base/MachineSettings.h"
#include "app/machine/output/ControllerProgramWriter.h"
#include "app/machine/output/LaserOutputModule.h"
#include "app/shell/services/DataSide.h"
#include "platform/win/Clock.h"

namespace machine {

namespace {
constexpr const char* kRunTimeSection = "RUNTIMECFG";
}  // namespace

LaserApplicationBase::LaserApplicationBase()
    : startWorkDelay(ReadIntSetting(kRunTimeSection, "StartWorkDelayTime", "0")),
      needControlMainAxis(static_cast<std::int32_t>(ReadDoubleSetting(kRunTimeSection, "NeedControlMainAxis", "0"))) {}

// The hook holds this object's address, so it must not outlive the object.
LaserApplicationBase::~LaserApplicationBase() { SetWorkProgramHook(nullptr); }

int LaserApplicationBase::Init(Machine* owner) {
    machine = owner;
    workOffsetX = workOffsetY = 0.0;
    SetWorkProgramHook([this](shell::TextFile& file) { return RunStartWorkSequence(file); });
    return 1;
}

int LaserApplicationBase::RunStartWorkSequence(shell::TextFile&) {
    ShowMachineMessage(kNoWorkProgramText);
    return 0;
}

void LaserApplicationBase::SetOutputModule(std::unique_ptr<LaserOutputModule> module) {
    outputModule = std::move(module);
}

// The settings are read last, so that an override of ReadWorkSettings already finds the new name.
// A module installed later gets its file name only at the next call.
int LaserApplicationBase::SetWorkName(std::string_view path) {
    workName = path;
    if (outputModule) outputModule->SetFileName(GetOutputFileName());
    ReadWorkSettings();
    return 1;
}

std::string LaserApplicationBase::GetOutputFileName() const {
    return workName.empty() ? std::string() : orvane::WorkNameWithExtension(workName, orvane::kOutputFileExtension);
}

std::string LaserApplicationBase::GetSettingsFileName() const {
    return workName.empty() ? std::string() : orvane::WorkNameWithExtension(workName, orvane::kSettingsFileExtension);
}

void LaserApplicationBase::SwitchWorkOutputs(std::int32_t value) {
    SwitchOutput(machine->Hardware(), kWorkOutputA, kWorkOutputA, value);
    SwitchOutput(machine->Hardware(), kWorkOutputB, kWorkOutputB, value);
}

int LaserApplicationBase::BeginWork() {
    machine->SetState(MACHINE_RUNNING);
    workTimer.accumulatedSeconds = 0;
    workTimer.counting = 0;
    workUnderWay = true;
    holeCount = 0;
    SwitchWorkOutputs(0);
    // A delay of 3 waits 3000 ms. The test also keeps out negative values, which the unsigned cast
    // would turn into a very long wait.
    if (startWorkDelay > 0) win::Sleep(static_cast<std::uint32_t>(startWorkDelay) * 1000U);
    return 1;
}

int LaserApplicationBase::EndWork() {
    // Must come before the state is set to idle, or the worked time would never be saved.
    if (machine->GetState() == MACHINE_RUNNING) {
        workTimer.Save(MACHINE_RUNNING, workName, name);
        workTimer.AddMachineWorkMinutes(name);
    }
    machine->SetState(MACHINE_IDLE);
    workOffsetX = workOffsetY = 0.0;
    SwitchWorkOutputs(1);
    workUnderWay = false;
    return 1;
}

}  // namespace machine
