#pragma once
// The two dialogs of the automatic lead-line calculation, which edit the calculator's parameters
// in place: "Import line and export line Options" (template 472: the lead-in and lead-out shapes,
// the cut type and the overlap) and, from its "Advanced" button, "Advanced options" (template
// 30730: the start-point search, the kerf compensation and the checks). Edits are stored as their
// text converts (an unreadable text gives 0); nothing is range-checked.
#include <cstdint>
#include <string>

#include "commands/machining/LeadParameters.h"
#include "shell/localisation/TemplateDialog.h"

class QComboBox;

namespace kestrix {

class CAutoLeadAdvancedDlg final : public shell::TemplateDialog {
public:
    static constexpr int kTemplate = 30730;
    static constexpr int kStartAtCornerBox = 1049;
    static constexpr int kStartAtMidLineBox = 1053;
    static constexpr int kWidthEdit = 1064;
    static constexpr int kCornerList = 1057;
    static constexpr int kCheckDataBox = 1067;
    static constexpr int kCheckIntersectBox = 1066;

    CAutoLeadAdvancedDlg(AutoLeadParameters& parameters, QWidget* parent);

    // Runs the dialog; OK writes the values into the parameters. Answers the dialog's result.
    int DoModal();

    int16_t accepted = 0;

protected:
    bool OnInitDialog() override;

private:
    void TakeControls();
    void ShowControls();
    void Store();

    AutoLeadParameters& parameters_;
    int32_t startAtCorner_ = 0;
    int32_t startAtMidLine_ = 0;
    int32_t checkData_ = 0;
    int32_t checkIntersect_ = 0;
    std::string width_ = "0.0";
    QComboBox* corners_ = nullptr;
};

class CAutoLeadOptionsDlg final : public shell::TemplateDialog {
public:
    static constexpr int kTemplate = 472;
    static constexpr int kInTypeList = 1042;
    static constexpr int kInLengthEdit = 1035;
    static constexpr int kInAngleEdit = 1040;
    static constexpr int kOutTypeList = 1043;
    static constexpr int kOutLengthEdit = 1036;
    static constexpr int kOutAngleEdit = 1047;
    static constexpr int kCutTypeList = 1037;
    static constexpr int kOverlapRadio = 1050;
    static constexpr int kLeftSpaceRadio = 1051;
    static constexpr int kOverlapEdit = 1185;
    static constexpr int kAdvancedButton = 1069;

    CAutoLeadOptionsDlg(AutoLeadParameters& parameters, QWidget* parent);

    // Runs the dialog; OK writes the values into the parameters. Answers the dialog's result.
    int DoModal();

    // 1 after OK, or after OK of the advanced dialog when that was the last word.
    int16_t accepted = 0;

protected:
    bool OnInitDialog() override;

private:
    void TakeControls();
    void EnableAngles();
    void Store();
    void RunAdvanced();

    AutoLeadParameters& parameters_;
    QComboBox* inTypes_ = nullptr;
    QComboBox* outTypes_ = nullptr;
    QComboBox* cutTypes_ = nullptr;
    std::string inLength_, inAngle_, outLength_, outAngle_, overlap_;
    int32_t overlapChoice_ = -1;  // 0 "Overlap", 1 "Left space"
};

}  // namespace kestrix
