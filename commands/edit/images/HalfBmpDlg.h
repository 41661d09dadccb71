#pragma once
// The "Half Bmp" dialog (template 470): the dot size and the scan gap of the halftone picture, kept
// as typed in section "HALF_BMP". A dot size whose whole part is not 1, 2 or 3, and a scan gap that
// is no positive number, are refused and the dialog stays open.
#include <optional>
#include <string>

#include "shell/localisation/TemplateDialog.h"

class QLineEdit;

namespace kestrix {

struct HalftoneRequest {
    int32_t dotSize = 3;
    float scanGap = 0.03f;
};

class HalfBmpDlg final : public shell::TemplateDialog {
public:
    static constexpr int kTemplate = 470;
    static constexpr int kDotSizeEdit = 1031;
    static constexpr int kScanGapEdit = 1032;

    explicit HalfBmpDlg(QWidget* parent);

    // Runs the dialog; the values after OK (the texts written back), nothing after Cancel.
    std::optional<HalftoneRequest> Ask();

protected:
    bool OnInitDialog() override;

private:
    void OnOK();
    // The request of the two texts; nothing, after the refusal was shown when `complain` is set,
    // when one of them cannot serve.
    std::optional<HalftoneRequest> ReadControls(bool complain);

    QLineEdit* dotSize_ = nullptr;
    QLineEdit* scanGap_ = nullptr;
};

}  // namespace kestrix
