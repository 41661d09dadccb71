#pragma once
// The windows of machine control that are built above it, on the dialog templates: the settings
// pages of the coordinate systems and the debug-message window. The program installs their maker
// at start-up (tests install their own); without one a system has no page and the machine no
// debug window.
class QWidget;

namespace orvane {
class ControlPanel;
}  // namespace orvane

namespace machine {

class CoordSystem;
class Machine;

class MachineWindowMaker {
public:
    virtual ~MachineWindowMaker() = default;
    // The settings page of the system, or null when its type has none; templateId is set to the
    // page's template.
    virtual QWidget* CreateSettingsPage(CoordSystem& system, int& templateId) = 0;
    // The debug-message window, modeless, its refresh timer started; null when there is none.
    virtual QWidget* CreateDebugWindow(QWidget* parent) = 0;
    // The layer and control panel of the frame; null leaves the frame an empty one.
    virtual orvane::ControlPanel* CreateControlPanel(QWidget*) { return nullptr; }
    // The modal "Machine Options" of the machine; nothing without a maker.
    virtual void ShowMachineOptions(Machine&, QWidget*) {}
    // The modal "MoveTo" and the output's feed options; nothing without a maker.
    virtual void ShowMoveTo(Machine&, QWidget*) {}
    virtual void ShowFeedOptions(Machine&, QWidget*) {}
    // The modal stand-alone file manager: the chosen work file's number, -1 for none; 0 without
    // a maker.
    virtual int RunStandAloneFileManager(Machine&, int /*mode*/, QWidget*) { return 0; }
};

// Not owned.
void SetMachineWindowMaker(MachineWindowMaker* maker);
MachineWindowMaker* GetMachineWindowMaker();

// Runs the stand-alone file manager when the mode value (the frame's "OutPutWorkFile") is exactly
// 1 and answers its result; 0 without showing anything otherwise.
int RunStandAloneFileManager(Machine& machine, int mode, QWidget* parent);

}  // namespace machine
