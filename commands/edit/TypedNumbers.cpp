/*
 * Reads a dialog field as a number and, when the text or its range does not fit, shows one shared
 * refusal and hands back nothing.
 */
#include "commands/edit/TypedNumbers.h"

#include <QLineEdit>
#include <QWidget>

#include "app/shell/settings/NumberText.h"
#include "commands/base/KestrixModule.h"
#include "platform/ui/ModalRunner.h"

namespace kestrix {

namespace {

// "Please enter a number.", the data exchange's complaint.
constexpr int kEnterNumberText = 61715;

}  // namespace

std::optional<double> ReadNumberField(QWidget* dialog, QLineEdit* field, NumberRange range) {
    const auto value = shell::ParseFiniteNumber(field ? field->text().toStdString() : std::string());
    // With kNotNegative, 0 passes, while -0.5 parses but is refused just as plain words are.
    if (value && (range == NumberRange::kAny || *value >= 0.0)) return value;
    RefuseNumberField(dialog, field);
    return std::nullopt;
}

void RefuseNumberField(QWidget* dialog, QLineEdit* field) {
    MessageBox(dialog, QString::fromStdString(LibraryString(kEnterNumberText)), dialog ? dialog->windowTitle() : QString(),
               MB_OK | MB_ICONEXCLAMATION);
    // Comes after the message box, so that the focus ends in the field.
    if (field) {
        field->setFocus();
        field->selectAll();
    }
}

}  // namespace kestrix
