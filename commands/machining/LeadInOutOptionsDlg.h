#pragma once
// "Lead In/Out Options" (template 191), opened by the technics path editing tool: the lead-in and
// lead-out of the selected paths, the side they lie on, the overlap or gap at the start, and
// whether lead lines are calculated at all. The values come from the settings section
// AddInOutLead and then from the first selected path that is not a plain graphics contour. Apply
// writes them into the selected paths (see LeadOptionsApply.h); OK applies and closes.
//
// A length, angle or overlap that is not one finite number is refused with a message naming its
// field, and nothing is applied.
#include <cstdint>
#include <string>

#include "commands/base/DrawingAccess.h"
#include "commands/machining/LeadOptionsApply.h"
#include "shell/localisation/TemplateDialog.h"

class QComboBox;

namespace kestrix {

class CLeadInOutOptionsDlg final : public shell::TemplateDialog {
public:
    static constexpr int kTemplate = 191;
    static constexpr int kCalculateBox = 1032;
    static constexpr int kInTypeList = 1036;
    static constexpr int kInLengthEdit = 1183;
    static constexpr int kInAngleEdit = 1030;
    static constexpr int kOutTypeList = 1038;
    static constexpr int kOutLengthEdit = 1188;
    static constexpr int kOutAngleEdit = 1186;
    static constexpr int kDirectionList = 465;
    static constexpr int kDirectionLabel = 1052;
    static constexpr int kOverlapRadio = 1050;
    static constexpr int kLeftSpaceRadio = 1051;
    static constexpr int kOverlapEdit = 1185;
    static constexpr int kCopyButton = 228;
    static constexpr int kApplyButton = 464;

    explicit CLeadInOutOptionsDlg(QWidget* parent = nullptr);

    // Runs the dialog modally; answers IDOK or IDCANCEL.
    int DoModal();

    com::ComPtr<IZvApplication> application;

    // Whether Apply ran: false when a text was refused.
    bool OnApply();

protected:
    bool OnInitDialog() override;

private:
    void ReadDefaults(int16_t& startDirection);
    // Takes the values of the first selected path that is not a plain graphics contour; false
    // when there is none.
    bool ReadSelectedPath(int16_t& direction);
    void TakeControls();
    void ShowControls();
    void OnSelchangeInType();
    void OnSelchangeOutType();
    void OnCopyInToOut();
    void OnCalculate();
    void OnOK();
    // The field's text when it reads as a number; else the refusal is shown and false answered.
    bool AcceptNumber(int edit, int label);

    LeadOptionValues values_;
    QComboBox* inTypes_ = nullptr;
    QComboBox* outTypes_ = nullptr;
    QComboBox* directions_ = nullptr;
};

}  // namespace kestrix
