/*
 * Gives the dialogs one way to localise a template, to reach controls by number, to read numbers
 * and to show messages. The field helpers tolerate a missing control: setters do nothing, text
 * reads as empty and a check box as unchecked. FieldReader builds on the text helper, passes each
 * parsed entry through one check and remembers the first failure. Callers read their fields, test
 * Ok once and only then use the values.
 */
#include "app/machine/dialogs/DialogFields.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPalette>
#include <QWidget>
#include <charconv>
#include <cmath>

#include "app/shell/program/ProgramResources.h"
#include "platform/ui/ModalRunner.h"
#include "platform/win/TextCodec.h"
#include "shell/localisation/ControlNumbers.h"
#include "shell/settings/NumberText.h"

namespace machine {

namespace {

constexpr int kParameterErrorText = 61464;
constexpr int kMessageCaption = 174;

// Controls whose template text is a label for the operator, not a value the dialog fills.
bool CarriesLabel(const shell::DialogControl& control) {
    // Labels are localised by control number, so a control without one can't be addressed and is
    // left out.
    return control.number != shell::kUnnumberedControl && !control.text.empty() &&
           control.kind != shell::ControlKind::Edit && control.kind != shell::ControlKind::ComboBox;
}

}  // namespace

void LocalizeTemplate(shell::TemplateDialog& dialog, int localisationNumber) {
    if (!g_ResourceManager) return;
    // Two numbers are in play: this one selects the texts, while the layout below is looked up
    // under the dialog's own template number. They differ when a dialog borrows the texts of
    // another template.
    const int id = localisationNumber != 0 ? localisationNumber : dialog.TemplateNumber();
    g_ResourceManager->LocalizeDialog(&dialog, id);
    const shell::DialogTemplate* layout =
        orvane::OrvaneResources().FindDialog(dialog.TemplateNumber(), win::SystemLanguageId());
    // Without a layout there is no list of controls to go through, so only the LocalizeDialog call
    // has been made.
    if (!layout) return;
    for (const shell::DialogControl& control : layout->controls)
        if (CarriesLabel(control)) g_ResourceManager->LocalizeControl(&dialog, id, control.number);
}

std::string FieldText(const shell::TemplateDialog& dialog, int control) {
    const QWidget* field = dialog.GetDlgItem(control);
    // The empty text for a missing control is no number, so FieldReader reports that control as a
    // failed entry.
    return field ? shell::WindowText(field) : std::string();
}

void SetFieldText(shell::TemplateDialog& dialog, int control, const std::string& text) {
    if (QWidget* field = dialog.GetDlgItem(control)) shell::SetWindowText(field, text);
}

void SetFieldNumber(shell::TemplateDialog& dialog, int control, double value, int decimals) {
    SetFieldText(dialog, control, shell::FormatFixed(value, decimals));
}

bool IsChecked(const shell::TemplateDialog& dialog, int control) {
    const auto* button = qobject_cast<const QAbstractButton*>(dialog.GetDlgItem(control));
    return button && button->isChecked();
}

void SetChecked(shell::TemplateDialog& dialog, int control, bool checked) {
    // Setting the state from code emits toggled when it changes, but not clicked, so handlers
    // connected to clicked don't run.
    if (auto* button = qobject_cast<QAbstractButton*>(dialog.GetDlgItem(control))) button->setChecked(checked);
}

void EnableField(shell::TemplateDialog& dialog, int control, bool enabled) {
    if (QWidget* field = dialog.GetDlgItem(control)) field->setEnabled(enabled);
}

void MakeReadOnly(shell::TemplateDialog& dialog, int control) {
    // Only a line edit is changed; a control of another kind stays as it is.
    auto* edit = qobject_cast<QLineEdit*>(dialog.GetDlgItem(control));
    if (!edit) return;
    edit->setReadOnly(true);
    // Shown as a text rather than as a field that ignores the keys typed into it.
    edit->setFrame(false);
    // The palette is copied, changed and set back. Base is the colour behind a line edit's text,
    // so giving it the window's colour makes the field blend in.
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Window));
    edit->setPalette(palette);
}

void ShowParameterError(QWidget* parent) {
    MessageBox(parent, QString::fromStdString(orvane::ProgramText(kParameterErrorText)),
               QString::fromStdString(orvane::ProgramText(kMessageCaption)), MB_OK | MB_ICONWARNING);
}

void ShowRestartNote(QWidget* parent, int text) {
    MessageBox(parent, QString::fromStdString(orvane::ProgramText(text)),
               QString::fromStdString(orvane::ProgramText(kMessageCaption)), MB_OK | MB_ICONINFORMATION);
}

// Checks the values in the order given and stops at the first one out of range, so the operator
// sees one message at a time. An empty list passes. Nothing is changed here; the caller must not
// store the values when the answer is false.
bool MotionValuesRunnable(QWidget* parent, const std::optional<technics::MotionRange>& range,
                          std::initializer_list<std::pair<technics::MotionValue, double>> values) {
    if (!range) return true;
    for (const auto& [kind, value] : values) {
        if (technics::Runnable(kind, value, *range)) continue;
        // The text is chosen by the kind of value, then completed with the value and the range.
        const std::string text =
            technics::OutOfRangeText(kind, value, *range, orvane::ProgramText(technics::OutOfRangeTextNumber(kind)));
        MessageBox(parent, QString::fromStdString(text), QString::fromStdString(orvane::ProgramText(kMessageCaption)),
                   MB_OK | MB_ICONWARNING);
        return false;
    }
    return true;
}

// Every read ends here. Say field A holds "abc" and field B holds "5": A is recorded and gives 0,
// then B gives 0 too and A stays the recorded field. Since 0 can also be a valid entry, only Ok
// tells the two apart. The template can be defined in this source file because it is private and
// used only by the four methods below.
template <typename Value>
Value FieldReader::Take(int control, const std::optional<Value>& value, bool positive) {
    if (failedControl_) return Value{};
    // An entry of 0 parses as a number, so it passes for Number and Whole and is refused only
    // where a positive value is asked for.
    if (!value || (positive && *value <= 0)) {
        failedControl_ = control;
        return Value{};
    }
    return *value;
}

double FieldReader::Number(int control) {
    return Take(control, shell::ParseFiniteNumber(FieldText(dialog_, control)), false);
}
// Uses the whole-number parser, so the result is an integer from the start and is not rounded from
// a decimal.
std::int32_t FieldReader::Whole(int control) {
    return Take(control, shell::ParseWholeNumber(FieldText(dialog_, control)), false);
}
double FieldReader::Positive(int control) {
    return Take(control, shell::ParseFiniteNumber(FieldText(dialog_, control)), true);
}
// Both conditions apply: the text must be a whole number and at least 1, so a caller that has
// checked Ok can divide by the result.
std::int32_t FieldReader::PositiveWhole(int control) {
    return Take(control, shell::ParseWholeNumber(FieldText(dialog_, control)), true);
}

}  // namespace machine
