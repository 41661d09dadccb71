/*
 * Lets the user edit the joining tolerance and returns it. OnInitDialog shows the current value,
 * OnOK holds the dialog open until the field is acceptable, and Ask reads the field once more
 * after the modal run.
 */
#include "commands/edit/curves/UniteLinesOptionsDlg.h"

#include <QLineEdit>
#include <QPushButton>

#include "commands/base/library/KestrixModule.h"
#include "commands/base/library/TypedNumbers.h"
#include "platform/ui/ModalRunner.h"
#include "shell/settings/NumberText.h"

namespace kestrix {

namespace {
constexpr int kToleranceDecimals = 3;
}  // namespace

CUniteLinesOptionsDlg::CUniteLinesOptionsDlg(double tolerance, QWidget* parent)
    : shell::TemplateDialog(KestrixResources(), kTemplate, parent), tolerance_(tolerance) {}

bool CUniteLinesOptionsDlg::OnInitDialog() {
    if (g_ResourceManager) {
        g_ResourceManager->LocalizeDialog(this, kTemplate);
        g_ResourceManager->LocalizeControl(this, kTemplate, kToleranceLabel);
    }
    edit_ = qobject_cast<QLineEdit*>(GetDlgItem(kToleranceEdit));
    if (edit_) edit_->setText(QString::fromStdString(shell::FormatFixed(tolerance_, kToleranceDecimals)));
    if (auto* ok = qobject_cast<QPushButton*>(GetDlgItem(IDOK)))
        connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    return true;
}

// Zero is accepted, a negative number is not. The accepted value is kept in tolerance_, which
// OnInitDialog shows, while Ask takes its result from the text.
void CUniteLinesOptionsDlg::OnOK() {
    const auto value = ReadNumberField(this, edit_, NumberRange::kNotNegative);
    if (!value) return;
    tolerance_ = *value;
    done(IDOK);
}

std::optional<double> CUniteLinesOptionsDlg::Ask() {
    if (!IsCreated() && !Create()) return std::nullopt;
    if (ui::RunModal(*this) != IDOK) return std::nullopt;
    // A scripted answer skips OK's own check; the field is read by the same rule.
    const auto value = shell::ParseFiniteNumber(edit_ ? edit_->text().toStdString() : std::string());
    if (!value || *value < 0.0) return std::nullopt;
    return value;
}

}  // namespace kestrix
