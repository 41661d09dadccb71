#pragma once
// The "Modify Node" dialog (template 172) of the node tool: the picked node's position, old (shown,
// not editable) and new (typed), both with four decimals. A new position that is not two finite
// numbers is refused with "Please enter a number." and the dialog stays open.
#include <optional>

#include "platform/ge/Point2d.h"
#include "shell/localisation/TemplateDialog.h"

class QLineEdit;

namespace kestrix {

class ModifyNodeDlg final : public shell::TemplateDialog {
public:
    static constexpr int kTemplate = 172;
    static constexpr int kOldX = 317;
    static constexpr int kOldY = 320;
    static constexpr int kNewX = 331;
    static constexpr int kNewY = 336;

    ModifyNodeDlg(double x, double y, QWidget* parent);

    // Runs the dialog through the one modal door: the typed point after OK, nothing after Cancel.
    std::optional<ge::Point2d> Ask();

protected:
    bool OnInitDialog() override;

private:
    void OnOK();
    // Both new values, when both are numbers.
    std::optional<ge::Point2d> Typed() const;

    ge::Point2d old_;
    QLineEdit* newX_ = nullptr;
    QLineEdit* newY_ = nullptr;
};

}  // namespace kestrix
