#pragma once
// The setup tool's dialog (template 102): what the install does and on which platform, the
// install and exit buttons, the status line and the progress bar. Its about box (template 100) is
// reached from the window's context menu. Controls carry their numbers (1001 status, 1002
// instructions, 1003 label, 1005 install, 1007 platform line, 1 exit).
#include <QDialog>

#include "tools/SetupKmx40/DriverSetup.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace setupkmx {

class CSetupKmx40Dlg : public QDialog, private SetupProgress {
public:
    static constexpr int kTemplate = 102;
    static constexpr int kAboutTemplate = 100;
    static constexpr int kStatusControl = 1001;
    static constexpr int kInstructionsControl = 1002;
    static constexpr int kLabelControl = 1003;
    static constexpr int kSetupControl = 1005;
    static constexpr int kPlatformControl = 1007;
    static constexpr int kExitControl = 1;  // IDOK

    // Names the settings file to Inkwell and fills the texts.
    explicit CSetupKmx40Dlg(SetupOptions options, QWidget* parent = nullptr);

    // The install button's work: check, install the rule, report in the status line.
    void OnSetup();
    // The about box, through the modal runner.
    void OnAbout();

private:
    void BuildControls();
    void FillTexts();

    void SetRange(int low, int high) override;
    void Step() override;
    void ShowStatus(int textNumber) override;

    DriverSetup setup_;
    QLabel* status_ = nullptr;
    QLabel* instructions_ = nullptr;
    QLabel* label_ = nullptr;
    QLabel* platform_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QPushButton* setupButton_ = nullptr;
    QPushButton* exitButton_ = nullptr;
};

}  // namespace setupkmx
