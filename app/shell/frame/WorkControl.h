#pragma once
// The five job operations of the layer and control panel, reached through the frame so that the
// rest of the program needs no knowledge of the panel. Each does nothing while there is no panel.
class IWorkControl {
public:
    virtual void UpdateFromMachine() = 0;
    virtual void ApplyRunSettings() = 0;
    virtual void Start() = 0;
    virtual void Pause() = 0;
    virtual void Stop() = 0;

protected:
    ~IWorkControl() = default;
};

// The frame's operations, set as the last step of its creation; null before and for a frame
// without bars.
extern IWorkControl* g_WorkControl;
