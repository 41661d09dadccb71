/*
 * Reads the company texts from the settings and builds the main window's title and icon from them.
 * UpdateMainTitle reads the texts afresh, takes the untitled state from g_ProjectUntitled and lets
 * MainTitle compose the string.
 */
#include "app/shell/frame/CompanyInfo.h"

#include <QIcon>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include "app/shell/frame/MainFrame.h"
#include "app/shell/program/ProgramSettings.h"
#include "app/shell/services/ProjectServices.h"

namespace shell {}

namespace orvane {

using namespace ::shell;

namespace {
constexpr const char* kSection = "CompanyInfo";
}  // namespace

CompanyInfo ReadCompanyInfo() {
    CompanyInfo info;
    info.telephone = ReadProfileString(kSection, "TelPhone", "+00 000 0000 0000");
    info.softName = ReadProfileString(kSection, "SoftName", "Orvane Laser CAD/CAM");
    info.companyName = ReadProfileString(kSection, "CompanyName", "Orvane Laser Systems");
    info.http = ReadProfileString(kSection, "Http", "www.orvane.example");
    return info;
}

std::string MainTitle(const CompanyInfo& info, bool untitled, std::string_view workName) {
    // With the texts S, C and H and the work name "part" the title is "S[C H]--part"; an untitled
    // work ends at the bracket.
    std::string title = info.softName + "[" + info.companyName + " " + info.http + "]";
    if (!untitled) title += "--" + std::string(workName);
    return title;
}

void UpdateMainTitle(std::string_view workName) { UpdateMainTitle(CMainFrame::Current(), workName); }

void UpdateMainTitle(QWidget* mainWindow, std::string_view workName) {
    if (!mainWindow) return;
    const CompanyInfo info = ReadCompanyInfo();
    // "[*]" is where the window shows an asterisk while the work has unsaved changes.
    mainWindow->setWindowTitle(QString::fromStdString(MainTitle(info, g_ProjectUntitled != 0, workName)) + "[*]");
    // The folder and the file name are joined as they are, so the folder has to end with its own
    // separator.
    const QPixmap picture(QString::fromStdString(GetModuleFolder() + "Title.ico"));
    if (!picture.isNull()) mainWindow->setWindowIcon(QIcon(picture));
}

}  // namespace orvane
