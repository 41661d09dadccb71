#pragma once
// What the one-axis and the two-axis settings pages share: the datum-direction lists and the
// pulse-unit calculator behind a "..." button.
#include <cstdint>
#include <span>

#include "app/machine/dialogs/DialogFields.h"
#include "shell/localisation/TemplateDialog.h"

namespace machine {

// Fills the list with "P Dir" (direction 1) and "N Dir" (-1) and localises its items.
void FillDirectionList(shell::TemplateDialog& page, int control);
void ShowDirection(shell::TemplateDialog& page, int control, std::int32_t direction);
std::int32_t ChosenDirection(const shell::TemplateDialog& page, int control);

// The settings keys of "RUNTIMECFG" where a calculator remembers its two texts.
struct CalculatorKeys {
    const char* pulses;
    const char* length;
};

// A click on the button opens the pulse-unit calculator on the field's unit and the remembered
// texts; when it is accepted the field shows the new unit ("%.10f") and the texts are remembered.
void ConnectPulseUnitCalculator(shell::TemplateDialog& page, int button, int pulseUnitField, CalculatorKeys keys);

// Shows a pulse length as the pages do.
void ShowPulseUnit(shell::TemplateDialog& page, int control, double pulseLength);

// One edit field of a page and the number of the edited fields that it shows.
template <typename Fields>
struct NumberField {
    int control;
    double& (*field)(Fields&);
    int decimals;
};

template <typename Fields>
void ShowNumbers(shell::TemplateDialog& page, Fields fields, std::span<const NumberField<Fields>> table) {
    for (const NumberField<Fields>& entry : table)
        SetFieldNumber(page, entry.control, entry.field(fields), entry.decimals);
}

template <typename Fields>
void ReadNumbers(FieldReader& reader, Fields& fields, std::span<const NumberField<Fields>> table) {
    for (const NumberField<Fields>& entry : table) entry.field(fields) = reader.Number(entry.control);
}

}  // namespace machine
