#pragma once
// What planning needs of the machine-side application, which lives in machine control and may
// not be included from here: the operator's one-shot power and speed corrections that the process
// types fold into their effective values, their reset after each output data file, and the reload
// of the work settings once the data side has written them.
//
// Until machine control installs its application, planning sees no corrections (offset 0.0,
// factor 1.0) and the reset and reload do nothing.

namespace technics {

class MachineSideHooks {
public:
    virtual ~MachineSideHooks() = default;

    // Added to every work and corner power (percent).
    virtual double OffsetLaserPower() const = 0;
    // Multiplies every work speed.
    virtual double OffsetWorkSpeedPer() const = 0;
    // Sets the corrections back to 0.0 and 1.0.
    virtual void ResetCorrections() = 0;
    virtual void ReloadWorkSettings() = 0;
};

// Installed by the machine-side application and cleared when it goes; not owned.
void SetMachineSideHooks(MachineSideHooks* hooks);
// The installed hooks, or the neutral ones.
MachineSideHooks& GetMachineSideHooks();

}  // namespace technics
