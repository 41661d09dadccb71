#pragma once
// The company and machine-options page (330): the company's name, telephone and website, a
// slogan, the machine's total work time, the advanced options, the feed system, split-block
// output and the automatic datum interval; and the export of every user-interface text of the
// program and its libraries into the language file.
//
// Apply refuses an interval that is no whole number from 0 to 32767 with "Parameter error!" and
// stores nothing. The feed check adds or removes only the feed system: the other coordinate
// systems stay, and a feed system that other systems follow stays too, since removing it would
// renumber them.
#include <cstdint>
#include <filesystem>

#include "shell/widgets/COptionPage.h"

namespace technics {
class MachinePlanning;
}

namespace machine {

class LaserMachineApp;

// The number of coordinate systems after the feed check: with the check, at least the table and
// the feed system; without it, one fewer when the feed system (at feedPosition, else the second)
// is the last.
std::int32_t CoordSystemCountWithFeed(std::int32_t count, bool withFeed, std::int32_t feedPosition);

// Writes the texts of the object-extension library, the command library and the program (the
// files in moduleFolder and programFile) into "language.ini" of the data folder, English only
// or English followed by Chinese. The number of modules whose texts were written.
int ExportLanguageFile(const std::filesystem::path& moduleFolder, const std::filesystem::path& programFile,
                       bool englishOnly);

class CCompanyPage : public shell::COptionPage {
public:
    static constexpr int IDD = 330;
    static constexpr int kCompanyName = 496;
    static constexpr int kTelephone = 497;
    static constexpr int kWebsite = 498;
    static constexpr int kSlogan = 499;
    static constexpr int kElapsedTime = 500;
    static constexpr int kAdvancedOptions = 1031;
    static constexpr int kFeed = 1033;
    static constexpr int kSplitBlock = 8207;
    static constexpr int kDatumInterval = 8348;
    static constexpr int kChinese = 511;
    static constexpr int kEnglish = 512;
    static constexpr int kExport = 509;

    // The applications take the advanced-options flag and the datum interval along with the
    // settings; either may be null.
    CCompanyPage(technics::MachinePlanning* dataApp, LaserMachineApp* machineApp, QWidget* parent = nullptr);

    int SavePage() override;
    // The text export of button 509, with the program's own files.
    int ExportTexts();

protected:
    bool OnInitDialog() override;

private:
    void FillFields();

    technics::MachinePlanning* dataApp_;
    LaserMachineApp* machineApp_;
};

}  // namespace machine
