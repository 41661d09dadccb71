#pragma once
// The motion-card page (279) of the machine options: the controller model, the active levels of
// the inputs and limit switches, the laser's power mode and highest power and, for the USB
// stand-alone controller, the number of machines and the one whose settings file is in use.
//
// Saving writes the card's section; the default input and output assignment is written only when
// the driver changes, so a saved model keeps the assignment the operator tuned.
#include <cstdint>
#include <string>

#include "shell/widgets/COptionPage.h"

namespace shell {
class CPageTabCtrl;
}

namespace technics {
class MachinePlanning;
}

namespace machine {

class Machine;

// The default input and output assignment of a driver: the LX card's or the standard one.
enum class IoTable { kStandard, kLX };
void AssignIoTable(IoTable table);

class CMotionCardPage : public shell::COptionPage {
public:
    static constexpr int IDD = 279;
    static constexpr int kMotionCard = 8041;
    static constexpr int kIoLevel = 457;
    static constexpr int kLimitLevel = 458;
    static constexpr int kLaserModel = 459;
    static constexpr int kMaxPower = 8013;
    static constexpr int kMachineNumber = 8213;
    static constexpr int kMachineCode = 8042;
    static constexpr int kMachineCodeLabel = 464;
    static constexpr int kMachineNumberLabel = 465;
    static constexpr int kUniteConfig = 466;
    static constexpr int kServo = 483;
    // Motion-Card entries.
    static constexpr int kStandAloneEntry = 3;
    static constexpr int kLxEntry = 2;

    // The tab control's pages are reloaded when another machine's settings are chosen; the
    // machine's systems and the process types re-read theirs. Any of them may be null.
    CMotionCardPage(Machine* machine, technics::MachinePlanning* dataApp, shell::CPageTabCtrl* pages,
                    QWidget* parent = nullptr);

    void LoadPage() override;
    // Writes the card's settings; 0, as no process type needs telling.
    int SavePage() override;
    void UpdateControls();
    void OnMachineCodeChanged();
    void OnMachineNumberChanged();
    void OnUniteConfig();

protected:
    bool OnInitDialog() override;

private:
    void FillMachineCodeList();

    Machine* machine_;
    technics::MachinePlanning* dataApp_;
    shell::CPageTabCtrl* pages_;
};

}  // namespace machine
