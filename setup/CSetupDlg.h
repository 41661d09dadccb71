#pragma once
// The installer's main dialog: the edition and the install folder, then one install.
#include <cstdint>
#include <string>

#include "shell/localisation/TemplateDialog.h"

class QComboBox;
class QLineEdit;

namespace setup {

class SetupInstaller;

class CSetupDlg : public shell::TemplateDialog {
public:
    static constexpr int IDD = 102;
    static constexpr int kEditionList = 1000;
    static constexpr int kPathEdit = 1003;
    static constexpr int kBrowseButton = 1013;
    static constexpr int kPathLabel = 1014;
    static constexpr int kEditionLabel = 1017;
    static constexpr int kSetupButton = 1;
    static constexpr int kCancelButton = 2;

    // The list index of each edition while SetUpType is 0.
    static constexpr int kAcadEdition = 0;
    static constexpr int kCorelEdition = 1;
    static constexpr int kProgramEdition = 2;

    explicit CSetupDlg(QWidget* parent = nullptr);

    int32_t SetUpType() const { return setUpType_; }
    // The install path as the edit control shows it.
    std::string InstallPath() const;

protected:
    bool OnInitDialog() override;

private:
    void FillEditions();
    void OnOK();
    void OnBrowse();
    void OnAbout();
    // The chosen edition's install: 1 success, 0 failure, -1 when the program ends without an
    // outcome (a host that was never run has said so itself), kCancelledOutcome when the
    // operator cancelled it.
    static constexpr int kCancelledOutcome = -2;
    int InstallEdition(const std::string& installPath, int edition);
    static int Outcome(SetupInstaller& installer);
    int InstallAcadEdition(const std::string& installPath);
    int InstallCorelEdition(const std::string& installPath);

    QComboBox* editions_ = nullptr;
    QLineEdit* path_ = nullptr;
    int32_t setUpType_ = 0;
};

// The system's folder chooser with that title; empty when the operator cancels.
std::string BrowseForFolder(const std::string& title);

}  // namespace setup
