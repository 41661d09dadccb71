/*
 * Builds the dialogs and pages that machine control asks for through abstract makers, so that the
 * callers need no dialog headers. InstallMachineDialogs registers one maker and two runners; from
 * then on a request arrives at a DialogMaker method, which picks the concrete class. Pages and
 * windows are returned as heap objects for the caller to place, while the modal dialogs live on
 * the stack and end with the call.
 */
#include "app/machine/dialogs/MachineDialogs.h"

#include "app/machine/Machine.h"
#include "app/machine/base/MachineWindows.h"
#include "app/machine/coords/OneAxisCoordSystem.h"
#include "app/machine/coords/TwoAxisCoordSystem.h"
#include "app/machine/dialogs/CutFrameOptionsDlg.h"
#include "app/machine/dialogs/DebugMsgDlg.h"
#include "app/machine/dialogs/FocusHeightDlg.h"
#include "app/machine/dialogs/MachineOptionsDlg.h"
#include "app/machine/dialogs/MoveToDlg.h"
#include "app/machine/dialogs/OneAxisPage.h"
#include "app/machine/dialogs/OutputFeedDlg.h"
#include "app/machine/dialogs/StandAloneFileManagerDlg.h"
#include "app/machine/dialogs/TwoAxisPage.h"
#include "app/machine/panel/LaserControlPanel.h"
#include "app/shell/frame/MainFrame.h"
#include "app/technics/MachinePlanning.h"

namespace machine {

namespace {

class DialogMaker : public MachineWindowMaker {
public:
    QWidget* CreateSettingsPage(CoordSystem& system, int& templateId) override {
        // The concrete type of the coordinate system decides the page, and templateId is set only
        // on the two branches that return one. Another kind of system gets null and leaves
        // templateId untouched.
        if (auto* oneAxis = dynamic_cast<OneAxisCoordSystem*>(&system)) {
            templateId = COneAxisPage::IDD;
            return new COneAxisPage(*oneAxis);
        }
        if (auto* table = dynamic_cast<TwoAxisCoordSystem*>(&system)) {
            templateId = CTwoAxisPage::IDD;
            return new CTwoAxisPage(*table);
        }
        return nullptr;
    }

    // Refreshed once before the frame shows it.
    QWidget* CreateDebugWindow(QWidget* parent) override {
        auto* window = new CDebugMsgDlg(parent);
        // A window whose template cannot be created is deleted here, so the caller receives either
        // a finished window or null.
        if (!window->Create()) {
            delete window;
            return nullptr;
        }
        window->RefreshText();
        return window;
    }

    // The frame's mode value and job state go with the panel it docks.
    orvane::ControlPanel* CreateControlPanel(QWidget* parent) override {
        auto* machine = dynamic_cast<Machine*>(g_Machine);
        if (!machine) return nullptr;
        // With a parent that is not the main frame, the job keeps its default values and the panel
        // is still made.
        StandAloneJob job;
        if (auto* frame = dynamic_cast<orvane::CMainFrame*>(parent))
            job = {frame->StandAloneOutput(), frame->StandAloneJobState()};
        auto* panel = new CDialogBarLaserLayerMgrFrom(*machine, job, parent);
        if (!panel->Create()) {
            delete panel;
            return nullptr;
        }
        return panel;
    }

    void ShowMachineOptions(Machine& machine, QWidget* parent) override {
        CMachineOptionsDlg dialog(machine, technics::CurrentMachinePlanning(), parent);
        dialog.Run();
    }

    void ShowMoveTo(Machine& machine, QWidget* parent) override {
        CMoveToDlg dialog(machine, parent);
        dialog.Run();
    }

    void ShowFeedOptions(Machine& machine, QWidget* parent) override {
        auto* dataApp = technics::CurrentMachinePlanning();
        // The feed dialog takes the planning object by reference, so without one nothing is shown;
        // the machine options accept a null pointer instead.
        if (!dataApp) return;
        COutputFeedDlg dialog(machine, *dataApp, parent);
        dialog.Run();
    }

    int RunStandAloneFileManager(Machine& machine, int mode, QWidget* parent) override {
        CStandAloneFileManagerDlg dialog(machine, mode, parent);
        return dialog.Run();
    }
};

}  // namespace

void InstallMachineDialogs() {
    // The three objects are static because their addresses are handed on and must stay valid after
    // this function returns.
    static DialogMaker maker;
    static CutFrameOptionsRunner cutFrameOptions;
    static FocusHeightRunner focusHeight;
    SetMachineWindowMaker(&maker);
    SetCutFrameOptionsDialog(&cutFrameOptions);
    SetFocusHeightDialog(&focusHeight);
}

}  // namespace machine
