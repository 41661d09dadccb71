#pragma once
// "ServoDriver Parameter Setting" (289): the servo loop of the X and Y axes in the card's section.
// OK stores all eighteen values and keeps the dialog open; only Cancel closes it. A field that
// is no number refuses the whole entry and stores nothing.
#include <array>

#include "shell/localisation/TemplateDialog.h"

namespace machine {

class CServoParamDlg : public shell::TemplateDialog {
public:
    static constexpr int IDD = 289;
    static constexpr int kOk = 1059;
    static constexpr int kCancel = 8217;
    // The fields in the order of the stored keys.
    static constexpr std::array<int, 18> kFields = {1005, 1006, 1020, 1021, 1007, 1008, 1009, 1010, 1011,
                                                    1012, 1018, 1019, 1015, 1016, 1013, 1014, 1022, 1023};

    explicit CServoParamDlg(QWidget* parent = nullptr);

    void Run();
    // True when every field held a number and all were stored.
    bool OnOk();

protected:
    bool OnInitDialog() override;
};

}  // namespace machine
