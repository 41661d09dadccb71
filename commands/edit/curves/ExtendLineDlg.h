#pragma once
// The "Extend Line" dialog (template 468): where the line grows (Start, End or Mid) and by how much.
// A length that is no number, not finite, or that would shorten the line to nothing or less is
// refused and the dialog stays open.
#include <optional>

#include "shell/localisation/TemplateDialog.h"

class QLineEdit;

namespace kestrix {

struct ExtendRequest {
    int32_t type = 0;  // 0 start, 1 end, any other value both ends by half each
    double length = 0.0;
};

class CExtendLineDlg final : public shell::TemplateDialog {
public:
    static constexpr int kTemplate = 468;
    static constexpr int kStartButton = 1037;
    static constexpr int kEndButton = 1039;
    static constexpr int kMidButton = 1041;
    static constexpr int kLengthEdit = 1033;

    // lineLength: the length of the line to extend, below which a negative length is refused.
    CExtendLineDlg(const ExtendRequest& values, double lineLength, QWidget* parent);

    // Runs the dialog; the request after OK, nothing after Cancel.
    std::optional<ExtendRequest> Ask();

protected:
    bool OnInitDialog() override;

private:
    void OnOK();
    // The length typed, when it is acceptable.
    std::optional<double> AcceptableLength(double typed) const;

    ExtendRequest values_;
    double lineLength_;
    QLineEdit* edit_ = nullptr;
};

}  // namespace kestrix
