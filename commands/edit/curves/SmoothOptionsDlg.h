#pragma once
// The "Smooth options" dialog (template 221): one of three smoothing levels. The template has only
// OK; Escape and the close box cancel.
#include <optional>

#include "shell/localisation/TemplateDialog.h"

class QComboBox;

namespace kestrix {

class CSmoothOptionsDlg final : public shell::TemplateDialog {
public:
    static constexpr int kTemplate = 221;
    static constexpr int kLevelList = 265;

    CSmoothOptionsDlg(int32_t level, QWidget* parent);

    // Runs the dialog; the chosen level after OK, nothing after a cancel.
    std::optional<int32_t> Ask();

protected:
    bool OnInitDialog() override;

private:
    int32_t level_;
    QComboBox* list_ = nullptr;
};

}  // namespace kestrix
