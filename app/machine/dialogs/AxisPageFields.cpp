/*
 * Fills, shows and reads the direction lists of a settings page and runs the pulse-unit calculator
 * behind its button. The lists work by position: index 0 is direction 1 and index 1 is -1, and
 * filling, showing and reading must agree on that order. A click on the button takes the unit from
 * the page's field and two texts from the settings, and an accepted result goes back to both.
 */
#include "app/machine/dialogs/AxisPageFields.h"

#include <QComboBox>
#include <QPushButton>

#include "app/machine/dialogs/DialogFields.h"
#include "app/machine/dialogs/PulseUnitCalcDlg.h"
#include "app/shell/program/ProgramResources.h"
#include "app/shell/program/ProgramSettings.h"
#include "shell/settings/NumberText.h"

namespace machine {

namespace {
constexpr const char* kRuntimeSection = "RUNTIMECFG";
constexpr const char* kDefaultPulses = "6400";
constexpr const char* kDefaultLength = "20.4";
constexpr int kPulseUnitDecimals = 10;

void RunCalculator(shell::TemplateDialog& page, int pulseUnitField, CalculatorKeys keys) {
    CPulseUnitCalcDlg calculator(&page);
    calculator.pulseText = orvane::ReadProfileString(kRuntimeSection, keys.pulses, kDefaultPulses);
    calculator.lengthText = orvane::ReadProfileString(kRuntimeSection, keys.length, kDefaultLength);
    // The unit is taken from the field as it reads now, so a value typed but not yet saved is what
    // the calculator starts from.
    calculator.pulseUnit = shell::ParseDouble(FieldText(page, pulseUnitField));
    calculator.Ask();
    // Leaving here keeps both the field and the remembered texts as they were.
    if (!calculator.accepted) return;
    ShowPulseUnit(page, pulseUnitField, calculator.pulseUnit);
    orvane::WriteProfileString(kRuntimeSection, keys.pulses, calculator.pulseText);
    orvane::WriteProfileString(kRuntimeSection, keys.length, calculator.lengthText);
}
}  // namespace

void FillDirectionList(shell::TemplateDialog& page, int control) {
    auto* list = qobject_cast<QComboBox*>(page.GetDlgItem(control));
    if (!list) return;
    list->clear();
    list->addItems({QStringLiteral("P Dir"), QStringLiteral("N Dir")});
    // Localising needs the items in place; it may change their words, since the direction is read
    // from the index.
    if (g_ResourceManager) g_ResourceManager->LocalizeListItems(&page, page.TemplateNumber(), control);
}

void ShowDirection(shell::TemplateDialog& page, int control, std::int32_t direction) {
    // Only -1 selects the second item; a stored 0 shows as the first and is read back as 1.
    if (auto* list = qobject_cast<QComboBox*>(page.GetDlgItem(control))) list->setCurrentIndex(direction == -1 ? 1 : 0);
}

std::int32_t ChosenDirection(const shell::TemplateDialog& page, int control) {
    const auto* list = qobject_cast<const QComboBox*>(page.GetDlgItem(control));
    // A missing list, or one with nothing selected (index -1), answers 1.
    return list && list->currentIndex() == 1 ? -1 : 1;
}

// The keys are copied into the handler but the texts they point to are not, so those must live as
// long as the page.
void ConnectPulseUnitCalculator(shell::TemplateDialog& page, int button, int pulseUnitField, CalculatorKeys keys) {
    if (auto* calculate = qobject_cast<QPushButton*>(page.GetDlgItem(button)))
        QObject::connect(calculate, &QPushButton::clicked, &page,
                         [&page, pulseUnitField, keys] { RunCalculator(page, pulseUnitField, keys); });
}

void ShowPulseUnit(shell::TemplateDialog& page, int control, double pulseLength) {
    SetFieldNumber(page, control, pulseLength, kPulseUnitDecimals);
}

}  // namespace machine
