/*
 * Shows and stores the servo parameters of the card's settings section. The control ids in kFields
 * and the entries of kServoKeys are walked with one index, so both lists must keep the same order
 * and a new value needs an entry in each.
 */
#include "app/machine/dialogs/ServoParamDlg.h"

#include <QPushButton>
#include <optional>

#include "app/machine/base/MachineSettings.h"
#include "app/machine/cards/Step40Card.h"
#include "app/machine/dialogs/DialogFields.h"
#include "app/shell/program/ProgramResources.h"
#include "app/shell/program/ProgramSettings.h"
#include "platform/ui/ModalRunner.h"
#include "shell/settings/NumberText.h"

namespace machine {

namespace {
constexpr const char* kServoSection = "Step40Card_0";
// As the values are stored.
constexpr int kShownDecimals = 6;
}  // namespace

CServoParamDlg::CServoParamDlg(QWidget* parent) : TemplateDialog(orvane::OrvaneResources(), IDD, parent) {}

bool CServoParamDlg::OnInitDialog() {
    LocalizeTemplate(*this);
    // Each kServoKeys entry holds the key first and then the default handed to the read.
    for (std::size_t n = 0; n < kFields.size(); ++n)
        SetFieldText(
            *this, kFields[n],
            shell::FormatFixed(ReadDoubleSetting(kServoSection, kServoKeys[n][0], kServoKeys[n][1]), kShownDecimals));
    OnClick(*this, kOk, [this] { OnOk(); });
    OnClick(*this, kCancel, [this] { done(kCancel); });
    CenterWindow();
    return true;
}

bool CServoParamDlg::OnOk() {
    // Parsing and storing are separate passes: in a single loop, a bad last field would be found
    // after the seventeen before it had been written.
    std::array<double, kFields.size()> values{};
    for (std::size_t n = 0; n < kFields.size(); ++n) {
        const std::optional<double> value = shell::ParseFiniteNumber(FieldText(*this, kFields[n]));
        if (!value) {
            ShowParameterError(this);
            return false;
        }
        values[n] = *value;
    }
    for (std::size_t n = 0; n < kFields.size(); ++n)
        orvane::WriteProfileDouble(kServoSection, kServoKeys[n][0], values[n]);
    return true;
}

void CServoParamDlg::Run() {
    if (!IsCreated() && !Create()) return;
    ui::RunModal(*this);
}

}  // namespace machine
