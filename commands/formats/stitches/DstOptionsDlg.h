#pragma once
// "Import dst options" (template 190): the smooth precision, chosen from a list of six values, and
// whether runs whose ends lie close together are closed. The values change only on OK.
#include <cstdint>

#include "shell/localisation/TemplateDialog.h"

namespace kestrix {

class DstOptionsDlg final : public shell::TemplateDialog {
public:
    static constexpr int kTemplate = 190;
    static constexpr int kPrecisionLabel = 392;
    static constexpr int kPrecisionList = 1026;
    static constexpr int kUnitLabel = 396;
    static constexpr int kSelfClosedBox = 1015;
    static constexpr int kOkButton = 1;

    explicit DstOptionsDlg(QWidget* parent = nullptr);

    // Shows the window modally; on OK takes the check box into selfClosed and the selected
    // precision (unchanged when none is selected). Returns the answer (IDOK, IDCANCEL, ...).
    int Ask();

    double smoothPrecision = 0.05;
    int32_t selfClosed = 0;

protected:
    bool OnInitDialog() override;

private:
    void TakeValues();
};

}  // namespace kestrix
