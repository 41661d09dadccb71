#pragma once
// The "CompanyInfo" keys of the settings, and the main window's title built from them.
#include <string>
#include <string_view>

class QWidget;

namespace shell {}

namespace orvane {

using namespace ::shell;

struct CompanyInfo {
    std::string telephone;
    std::string softName;
    std::string companyName;
    std::string http;
};

// Reads "TelPhone", "SoftName", "CompanyName" and "Http" in this order; a missing key is written
// back with its default.
CompanyInfo ReadCompanyInfo();

// "SoftName[CompanyName Http]" while the work is untitled, else with "--" and the work name.
std::string MainTitle(const CompanyInfo& info, bool untitled, std::string_view workName);

// Sets the main window's title, with the mark of unsaved changes, and, when "Title.ico" of the
// data folder loads, its icon. Nothing happens without a main window.
void UpdateMainTitle(std::string_view workName);
void UpdateMainTitle(QWidget* mainWindow, std::string_view workName);

}  // namespace orvane
