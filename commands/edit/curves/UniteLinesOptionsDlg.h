#pragma once
// The "Unite lines options" dialog (template 197): the joining tolerance of the combine command.
// The template has only OK; Escape and the close box cancel. A tolerance that is no number, not
// finite or negative is refused and the dialog stays open.
#include <optional>

#include "shell/localisation/TemplateDialog.h"

class QLineEdit;

namespace kestrix {

class CUniteLinesOptionsDlg final : public shell::TemplateDialog {
public:
    static constexpr int kTemplate = 197;
    static constexpr int kToleranceEdit = 242;
    static constexpr int kToleranceLabel = 240;

    CUniteLinesOptionsDlg(double tolerance, QWidget* parent);

    // Runs the dialog; the tolerance after OK, nothing after a cancel.
    std::optional<double> Ask();

protected:
    bool OnInitDialog() override;

private:
    void OnOK();

    double tolerance_;
    QLineEdit* edit_ = nullptr;
};

}  // namespace kestrix
