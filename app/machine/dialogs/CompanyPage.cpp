/*
 * Shows the company data and machine options on a settings page, saves the options and exports the
 * interface texts. Opening the page localises it, fills the fields from the settings and connects
 * the export button. Saving checks the interval before the first write, works out the new number
 * of coordinate systems, then writes the settings and updates the running applications where they
 * were given. The operator is told of a restart only when the system count or the split output
 * changed.
 */
#include "app/machine/dialogs/CompanyPage.h"

#include <QPushButton>
#include <limits>

#include "app/machine/LaserMachineApp.h"
#include "app/machine/dialogs/DialogFields.h"
#include "app/shell/frame/CompanyInfo.h"
#include "app/shell/program/ProgramResources.h"
#include "app/shell/program/ProgramSettings.h"
#include "app/technics/MachinePlanning.h"
#include "platform/ui/ModalRunner.h"
#include "platform/win/DataFolder.h"
#include "platform/win/TextCodec.h"
#include "shell/localisation/ModuleWords.h"
#include "shell/localisation/ResourceTextExporter.h"
#include "shell/settings/NumberText.h"

namespace machine {

namespace {

constexpr const char* kMachineControl = "MachineControl";
constexpr const char* kApplicationSetting = "ApplicationSetting";
constexpr int kSloganText = 177;
constexpr int kCompanyInfoHintText = 61965;
constexpr int kSystemsRestartText = 61785;
constexpr int kSecondsPerMinute = 60;
// The table is always the first system; the feed system the check adds comes next.
constexpr std::int32_t kTableOnly = 1;
constexpr std::int32_t kAddedFeedPosition = 1;

// The default passes through the same parsing as a stored text, so it is given as text too.
std::int32_t ReadSettingInt(const char* section, const char* key, const char* defaultText) {
    return shell::ParseInt(orvane::ReadProfileString(section, key, defaultText));
}

struct ExportedModule {
    const char* section;
    std::filesystem::path file;
};

}  // namespace

// Works on the count alone and moves nothing. With the check, a count of 1 becomes 2 and a count
// of 3 stays 3. Without it, a count of 3 with the feed at position 2 becomes 2, because the feed
// is last; with the feed at position 1 it stays 3, because another system follows. A count of 1 or
// less is returned unchanged when the check is off.
std::int32_t CoordSystemCountWithFeed(std::int32_t count, bool withFeed, std::int32_t feedPosition) {
    if (withFeed) return count > kTableOnly ? count : kTableOnly + 1;
    if (count <= kTableOnly) return count;
    // A position outside 1 to count - 1 is replaced by 1. So a count of 2 with position -1 takes
    // the feed to be at 1, which is the last place, and gives 1.
    const std::int32_t feed = feedPosition >= kTableOnly && feedPosition < count ? feedPosition : kAddedFeedPosition;
    return feed == count - 1 ? count - 1 : count;
}

int ExportLanguageFile(const std::filesystem::path& moduleFolder, const std::filesystem::path& programFile,
                       bool englishOnly) {
    // The exporter reads module files as data and never loads them, so the files are read where
    // they are: no copies to make and delete.
    const ExportedModule modules[] = {
        {"Marrowby", moduleFolder / "libMarrowby.so"},
        {shell::kCommandLibraryModuleWord, moduleFolder / "libKestrix.so"},
        {shell::kProgramModuleWord, programFile},
    };
    // The three modules share this one file, each under its own section name.
    const std::filesystem::path languageFile = win::DataFolder() / "language.ini";
    int written = 0;
    for (const ExportedModule& module : modules) {
        // Each module gets a fresh exporter, so no state passes from one module to the next.
        shell::ResourceTextExporter exporter;
        written += exporter.ExportModule(module.section, module.file, languageFile, englishOnly);
    }
    return written;
}

CCompanyPage::CCompanyPage(technics::MachinePlanning* dataApp, LaserMachineApp* machineApp, QWidget* parent)
    : COptionPage(orvane::OrvaneResources(), IDD, parent), dataApp_(dataApp), machineApp_(machineApp) {}

bool CCompanyPage::OnInitDialog() {
    LocalizeTemplate(*this);
    // Filling follows localising, so the values set here are the last texts the controls receive.
    FillFields();
    if (auto* exportButton = qobject_cast<QPushButton*>(GetDlgItem(kExport)))
        connect(exportButton, &QPushButton::clicked, this, [this] { ExportTexts(); });
    return true;
}

void CCompanyPage::FillFields() {
    // These three values are only shown: they are made read-only below, and SavePage stores none
    // of them.
    const orvane::CompanyInfo info = orvane::ReadCompanyInfo();
    SetFieldText(*this, kCompanyName, info.companyName);
    SetFieldText(*this, kTelephone, info.telephone);
    SetFieldText(*this, kWebsite, info.http);
    for (const int control : {kCompanyName, kTelephone, kWebsite, kElapsedTime}) MakeReadOnly(*this, control);
    // Fields that take no typing say why: they looked like any other.
    const QString fromTheMaker = QString::fromStdString(orvane::ProgramText(kCompanyInfoHintText));
    for (const int control : {kCompanyName, kTelephone, kWebsite})
        if (QWidget* field = GetDlgItem(control)) field->setToolTip(fromTheMaker);
    SetFieldText(*this, kSlogan, orvane::ProgramText(kSloganText));
    // The work timer counts whole minutes.
    const std::int32_t minutes = ReadSettingInt("Technics_Laser_Data", "MachineHasWorkMinute", "0");
    // The formatter is given seconds: 90 stored minutes become 5400.
    SetFieldText(*this, kElapsedTime, shell::FormatDuration(minutes * kSecondsPerMinute));
    SetChecked(*this, kAdvancedOptions, ReadSettingInt(kApplicationSetting, "UserHighConfige", "0") != 0);
    // The count alone decides this check: 1 leaves it clear, 2 or more sets it, whatever the
    // feed's stored position.
    SetChecked(*this, kFeed, ReadSettingInt(kMachineControl, "CoordSystemNumber", "1") > kTableOnly);
    SetChecked(*this, kSplitBlock, ReadSettingInt(kMachineControl, "SupportSplitBlockOutPut", "0") != 0);
    SetFieldText(*this, kDatumInterval, orvane::ReadProfileString(kMachineControl, "PerWorkTimesApplyHardHome", "0"));
    // The system language only preselects the choice; ExportTexts reads the English button at the
    // time of the export.
    SetChecked(*this, win::SystemLanguageId() == shell::kChineseLanguage ? kChinese : kEnglish, true);
}

// Returns 0 when the interval is refused, before anything is written, and 1 once all settings are
// stored.
int CCompanyPage::SavePage() {
    const auto interval = shell::ParseWholeNumber(FieldText(*this, kDatumInterval));
    // The upper limit is that of the 16-bit member that receives the interval further down, so the
    // cast there loses nothing: 32767 passes and 32768 is refused. An interval of 0 is accepted.
    if (!interval || *interval < 0 || *interval > std::numeric_limits<std::int16_t>::max()) {
        ShowParameterError(this);
        return 0;
    }
    // The stored count is read again because it is both the start of the calculation and the value
    // the new count is compared with.
    const std::int32_t count = ReadSettingInt(kMachineControl, "CoordSystemNumber", "1");
    // The feed system's position matters only where it may have systems after it.
    const std::int32_t feedPosition =
        count > kTableOnly + 1 ? ReadSettingInt(kMachineControl, "FeedCoordSystemOID", "-1") : kAddedFeedPosition;
    // With a stored count of 2 the position passed is 1, so clearing the check gives 1 and setting
    // it keeps 2.
    const std::int32_t systems = CoordSystemCountWithFeed(count, IsChecked(*this, kFeed), feedPosition);
    const std::int32_t splitBlock = IsChecked(*this, kSplitBlock) ? 1 : 0;
    // The machine makes its coordinate systems when the program starts, and the job's planning,
    // the machine and the panel take the split output then: the operator is told at the save.
    const bool restart = systems != count ||
                         splitBlock != (ReadSettingInt(kMachineControl, "SupportSplitBlockOutPut", "0") != 0 ? 1 : 0);
    orvane::WriteProfileInt(kMachineControl, "CoordSystemNumber", systems);
    const std::int32_t advanced = IsChecked(*this, kAdvancedOptions) ? 1 : 0;
    orvane::WriteProfileInt(kApplicationSetting, "UserHighConfige", advanced);
    // The running applications hold their own copies of the flag and the interval; setting them
    // here makes both values current without a restart.
    if (dataApp_) dataApp_->UserHighConfig() = advanced;
    orvane::WriteProfileInt(kMachineControl, "PerWorkTimesApplyHardHome", *interval);
    if (machineApp_) machineApp_->perWorkTimesApplyHardHome = static_cast<std::int16_t>(*interval);
    orvane::WriteProfileInt(kMachineControl, "SupportSplitBlockOutPut", splitBlock);
    // The note comes after all the writes, so the settings are already stored while it is on
    // screen.
    if (restart) ShowRestartNote(this, kSystemsRestartText);
    return 1;
}

// The link names the running program's own file. If it can't be read, this overload returns an
// empty path instead of throwing. The number of modules goes to a direct caller; the button's
// handler ignores it.
int CCompanyPage::ExportTexts() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    return ExportLanguageFile(win::ProgramFolder(), program, IsChecked(*this, kEnglish));
}

}  // namespace machine
