/*
 * Works out the length per pulse by dividing a length by a pulse count. The opener fills the
 * public members before Ask and reads them back afterwards.
 */
#include "app/machine/dialogs/PulseUnitCalcDlg.h"

#include <QPushButton>

#include "app/machine/dialogs/DialogFields.h"
#include "app/shell/program/ProgramResources.h"
#include "platform/ui/ModalRunner.h"
#include "shell/settings/NumberText.h"

namespace machine {

namespace {
// The length is shown to the micrometre and a little finer.
constexpr int kLengthDecimals = 6;
}  // namespace

CPulseUnitCalcDlg::CPulseUnitCalcDlg(QWidget* parent) : TemplateDialog(orvane::OrvaneResources(), IDD, parent) {}

int CPulseUnitCalcDlg::Ask() {
    // A window that cannot be created answers like a cancel.
    if (!IsCreated() && !Create()) return IDCANCEL;
    return ui::RunModal(*this);
}

bool CPulseUnitCalcDlg::OnInitDialog() {
    LocalizeTemplate(*this);
    // The length is derived, not taken from lengthText: 6400 pulses at 0.00484375 show 31.000000.
    SetFieldNumber(*this, kLength, shell::ParseInt(pulseText) * pulseUnit, kLengthDecimals);
    SetFieldText(*this, kPulses, pulseText);
    if (auto* ok = qobject_cast<QPushButton*>(GetDlgItem(IDOK)))
        connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    if (auto* cancel = qobject_cast<QPushButton*>(GetDlgItem(IDCANCEL)))
        connect(cancel, &QPushButton::clicked, this, [this] { done(IDCANCEL); });
    CenterWindow();
    return true;
}

void CPulseUnitCalcDlg::OnOK() {
    FieldReader reader(*this);
    const double length = reader.Positive(kLength);
    const std::int32_t pulses = reader.PositiveWhole(kPulses);
    if (!reader.Ok()) {
        ShowParameterError(this);
        return;
    }
    lengthText = FieldText(*this, kLength);
    pulseText = FieldText(*this, kPulses);
    // Ok has ruled out a zero count before this division. A length of 24.8 over 6400 pulses gives
    // 0.003875.
    pulseUnit = length / pulses;
    accepted = true;
    done(IDOK);
}

}  // namespace machine
