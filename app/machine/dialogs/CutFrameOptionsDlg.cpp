/*
 * Asks the operator for the texts of a frame cut and reports whether to cut, to save or to do
 * nothing. The dialog edits its own copy of the fields, which the table of controls and members
 * ties to the edit fields for showing, checking and storing alike. Cut and Save both go through
 * Close, which ends the dialog only when all four entries are numbers; Run then hands the copy to
 * the caller.
 */
#include "app/machine/dialogs/CutFrameOptionsDlg.h"

#include <QPushButton>
#include <utility>

#include "app/machine/Machine.h"
#include "app/machine/coords/CoordSystemManager.h"
#include "app/machine/coords/TwoAxisCoordSystem.h"
#include "app/machine/dialogs/DialogFields.h"
#include "app/shell/program/ProgramResources.h"
#include "platform/ui/ModalRunner.h"

namespace machine {

namespace {

// Each edit field with the text it holds.
std::pair<int, std::string CutFrameFields::*> const kTexts[] = {
    {CCutFrameOptionsDlg::kSpeed, &CutFrameFields::speed},
    {CCutFrameOptionsDlg::kPower, &CutFrameFields::power},
    {CCutFrameOptionsDlg::kPower2, &CutFrameFields::power2},
    {CCutFrameOptionsDlg::kBlank, &CutFrameFields::offsetLength},
};

}  // namespace

bool HasSecondLaser(const CoordSystemManager& systems) {
    // The cast gives null for a missing main system or one of another type, and both count as no
    // second laser.
    const auto* table = dynamic_cast<const TwoAxisCoordSystem*>(systems.GetMainCoordSystem());
    return table && table->GetOverlapLength() > 0.0;
}

CCutFrameOptionsDlg::CCutFrameOptionsDlg(const CutFrameFields& fields, bool secondLaser, QWidget* parent)
    : TemplateDialog(orvane::OrvaneResources(), IDD, parent), fields_(fields), secondLaser_(secondLaser) {}

bool CCutFrameOptionsDlg::OnInitDialog() {
    LocalizeTemplate(*this);
    for (const auto& [control, text] : kTexts) SetFieldText(*this, control, fields_.*text);
    // The second power is shown even when it can't be edited, and Close still checks its text.
    EnableField(*this, kPower2, secondLaser_);
    const std::pair<int, CutFrameAnswer> buttons[] = {{kCut, CutFrameAnswer::Cut}, {kSave, CutFrameAnswer::Save}};
    // Named in the capture: clang before 16 does not let a lambda reach a structured binding.
    for (const auto& [control, answer] : buttons)
        if (auto* button = qobject_cast<QPushButton*>(GetDlgItem(control)))
            connect(button, &QPushButton::clicked, this, [this, chosen = answer] { Close(chosen); });
    CenterWindow();
    return true;
}

void CCutFrameOptionsDlg::Close(CutFrameAnswer answer) {
    FieldReader reader(*this);
    // The numbers are read only to test them and their values are dropped; the reader keeps any
    // failure until the check below.
    for (const auto& entry : kTexts) reader.Number(entry.first);
    if (!reader.Ok()) {
        ShowParameterError(this);
        return;
    }
    // Runs only after all four passed, so the copy never holds a mix of new and refused entries.
    // The texts are kept as typed, not reformatted.
    for (const auto& [control, text] : kTexts) fields_.*text = FieldText(*this, control);
    answer_ = answer;
    done(answer == CutFrameAnswer::Cut ? kCut : kSave);
}

CutFrameAnswer CCutFrameOptionsDlg::Run(CutFrameFields& fields) {
    if (!IsCreated() && !Create()) return CutFrameAnswer::Closed;
    // Escape and closing the window don't pass through Close, so this value must be set before the
    // dialog runs; otherwise a second run could return the answer of the first.
    answer_ = CutFrameAnswer::Closed;
    ui::RunModal(*this);
    if (answer_ != CutFrameAnswer::Closed) fields = fields_;
    return answer_;
}

CutFrameAnswer CutFrameOptionsRunner::Run(CutFrameFields& fields) {
    const auto* machine = dynamic_cast<const Machine*>(g_Machine);
    // Without a machine of this type the dialog still opens, with the second power disabled.
    CCutFrameOptionsDlg dialog(fields, machine && HasSecondLaser(machine->CoordSystems()));
    return dialog.Run(fields);
}

}  // namespace machine
