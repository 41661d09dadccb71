/*
 * Runs the installer's main dialog, from the choice of edition and folder to the message about the
 * outcome. OnInitDialog reads the setup type and fills the controls; OnOK checks the folder and
 * passes it with the edition to InstallEdition, which sets up a local installer for that one run.
 * The result travels back as a number: 0 is failure, -1 ends without a message, kCancelledOutcome
 * has its own message, and other values from 0 up mean success.
 */
#include "setup/CSetupDlg.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

#include <cstdlib>

#include "platform/ui/ModalRunner.h"
#include "platform/win/TextCodec.h"
#include "setup/AcadInstaller.h"
#include "setup/CAboutDlg.h"
#include "setup/CorelInstaller.h"
#include "setup/ProgramInstaller.h"
#include "setup/SetupSession.h"
#include "setup/SetupSettings.h"

namespace setup {

CSetupDlg::CSetupDlg(QWidget* parent) : TemplateDialog(SetupResources(), IDD, parent) {}

bool CSetupDlg::OnInitDialog() {
    const shell::ResourceManager& localiser = SetupSession::Current().Localiser();
    localiser.LocalizeDialog(this, IDD);
    for (int control : {kEditionLabel, kPathLabel, kBrowseButton, kSetupButton, kCancelButton})
        localiser.LocalizeControl(this, IDD, control);
    localiser.LocalizeListItems(this, IDD, kEditionList);
    // The about entry: the window's own menu on Windows, the dialog's context menu here. Its
    // text comes from the table itself, not from the language file.
    if (const std::string* about = SetupResources().FindString(kAboutMenuText, win::SystemLanguageId());
        about && !about->empty()) {
        // The dialog is the action's parent and deletes it.
        auto* action = new QAction(QString::fromStdString(*about), this);
        connect(action, &QAction::triggered, this, [this] { OnAbout(); });
        addAction(action);
        setContextMenuPolicy(Qt::ActionsContextMenu);
    }
    setWindowIcon(QApplication::style()->standardIcon(QStyle::SP_DriveCDIcon));

    // Either lookup may give null, so the later uses test the pointers.
    editions_ = qobject_cast<QComboBox*>(GetDlgItem(kEditionList));
    path_ = qobject_cast<QLineEdit*>(GetDlgItem(kPathEdit));
    // Must be read before FillEditions, which depends on it. Text that is no number gives 0, the
    // type that offers all editions.
    setUpType_ = std::atoi(ReadSetupString("Setup", "SetUpType", "0").c_str());
    FillEditions();
    if (auto* setupButton = qobject_cast<QPushButton*>(GetDlgItem(kSetupButton)))
        connect(setupButton, &QPushButton::clicked, this, [this] { OnOK(); });
    if (auto* cancel = qobject_cast<QPushButton*>(GetDlgItem(kCancelButton)))
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    if (auto* browse = qobject_cast<QPushButton*>(GetDlgItem(kBrowseButton)))
        connect(browse, &QPushButton::clicked, this, [this] { OnBrowse(); });
    return true;
}

// For a setup type other than 0 the list stays empty and the default path is shown; the
// InstallPath setting is read only for type 0.
void CSetupDlg::FillEditions() {
    std::string installPath = DefaultInstallPath();
    if (setUpType_ == 0 && editions_) {
        // The order of the entries must match kAcadEdition, kCorelEdition and kProgramEdition,
        // because OnOK passes the list's index on as the edition.
        for (auto [key, text] : {std::pair{"AutoCADTip", "AutoCAD"}, std::pair{"CoreDrawTip", "CorelDraw"},
                                 std::pair{"OrvaneTip", "Orvane51"}})
            editions_->addItem(QString::fromStdString(ReadSetupString("Setup", key, text)));
        editions_->setCurrentIndex(kProgramEdition);
        installPath = InstallPathFromSetting(ReadSetupString("Setup", "InstallPath", installPath));
    }
    if (path_) path_->setText(QString::fromStdString(installPath));
}

std::string CSetupDlg::InstallPath() const { return path_ ? path_->text().toStdString() : std::string(); }

void CSetupDlg::OnOK() {
    const std::string installPath = TrimBlanks(InstallPath());
    // A relative folder would land wherever the installer happened to be started.
    if (installPath.empty() || installPath.front() != '/') {
        ShowWarning(kChoosePathMessage);
        // The dialog stays open, so that the path can be corrected.
        return;
    }
    // A setup type other than 0 has no entries to choose from and goes straight to the program
    // edition. Without a selection the -1 reaches InstallEdition's default case and ends as a
    // failure.
    const int edition = setUpType_ != 0 ? kProgramEdition : (editions_ ? editions_->currentIndex() : -1);
    const int outcome = InstallEdition(installPath, edition);
    // Tested first so that a cancelled run is not reported as success or failure; the constant
    // must stay distinct from -1 and from what the installers return.
    if (outcome == kCancelledOutcome)
        ShowWarning(kCancelledMessage);
    else if (outcome >= 0)
        ShowWarning(outcome ? kSucceededMessage : kFailedMessage);
    // Closes after a failed or cancelled installation too; only a refused path keeps the dialog
    // open.
    accept();
}

int CSetupDlg::InstallEdition(const std::string& installPath, int edition) {
    switch (edition) {
    case kAcadEdition:
        return InstallAcadEdition(installPath);
    case kCorelEdition:
        return InstallCorelEdition(installPath);
    case kProgramEdition: {
        ProgramInstaller installer;
        installer.SetOwner(this);
        installer.m_installPath = installPath;
        return Outcome(installer);
    }
    default:
        return 0;
    }
}

int CSetupDlg::InstallAcadEdition(const std::string& installPath) {
    AcadInstaller installer;
    // Fills the installer's members directly. Cancelling the product list also ends here, so the
    // operator sees this warning and then the failure message from OnOK.
    if (!ChooseAcadProduct(installer.m_acadFolder, installer.m_productCode)) {
        ShowWarning(kAcadInfoFailedMessage);
        return 0;
    }
    installer.SetOwner(this);
    installer.m_installPath = installPath;
    return Outcome(installer);
}

int CSetupDlg::InstallCorelEdition(const std::string& installPath) {
    CorelInstaller installer;
    if (!ChooseCorelProduct(installer.m_versionCode)) {
        ShowWarning(kCorelInfoFailedMessage);
        return 0;
    }
    installer.SetOwner(this);
    installer.m_installPath = installPath;
    const bool ask = std::atoi(ReadSetupString("Setup", "TipSetupChineseLanguage", "0").c_str()) != 0;
    // Yes gives 0. No gives 1, and so does a setting that leaves the question out.
    installer.m_language = ask && AskYesNo(kChineseQuestion) ? 0 : 1;
    // A version never run has said so; the program ends without an outcome.
    if (!installer.CheckHostRunOnce()) return -1;
    return Outcome(installer);
}

int CSetupDlg::Outcome(SetupInstaller& installer) {
    // Run comes before Cancelled(), which tells how that run ended and takes precedence over its
    // result.
    const int result = installer.Run();
    return installer.Cancelled() ? kCancelledOutcome : result;
}

void CSetupDlg::OnBrowse() {
    // A cancelled folder dialog gives an empty string, which leaves the path as it was.
    const std::string chosen = TrimBlanks(BrowseForFolder({}));
    if (!chosen.empty() && path_) path_->setText(QString::fromStdString(chosen));
}

void CSetupDlg::OnAbout() {
    CAboutDlg about(this);
    about.Create();
    ui::RunModal(about);
}

std::string BrowseForFolder(const std::string& title) {
    QFileDialog dialog(nullptr, QString::fromStdString(title));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    // Not accepting the dialog and accepting it without a selection both give an empty string.
    if (ui::RunModal(dialog) != QDialog::Accepted) return {};
    const QStringList chosen = dialog.selectedFiles();
    return chosen.isEmpty() ? std::string() : chosen.front().toStdString();
}

}  // namespace setup
