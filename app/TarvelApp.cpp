#include "app/TarvelApp.h"

#include <QApplication>
#include <QLayout>
#include <QString>

#include <cstdlib>
#include <filesystem>

#include "app/InstalledServices.h"
#include "app/machine/Machine.h"
#include "app/machine/SimulatedTable.h"
#include "app/machine/coords/TwoAxisCoordSystem.h"
#include "app/machine/dialogs/MachineDialogs.h"
#include "app/shell/frame/CompanyInfo.h"
#include "app/shell/frame/MainFrame.h"
#include "app/shell/program/AppProfile.h"
#include "app/shell/program/InstanceCheck.h"
#include "app/shell/program/ProgramHelp.h"
#include "app/shell/program/ProgramResources.h"
#include "app/shell/program/ProgramSettings.h"
#include "app/shell/program/SettingsWrites.h"
#include "app/shell/program/ToolkitTranslation.h"
#include "app/shell/services/DataSide.h"
#include "app/shell/services/Kmx50LsDriver.h"
#include "app/shell/services/MachineSide.h"
#include "app/shell/view/CTarvelView.h"
#include "app/shell/view/ProjectFiles.h"
#include "app/technics/LaserDataApp.h"
#include "app/technics/dialogs/TechnicsDialogs.h"
#include "app/technics/hooks/MachineCoordSystems.h"
#include "app/technics/processes/LaserEngraveTechnics.h"
#include "app/technics/processes/LaserGradeEngraveTechnics.h"
#include "app/technics/processes/LaserHitPointTechnics.h"
#include "app/technics/processes/OrvaneTechnics.h"
#include "app/technics/processes/PenCutTechnics.h"
#include "platform/com/Runtime.h"
#include "platform/drivers/SimulatedBoard.h"
#include "platform/ui/KeyState.h"
#include "platform/win/AtomicFile.h"
#include "platform/win/DataFolder.h"
#include "platform/win/ProfileWriteBack.h"
#include "platform/win/TextCodec.h"
#include "shell/localisation/ModuleWords.h"
#include "shell/settings/PathNames.h"

namespace shell {}

namespace orvane {

using namespace ::shell;

namespace {

constexpr int kAlternativeFace = 5;
constexpr int kAlternativeFrameResource = 612;
constexpr int kFrameResource = 248;

std::unique_ptr<MachineSide> MakeMachine() { return std::make_unique<machine::Machine>(); }

// Planning reads the machine's coordinate systems through this view while the machine lives.
void InstallCoordSystemView(MachineSide* machineSide) {
    auto* machine = dynamic_cast<machine::Machine*>(machineSide);
    technics::SetMachineCoordSystems(machine ? &machine->CoordSystems() : nullptr);
}

// The simulated board stands for the machine that the settings describe: it takes the table's
// switches before the cards open it, and keeps no trace of a long session's polls.
void ShapeSimulatedBoard(const MachineSide* machineSide) {
    const auto* machine = dynamic_cast<const machine::Machine*>(machineSide);
    if (!machine) return;
    drv::SimulatedBoard::Configure(machine::ProgramBoardOptions(*machine, drv::SimulatedBoard::Options()));
}

// A save clears away only the leftovers of its own file, and a file written once at the quit (the
// registry store) kept the leftover of a quit that was killed until it was saved again, if ever.
// Only leftovers no writer still holds go, so a running copy on the same folders loses nothing.
void RemoveLeftoversOfSettingsSaves() {
    win::RemoveAbandonedSaves(win::DataFolder());
    if (const std::filesystem::path store = win::UserConfigFolder(); !store.empty() && store != win::DataFolder())
        win::RemoveAbandonedSaves(store);
}

}  // namespace

int FrameResourceOfFace(std::string_view mainFaceType) {
    return std::atoi(std::string(mainFaceType).c_str()) == kAlternativeFace ? kAlternativeFrameResource
                                                                            : kFrameResource;
}

void MakeConfigFileWritable() { MakeFileWritable(ProgramSettings().SettingsFilePath()); }

void InstallKeyStateTracker() { ui::KeyStateTracker::Instance().Install(QCoreApplication::instance()); }

void InstallToolkitTexts() {
    if (auto* application = QCoreApplication::instance())
        InstallToolkitTranslation(*application, win::SystemLanguageId());
}

void StartComponentRuntime() {
    OleInitialize(nullptr);
    CoInitialize(nullptr);
}

void EndComponentRuntime() {
    CoUninitialize();
    OleUninitialize();
}

void InstallResourceManager() {
    g_ResourceManager = MakeProgramResourceManager().release();
    g_ResourceManager->Init(kProgramModuleWord);
}

void BindControllerLibrary() { g_Kmx50LsDriver.Bind(); }

void InstallProcessTypes() {
    technics::RegisterOrvaneTechnics();
    technics::RegisterLaserEngraveTechnics();
    technics::RegisterLaserGradeEngraveTechnics();
    technics::RegisterLaserHitPointTechnics();
    technics::RegisterPenCutTechnics();
    technics::dialogs::InstallTechnicsDialogs();
}

void InstallDataSide() {
    if (g_DataApp) return;
    technics::InstallLaserDataApp();
    g_DataApp = MakeDataSide().release();
    g_DataApp->Init();
}

void InstallMachineSide() {
    if (g_Machine) return;
    machine::RegisterCoordSystemCreator(machine::TwoAxisCoordSystem::kTypeName, machine::TwoAxisCoordSystem::Make);
    machine::InstallMachineDialogs();
    SetMachineSideFactory(MakeMachine);
    g_Machine = MakeMachineSide().release();
    g_Machine->Create();
    ShapeSimulatedBoard(g_Machine);
    InstallCoordSystemView(g_Machine);
}

void InstallRegistryKey() { SetRegistryKey("Local AppWizard-Generated Applications"); }

// Steps 2 to 8 of InstalledServices.h.
int32_t StartUp() {
    StartComponentRuntime();
    InstallResourceManager();
    const std::string programName = GetFileNameOfPath(QCoreApplication::applicationFilePath().toStdString());
    const std::string question = g_ResourceManager->LoadResourceString(61448);
    if (CheckRunningInstances(programName, question) == 0) return 0;
    RemoveLeftoversOfSettingsSaves();
    MakeConfigFileWritable();
    BindControllerLibrary();
    InstallProcessTypes();
    InstallDataSide();
    InstallMachineSide();
    return 1;
}

int32_t ShutDown() {
    g_Kmx50LsDriver.Unbind();
    if (g_DataApp) {
        g_DataApp->ReservedAppA();
        g_DataApp->Exit();
        delete g_DataApp;
        g_DataApp = nullptr;
    }
    if (g_Machine) {
        InstallCoordSystemView(nullptr);
        g_Machine->Save();
        g_Machine->Destroy();
        delete g_Machine;
        g_Machine = nullptr;
    }
    if (g_ResourceManager) {
        delete g_ResourceManager;
        g_ResourceManager = nullptr;
    }
    return 1;
}

CTarvelApp::CTarvelApp() = default;

CTarvelApp::~CTarvelApp() = default;

int CTarvelApp::InitInstance() {
    InstallSettingsWriteReport();
    // The start-up reads some hundred settings, and with a fresh data folder writes each back:
    // held together, they reach the three files in a few replacements instead of one a key.
    const win::ProfileWriteBatch startUp;
    InstallKeyStateTracker();
    InstallToolkitTexts();
    if (StartUp() == 0) return 0;
    InstallRegistryKey();
    const int resource = FrameResourceOfFace(ReadProfileString("ApplicationSetting", "MainFaceType", "0"));
    frame_ = std::make_unique<CMainFrame>();
    frame_->SetCloseHandlers(
        [this] {
            if (!quitting_) quitting_.emplace();
        },
        [this] { quitting_.reset(); });
    if (frame_->LoadFrame(resource) != 0) {
        frame_.reset();
        return 0;
    }
    // Shown first, so that the view's first update fits the table to the size the view has on
    // screen and not to that of a window not yet laid out.
    frame_->ShowAtStoredGeometry();
    CreateView();
    frame_->update();
    UpdateMainTitle(frame_.get(), "");
    return 1;
}

// The document template's view: the frame's central window, which gets the frame's commands that
// the frame does not handle itself, and does the project operations.
// Step 10 of InstalledServices.h; the view's first update is step 11.
void CTarvelApp::CreateView() {
    auto* view = new CTarvelView(frame_.get());
    frame_->setCentralWidget(view);
    frame_->SetViewHandlers([view](int number) { return view->OnCommand(number); },
                            [view](int number, QAction& action) { view->OnUpdateCommand(number, action); });
    InstallProjectOperations();
    // The frame is on screen already: the view comes on with it, laid out before its first update.
    view->show();
    if (QLayout* layout = frame_->layout()) layout->activate();
    view->OnInitialUpdate();
}

int CTarvelApp::ExitInstance() {
    if (!quitting_) quitting_.emplace();
    frame_.reset();
    ShutDown();
    quitting_.reset();
    // After the last settings are written: the event loop has ended, so the box is shown here.
    ShowSettingsWriteFailure();
    ReleaseInstance();
    EndComponentRuntime();
    return 0;
}

void CTarvelApp::WinHelp(unsigned long /*data*/, unsigned int /*command*/) { ShowHelp(QApplication::activeWindow()); }

}  // namespace orvane
