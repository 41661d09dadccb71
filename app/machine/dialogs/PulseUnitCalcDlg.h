#pragma once
// "Pulse unit calculation" (308): the length one pulse moves, from a length moved and the pulses
// it took. The opener sets the two texts and the current unit; on opening the length shows what
// the pulses move at that unit. OK refuses a pulse count or length that is not a number above 0
// with "Parameter error!" and stays open; otherwise it keeps both texts and the new unit.
#include <string>

#include "shell/localisation/TemplateDialog.h"

namespace machine {

class CPulseUnitCalcDlg : public shell::TemplateDialog {
public:
    static constexpr int IDD = 308;
    static constexpr int kLength = 412;
    static constexpr int kPulses = 413;

    explicit CPulseUnitCalcDlg(QWidget* parent = nullptr);

    // Builds the window and runs it through the modal door; the door's answer.
    int Ask();

    std::string lengthText = "24.8";
    std::string pulseText = "6400";
    double pulseUnit = 0.00484375;
    bool accepted = false;

protected:
    bool OnInitDialog() override;

private:
    void OnOK();
};

}  // namespace machine
