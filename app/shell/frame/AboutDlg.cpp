/*
 * Shows the program's name, company, telephone and version in a dialog built from a template.
 * ShowAboutDialog creates and runs it, and OnInitDialog localises it before writing these texts,
 * so the written values are the ones that stay.
 */
#include "app/shell/frame/AboutDlg.h"

#include <QString>

#include "app/shell/frame/CompanyInfo.h"
#include "app/shell/program/ProgramResources.h"
#include "platform/ui/ModalRunner.h"
#include "shell/localisation/ControlNumbers.h"

namespace shell {}

namespace orvane {

using namespace ::shell;

namespace {
constexpr int kVersionText = 61545;
}  // namespace

CAboutDlg::CAboutDlg(QWidget* parent) : TemplateDialog(OrvaneResources(), IDD, parent) {}

bool CAboutDlg::OnInitDialog() {
    if (g_ResourceManager) {
        g_ResourceManager->LocalizeDialog(this, IDD);
        for (const int control : {1036, 1038, 1}) g_ResourceManager->LocalizeControl(this, IDD, control);
    }
    const CompanyInfo info = ReadCompanyInfo();
    // The table points into info, so info has to outlive the loop below.
    const std::pair<int, const std::string*> texts[] = {
        {kTelephone, &info.telephone}, {kSoftName, &info.softName}, {kCompanyName, &info.companyName}};
    for (const auto& [control, text] : texts)
        if (QWidget* item = GetDlgItem(control)) SetWindowText(item, *text);
    // The version takes the place of the lowest-numbered marker, such as %1, in the program text.
    if (QWidget* item = GetDlgItem(kVersion))
        SetWindowText(item, QString::fromStdString(ProgramText(kVersionText)).arg(ORVANE_VERSION).toStdString());
    return true;
}

void ShowAboutDialog(QWidget* parent) {
    CAboutDlg dialog(parent);
    if (dialog.Create()) ui::RunModal(dialog);
}

}  // namespace orvane
