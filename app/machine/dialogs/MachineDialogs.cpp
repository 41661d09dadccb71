#include "app/machine/dialogs/MachineDialogs.h"

#include "app/machine/MachineWindows.h"
#include "app/machine/OneAxisCoordSystem.h"
#include "app/machine/TwoAxisCoordSystem.h"
#include "app/machine/dialogs/CutFrameOptionsDlg.h"
#include "app/machine/dialogs/DebugMsgDlg.h"
#include "app/machine/dialogs/OneAxisPage.h"
#include "app/machine/dialogs/TwoAxisPage.h"

namespace machine {

namespace {

class DialogMaker : public MachineWindowMaker {
public:
    QWidget* CreateSettingsPage(CoordSystem& system, int& templateId) override {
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
        if (!window->Create()) {
            delete window;
            return nullptr;
        }
        window->RefreshText();
        return window;
    }
};

}  // namespace

void InstallMachineDialogs() {
    static DialogMaker maker;
    static CutFrameOptionsRunner cutFrameOptions;
    SetMachineWindowMaker(&maker);
    SetCutFrameOptionsDialog(&cutFrameOptions);
}

}  // namespace machine
