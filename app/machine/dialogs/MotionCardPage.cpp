/*
 * Shows and stores the motion-card settings, most of them in a section chosen by the card model.
 * The index in the model list ties everything together: LoadPage derives it from the stored
 * driver, variant and stand-alone flag, and SavePage looks up in kCardEntries what to write for
 * it. For the stand-alone controller, g_ConfigNumber selects which machine's settings are in use,
 * so it has to be set before settings are read or written. Changing the machine reloads the other
 * pages, and changing the number of machines rewrites the stand-alone settings of each stored
 * configuration.
 */
#include "app/machine/dialogs/MotionCardPage.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <array>
#include <filesystem>

#include "app/machine/Machine.h"
#include "app/machine/cards/Step40Card.h"
#include "app/machine/coords/CoordSystem.h"
#include "app/machine/coords/CoordSystemManager.h"
#include "app/machine/dialogs/DialogFields.h"
#include "app/machine/dialogs/ServoParamDlg.h"
#include "app/shell/program/ProgramResources.h"
#include "app/shell/program/ProgramSettings.h"
#include "app/technics/MachinePlanning.h"
#include "app/technics/processes/TechnicsManager.h"
#include "platform/ui/ModalRunner.h"
#include "platform/win/DataFolder.h"
#include "shell/localisation/ResourceManager.h"
#include "shell/settings/NumberText.h"
#include "shell/widgets/CPageTabCtrl.h"

namespace machine {

namespace {

constexpr const char* kStep40Section = "Step40Card_0";
constexpr const char* kLxSection = "Step40LXCard_0";
constexpr const char* kStep40Driver = "Step40Card";
constexpr const char* kLxDriver = "Step40LXCard";
constexpr const char* kCardApplicationSection = "ApplicationSetting";
constexpr int kStandAloneRestartText = 61782;
constexpr int kCardModelRestartText = 61784;
// The items of the level and laser lists, in their order: what the settings store is the index.
constexpr int kLowerLevelText = 61800;
constexpr int kHighLevelText = 61801;
constexpr int kLaserModelTexts[] = {61802, 61803, 61804, 61805, 61806};
constexpr int kInputCount = 14;
constexpr int kOutputCount = 10;

// The position in a table is the number in the section name: the first value, 38, goes to
// MotionInputIO_0 and the last, 27, to MotionInputIO_13. The array lengths are fixed by the counts
// above, which also bound the loops in AssignIoTable.
constexpr std::array<std::int32_t, kInputCount> kStandardInputs = {38, 46, 40, 36, 44, 8, 12, 1, 1, 29, 31, 10, 42, 27};
constexpr std::array<std::int32_t, kOutputCount> kStandardOutputs = {15, 18, 150, -1, -1, -1, -1, -1, -1, -1};
constexpr std::array<std::int32_t, kInputCount> kLxInputs = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
constexpr std::array<std::int32_t, kOutputCount> kLxOutputs = {15, 18, 150, 3, 5, 6, -1, 2, -1, -1};

// The section and driver of each Motion-Card entry, and the variant code it stores; the
// stand-alone controller is the standard card's second variant.
struct CardEntry {
    const char* section;
    const char* driver;
    std::string_view variant;
};
// Indexed by the item chosen in the model list, so the order must match the names filled in by
// OnInitDialog and the constants kLxEntry and kStandAloneEntry. Entries 1 and 3 hold the same
// values; OutPutWorkFile is what tells them apart when the page is loaded.
const std::array<CardEntry, 4> kCardEntries = {{
    {kStep40Section, kStep40Driver, kStep40VariantCodes[0]},
    {kStep40Section, kStep40Driver, kStep40VariantCodes[1]},
    {kLxSection, kLxDriver, kStep40VariantCodes[2]},
    {kStep40Section, kStep40Driver, kStep40VariantCodes[1]},
}};

void FillList(shell::TemplateDialog& page, int control, const QStringList& items) {
    auto* list = qobject_cast<QComboBox*>(page.GetDlgItem(control));
    if (!list) return;
    list->clear();
    list->addItems(items);
    // Localizing comes after the items are added, since it works on the list's items; without a
    // resource manager the given texts stay.
    if (g_ResourceManager) g_ResourceManager->LocalizeListItems(&page, page.TemplateNumber(), control);
}

// Gives -1 both when the control is missing and when nothing is selected, so callers have to
// handle -1 before using the result as an index.
int ChosenItem(const shell::TemplateDialog& page, int control) {
    const auto* list = qobject_cast<const QComboBox*>(page.GetDlgItem(control));
    return list ? list->currentIndex() : -1;
}

void ChooseItem(shell::TemplateDialog& page, int control, int item) {
    if (auto* list = qobject_cast<QComboBox*>(page.GetDlgItem(control))) list->setCurrentIndex(item);
}

std::int32_t SettingInt(std::string_view section, std::string_view key, std::string_view defaultText) {
    return shell::ParseInt(orvane::ReadProfileString(section, key, defaultText));
}

// The stand-alone controller's settings, written into the file of the current configuration.
void WriteStandAloneSettings(const std::string& machineCount) {
    orvane::WriteProfileString(kStep40Section, "TJCardNumber", machineCount);
    orvane::WriteProfileString("MotionCard_0", "MotionCard_Name", kStep40Driver);
    orvane::WriteProfileString(kCardApplicationSection, "OutPutWorkFile", "1");
    // Entry 1 supplies the variant here; it is the same code as that of the stand-alone entry, 3.
    orvane::WriteProfileString(kStep40Section, "CardVer", kCardEntries[1].variant);
    AssignIoTable(IoTable::kStandard);
}

}  // namespace

// Overwrites the whole assignment, all 14 inputs and 10 outputs, so whatever the operator had set
// there is lost. Callers decide when that is acceptable.
void AssignIoTable(IoTable table) {
    const bool lx = table == IoTable::kLX;
    const auto& inputs = lx ? kLxInputs : kStandardInputs;
    const auto& outputs = lx ? kLxOutputs : kStandardOutputs;
    for (int n = 0; n < kInputCount; ++n)
        orvane::WriteProfileLong("MotionInputIO_" + std::to_string(n), "MotionCard_InputIOOID", inputs[n]);
    for (int n = 0; n < kOutputCount; ++n)
        orvane::WriteProfileLong("MotionOutputIO_" + std::to_string(n), "MotionCard_OutputIOOID", outputs[n]);
}

CMotionCardPage::CMotionCardPage(Machine* machine, technics::MachinePlanning* dataApp, shell::CPageTabCtrl* pages,
                                 QWidget* parent)
    : COptionPage(orvane::OrvaneResources(), IDD, parent), machine_(machine), dataApp_(dataApp), pages_(pages) {}

bool CMotionCardPage::OnInitDialog() {
    LocalizeTemplate(*this);
    // The order here is the order of kCardEntries; a model inserted in one place needs the same
    // position in the other.
    FillList(*this, kMotionCard, {"Kmx40-RC", "Kmx40-RB", "Kmx40-RA", "Kmx7720"});
    const auto text = [](int number) { return QString::fromStdString(orvane::ProgramText(number)); };
    const QStringList levels = {text(kLowerLevelText), text(kHighLevelText)};
    FillList(*this, kIoLevel, levels);
    FillList(*this, kLimitLevel, levels);
    QStringList models;
    for (const int number : kLaserModelTexts) models << text(number);
    FillList(*this, kLaserModel, models);
    SetFieldText(*this, kMaxPower, "100.0");
    SetFieldText(*this, kMachineNumber, "1");
    LoadPage();
    UpdateControls();
    // Connected after LoadPage, so filling in the stored model does not call the handler; the
    // explicit UpdateControls above covers the first state.
    if (auto* card = qobject_cast<QComboBox*>(GetDlgItem(kMotionCard)))
        connect(card, &QComboBox::currentIndexChanged, this, [this] { UpdateControls(); });
    // The activated signal comes from a choice by the user and not from setCurrentIndex. LoadPage
    // and SavePage can therefore set the list without starting a reload of all pages.
    if (auto* code = qobject_cast<QComboBox*>(GetDlgItem(kMachineCode)))
        connect(code, &QComboBox::activated, this, [this] { OnMachineCodeChanged(); });
    // For the same reason textEdited is used: it is not emitted when the program sets the text, so
    // the correction to 1 in the handler does not call it again.
    if (auto* count = qobject_cast<QLineEdit*>(GetDlgItem(kMachineNumber)))
        connect(count, &QLineEdit::textEdited, this, [this] { OnMachineNumberChanged(); });
    OnClick(*this, kUniteConfig, [this] { OnUniteConfig(); });
    OnClick(*this, kServo, [] {
        CServoParamDlg dialog;
        dialog.Run();
    });
    return true;
}

void CMotionCardPage::LoadPage() {
    // Stays -1 when the stored driver is neither of the two known ones. The list then shows no
    // model, the levels come from the standard card's section, and SavePage writes no card
    // settings until a model is chosen.
    int entry = -1;
    std::string section = kStep40Section;
    // The stand-alone flag is tested first because that controller stores the same driver and
    // variant as entry 1 and would otherwise be shown as that card.
    if (SettingInt(kCardApplicationSection, "OutPutWorkFile", "0") == 1) {
        entry = kStandAloneEntry;
    } else {
        const QString driver =
            QString::fromStdString(orvane::ReadProfileString("MotionCard_0", "MotionCard_Name", kStep40Driver));
        if (driver.compare(kStep40Driver, Qt::CaseInsensitive) == 0) {
            // Any variant other than the first counts as entry 1, including a code that is not in
            // the table.
            entry =
                orvane::ReadProfileString(kStep40Section, "CardVer", kCardEntries[0].variant) == kCardEntries[0].variant
                    ? 0
                    : 1;
        } else if (driver.compare(kLxDriver, Qt::CaseInsensitive) == 0) {
            entry = kLxEntry;
            section = kLxSection;
        }
    }
    ChooseItem(*this, kMotionCard, entry);
    // Any stored value other than 0 selects the second item, so a stored 5 is shown as 1 and
    // written back as 1 by the next save.
    ChooseItem(*this, kIoLevel, SettingInt(section, "ValidIOLevel", "0") != 0 ? 1 : 0);
    ChooseItem(*this, kLimitLevel, SettingInt(section, "ValidLimitLevel", "0") != 0 ? 1 : 0);
    ChooseItem(*this, kLaserModel, SettingInt(section, "LaserPowerMode", "0"));
    SetFieldText(*this, kMaxPower, orvane::ReadProfileString(section, "LaserMaxPower", "100"));
    // The number of machines is read from the standard card's section whatever the model, as the
    // stand-alone controller keeps it there.
    SetFieldText(*this, kMachineNumber, orvane::ReadProfileString(kStep40Section, "TJCardNumber", "1"));
    FillMachineCodeList();
}

void CMotionCardPage::FillMachineCodeList() {
    auto* list = qobject_cast<QComboBox*>(GetDlgItem(kMachineCode));
    if (!list) return;
    // Clearing and refilling moves the current index several times; the blocker keeps these steps
    // from reaching the list's listeners until the method ends.
    const QSignalBlocker quiet(list);
    list->clear();
    const std::int32_t machines = SettingInt(kStep40Section, "TJCardNumber", "1");
    for (std::int32_t n = 0; n < machines; ++n) {
        const std::string code = orvane::ReadProfileString(kStep40Section, "TJCARD_NUMBER_" + std::to_string(n), "0");
        // Labels count from 1 while the keys count from 0. With two machines and no stored codes
        // the list reads 1-0 and 2-0.
        list->addItem(QString::fromStdString(std::to_string(n + 1) + "-" + code));
    }
    // When the number of machines has shrunk below the current configuration, no item is selected.
    // For example, configuration 2 with two items gives -1.
    list->setCurrentIndex(g_ConfigNumber < list->count() ? g_ConfigNumber : -1);
}

void CMotionCardPage::UpdateControls() {
    const bool standAlone = ChosenItem(*this, kMotionCard) == kStandAloneEntry;
    for (const int control :
         {kMachineCode, kMachineCodeLabel, kMachineNumber, kMachineNumberLabel, kUniteConfig, kServo})
        EnableField(*this, control, standAlone);
}

int CMotionCardPage::SavePage() {
    const int entry = ChosenItem(*this, kMotionCard);
    if (entry == kStandAloneEntry) {
        // The configuration is set before the writes below, so that they go to the chosen
        // machine's settings. An empty selection, -1, falls back to configuration 0.
        g_ConfigNumber = static_cast<std::int16_t>(std::max(0, ChosenItem(*this, kMachineCode)));
    } else {
        ChooseItem(*this, kMachineCode, 0);
        g_ConfigNumber = 0;
    }
    // Without a valid model nothing is written, though the configuration number has already gone
    // back to 0 above.
    if (entry < 0 || entry >= static_cast<int>(kCardEntries.size())) return 0;
    const CardEntry& card = kCardEntries[entry];
    const std::string stored = QString::fromStdString(orvane::ReadProfileString("MotionCard_0", "MotionCard_Name", ""))
                                   .trimmed()
                                   .toStdString();
    // Comparing with the stored driver keeps a tuned assignment: going from entry 0 to entry 1
    // leaves the tables alone, while going to the LX card replaces them.
    if (stored != card.driver) {
        orvane::WriteProfileString("MotionCard_0", "MotionCard_Name", card.driver);
        AssignIoTable(entry == kLxEntry ? IoTable::kLX : IoTable::kStandard);
    }
    const bool standAlone = entry == kStandAloneEntry;
    // The old flag must be read before the next line overwrites it, or a switch to or from the
    // stand-alone controller would not be noticed.
    const bool standAloneChanged = standAlone != (SettingInt(kCardApplicationSection, "OutPutWorkFile", "0") == 1);
    orvane::WriteProfileString(kCardApplicationSection, "OutPutWorkFile", standAlone ? "1" : "0");
    orvane::WriteProfileString(card.section, "CardVer", card.variant);
    orvane::WriteProfileInt(card.section, "ValidIOLevel", ChosenItem(*this, kIoLevel));
    orvane::WriteProfileInt(card.section, "ValidLimitLevel", ChosenItem(*this, kLimitLevel));
    orvane::WriteProfileInt(card.section, "LaserPowerMode", ChosenItem(*this, kLaserModel));
    orvane::WriteProfileString(card.section, "LaserMaxPower", FieldText(*this, kMaxPower));
    // The variant, the levels, the laser's settings and the assignment tables hold at once: the
    // machine's cards read them again. The frame takes the stand-alone controller at its start
    // only, and another card model needs its own card and board: the operator is told.
    const bool held = !machine_ || machine_->Hardware().ReadSettings();
    // A change of the stand-alone flag takes precedence, so at most one note appears. Without such
    // a change, the card-model note is shown only when the hardware could not read its settings;
    // with no machine, held is true.
    const int restartText = standAloneChanged ? kStandAloneRestartText : (held ? 0 : kCardModelRestartText);
    if (restartText != 0) ShowRestartNote(this, restartText);
    return 0;
}

void CMotionCardPage::OnMachineCodeChanged() {
    // The new configuration is set first because everything below reads settings again and should
    // find those of the chosen machine.
    g_ConfigNumber = static_cast<std::int16_t>(std::max(0, ChosenItem(*this, kMachineCode)));
    if (machine_) {
        CoordSystemManager& systems = machine_->CoordSystems();
        for (std::int32_t n = 0; n < systems.Count(); ++n)
            if (CoordSystem* system = systems.At(n)) system->ReadSettings();
    }
    if (dataApp_)
        for (const auto& technics : dataApp_->Technics().GetTechnics()) technics->ReadGlobalSettings();
    // Without a tab control just this page is reloaded. Otherwise every page in it loads again,
    // and values edited but not saved are replaced by the stored ones.
    if (!pages_) return LoadPage();
    for (int n = 0; n < pages_->PageCount(); ++n)
        if (shell::COptionPage* page = pages_->Page(n)) page->LoadPage();
}

void CMotionCardPage::OnMachineNumberChanged() {
    const auto typed = shell::ParseWholeNumber(FieldText(*this, kMachineNumber));
    // Text that is not a whole number, an empty field included, and numbers below 1 are replaced
    // by 1 at once, as this runs on every edit.
    if (!typed || *typed < 1) SetFieldText(*this, kMachineNumber, "1");
    const std::string count = FieldText(*this, kMachineNumber);
    // The old count is read before the loop overwrites it and sets how many configurations are
    // rewritten. With 2 stored and 3 typed, configurations 0 and 1 both receive the count 3.
    const std::int32_t stored = SettingInt(kStep40Section, "TJCardNumber", "1");
    const std::int16_t current = g_ConfigNumber;
    for (std::int32_t n = 0; n < stored; ++n) {
        g_ConfigNumber = static_cast<std::int16_t>(n);
        WriteStandAloneSettings(count);
    }
    // The loop borrows g_ConfigNumber to address each configuration, so it is put back before the
    // list is filled, which both reads settings and selects by that number.
    g_ConfigNumber = current;
    FillMachineCodeList();
}

void CMotionCardPage::OnUniteConfig() {
    // The main settings file is in the data folder, as every machine's file is.
    const std::filesystem::path folder = win::DataFolder();
    const std::int32_t machines = SettingInt(kStep40Section, "TJCardNumber", "1");
    // Starts at 1 because configuration 0 is the source file itself. With three machines,
    // syscfg_1.INI and syscfg_2.INI are replaced, their own settings included.
    for (std::int32_t n = 1; n < machines; ++n) {
        std::error_code ignored;
        // Passing the error code keeps a failed copy from throwing; that machine's file is skipped
        // and the loop goes on to the next.
        std::filesystem::copy_file(folder / "syscfg.INI", folder / ("syscfg_" + std::to_string(n) + ".INI"),
                                   std::filesystem::copy_options::overwrite_existing, ignored);
    }
    // Run after the copying, so that the count in the field and the stand-alone settings are
    // written over the fresh copies and the machine list is rebuilt.
    OnMachineNumberChanged();
}

}  // namespace machine
