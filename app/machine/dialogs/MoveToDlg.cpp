/*
 * Sends the head to a typed position and waits until it has arrived. OnOk parses both fields,
 * checks that the machine may move, limits the target and brackets the move with the machine's
 * state. It does not close the dialog, so the next target can follow.
 */
#include "app/machine/dialogs/MoveToDlg.h"

#include <QPushButton>
#include <optional>

#include "app/machine/Machine.h"
#include "app/machine/coords/CoordSystem.h"
#include "app/machine/coords/CoordSystemManager.h"
#include "app/machine/dialogs/DialogFields.h"
#include "app/shell/program/ProgramResources.h"
#include "platform/ui/ModalRunner.h"
#include "shell/settings/NumberText.h"

namespace machine {

CMoveToDlg::CMoveToDlg(Machine& machine, QWidget* parent)
    : TemplateDialog(orvane::OrvaneResources(), IDD, parent), machine_(machine) {}

bool CMoveToDlg::OnInitDialog() {
    LocalizeTemplate(*this);
    SetFieldText(*this, kX, "100");
    SetFieldText(*this, kY, "100");
    OnClick(*this, kOk, [this] { OnOk(); });
    OnClick(*this, kExit, [this] { done(kExit); });
    CenterWindow();
    return true;
}

bool CMoveToDlg::OnOk() {
    const std::optional<double> x = shell::ParseFiniteNumber(FieldText(*this, kX));
    const std::optional<double> y = shell::ParseFiniteNumber(FieldText(*this, kY));
    // Both numbers must be valid before the machine is touched; one bad field refuses the whole
    // move.
    if (!x || !y) {
        ShowParameterError(this);
        return false;
    }
    CoordSystem* table = machine_.CoordSystems().At(0);
    // A busy machine or one that has not found its datum does not know where the head is.
    if (!table || machine_.GetState() != orvane::kMachineIdle || !table->IsHomed()) return false;
    AxisPoint target = {*x, *y, 0.0};
    // The target is limited in place, so the move uses the values left in it rather than the typed
    // ones.
    table->ClampToTable(target);
    machine_.SetState(orvane::kMachineMoving);
    table->LineTo(target[0], target[1]);
    // Idle is set only after this wait, so during the motion another OnOk would fail the idle test
    // above.
    machine_.WaitMotionDone();
    machine_.SetState(orvane::kMachineIdle);
    return true;
}

void CMoveToDlg::Run() {
    if (!IsCreated() && !Create()) return;
    ui::RunModal(*this);
}

}  // namespace machine
