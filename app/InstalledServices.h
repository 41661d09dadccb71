#pragma once
// Every service and hook that the composition root installs, in the order in which it installs
// them: the program-wide objects that the folders of the main program call, and the hooks through
// which a lower folder reaches code above it (planning the dialogs and the machine, machine
// control its dialogs). CTarvelApp::InitInstance runs the steps below in this order (StartUp is
// steps 2 to 8). Each step says what it installs, who installs it, who may call it and how long
// it stays valid.
//
// Outside the program nothing is installed for the caller: tests and benchmarks install what they
// use themselves. The component libraries keep a g_ResourceManager of their own, which their
// modules (LibraryModule) set.

namespace shell {}

namespace orvane {

using namespace ::shell;

// 0. The report of settings writes that the disk refused (app/shell/program/SettingsWrites.h,
//    InstallSettingsWriteReport): the profile functions' failure handler
//    (win::SetProfileWriteFailureHandler), which notes the run's first failure for the operator.
//    Installed before the start holds its writes, so that none of them is lost without a word;
//    the event loop shows the failure, or ExitInstance after the quit's writes. Valid to the
//    process's end.
// 1. The key-state tracker (platform/ui/KeyState.h) on the application that main() made:
//    its event filter keeps the key and mouse-button state that GetKeyState answers. Any window
//    may ask; valid for the application's life.
void InstallKeyStateTracker();
// 1b. The toolkit's translation for the program's language (app/shell/program/ToolkitTranslation.h)
//    on the same application: the file, print and page dialogs and the standard buttons speak
//    Chinese in a Chinese program. Valid for the application's life.
void InstallToolkitTexts();

// 2. The component runtime (OleInitialize, CoInitialize): needed by whatever creates a component
//    (the view's Map control, the SHX service). Valid until ExitInstance ends it, last of all.
void StartComponentRuntime();
void EndComponentRuntime();

// 3. g_ResourceManager (app/shell/program/ProgramResources.h): the program's texts, pictures and
//    dialog localisation under its module word. Every folder of the main program may call it;
//    valid from here until ShutDown, which deletes it last. The instance check after it may end
//    the program, and nothing below is installed then.
void InstallResourceManager();

// 4. g_Kmx50LsDriver (app/shell/services/Kmx50LsDriver.h): the outside stand-alone-controller
//    library, bound here (a refused or missing library is named and left unbound, and start-up
//    goes on) and unbound first by ShutDown. The control panel and the stand-alone file manager
//    call it.
void BindControllerLibrary();

// 5. Planning's process types and their windows: the classes the technics manager creates by code
//    (technics::RegisterTechnicsClass, through each type's Register...Technics) and the layer
//    dialogs and settings pages the process types show (technics::dialogs::InstallTechnicsDialogs,
//    through each type's InstalledWindows: SetOptionsDialog, SetParameterPage). Called by the
//    technics manager and by the process types' EditModal and CreateParameterPage; valid to the
//    process's end. They precede the data side, which creates its process types as it starts.
void InstallProcessTypes();

// 6. g_DataApp (app/shell/services/DataSide.h): the data side, technics::LaserDataApp (its
//    factory through technics::InstallLaserDataApp), made and initialised here unless one is set
//    already. The frame, the view, machine control and the dialogs call it; valid until
//    ShutDown deletes it. While it lives it is planning's work placement source
//    (technics::SetWorkPlacementSource) and the face of planning that machine control asks
//    (technics::SetMachinePlanning, app/technics/MachinePlanning.h) instead of casting g_DataApp.
void InstallDataSide();

// 7. g_Machine (app/shell/services/MachineSide.h): machine control, machine::Machine, made and
//    created here unless one is set already. Before it: the two-axis coordinate-system type that
//    its configuration may name (machine::RegisterCoordSystemCreator) and the machine's dialogs
//    and pages (machine::InstallMachineDialogs: SetMachineWindowMaker, SetCutFrameOptionsDialog,
//    SetFocusHeightDialog), which machine control opens; both valid to the process's end. The
//    frame, the view and the machine's dialogs call g_Machine; valid until ShutDown deletes it.
//    While its application lives it gives planning its corrections (technics::SetMachineSideHooks)
//    and the program writer its work program (machine::SetWorkProgramHook). Once created, the
//    machine's settings shape the simulated board (machine::WithTableSwitches into
//    drv::SimulatedBoard::Configure), which its cards open later, on the view's first timer.
// 8. Then the machine's coordinate systems for planning (technics::SetMachineCoordSystems), read
//    by the process types and the data side; ShutDown clears them before the machine goes.
void InstallMachineSide();

// 9. The profile's registry key (app/shell/program/AppProfile.h): from here on the profile lives
//    in the registry store. Valid to the process's end.
void InstallRegistryKey();

// 10. The frame (CMainFrame::Current), then the view with its command handlers and the project
//    operations (app/shell/services/ProjectServices.h: SaveProject, NewProject, OpenProject,
//    RestoreSelectTool, SyncDataAppFromMap, through InstallProjectOperations). The frame's
//    commands, its close question and machine control call them; valid while the frame lives
//    (before the view installs them, saving answers "go on" and the others do nothing).
// 11. At its first update the view sets g_ZvApplication (ProjectServices.h), the drawing's
//    application, and installs the SHX font service into the drawing's environment; both stay
//    until the view goes.

}  // namespace orvane
