#pragma once
// The machine settings: axes, speeds, laser and the other machine parameters, on a copy of the
// parameters that OK copies back. Each axis's pulses per millimetre has its calculator.
#include <QDialog>

#include "tools/Pellow/ParamFields.h"
#include "tools/Pellow/SysParams.h"

namespace pellow {

class CMachineSetDlg : public QDialog {
public:
    // Shows the values and selects the lists; a stored value outside its list shows its message
    // (the dialog opens all the same).
    CMachineSetDlg(const SysParams& params, QWidget* parent = nullptr);

    // Valid when accepted: the values as the operator left them.
    const SysParams& Values() const { return values_; }
    const ParamFields& Fields() const { return fields_; }
    // Opens the calculator of axis 0 (X), 1 (Y) or 2 (Z) and takes its result.
    void OpenCalculator(int axis);

    // OK: every field taken with its range check; on a refused one, what was taken before it is
    // kept, the complaint is shown once more and the dialog stays open.
    void accept() override;

private:
    void SelectLists();
    SysParams values_;
    ParamFields fields_;
};

}  // namespace pellow
