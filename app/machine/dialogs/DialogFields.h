#pragma once
// What the machine's dialogs and pages share: their localisation by template, numbers shown in
// and read from their edit fields, check boxes, and the one message for a bad entry.
//
// An entry counts as a number only when the whole text (blanks around it aside) is a finite
// decimal number: text that is no number, or that reads as infinite or not-a-number, is a
// parameter error and never reaches the data.
#include <QPushButton>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "app/technics/hooks/MotionRange.h"
#include "shell/localisation/TemplateDialog.h"

namespace machine {

// The caption, then every numbered label, button, check box, radio button and group box of the
// template, through the program's localisation manager: under the template's own number, or under
// the number given where the dialog shares another template's texts.
void LocalizeTemplate(shell::TemplateDialog& dialog, int localisationNumber = 0);

std::string FieldText(const shell::TemplateDialog& dialog, int control);
void SetFieldText(shell::TemplateDialog& dialog, int control, const std::string& text);
// The value with that many decimals ("%.<decimals>f", a dot whatever the locale).
void SetFieldNumber(shell::TemplateDialog& dialog, int control, double value, int decimals);
bool IsChecked(const shell::TemplateDialog& dialog, int control);
void SetChecked(shell::TemplateDialog& dialog, int control, bool checked);
void EnableField(shell::TemplateDialog& dialog, int control, bool enabled);
// An edit field that shows a value the operator may read and copy but not change, drawn as a
// text (no frame, the window's background).
void MakeReadOnly(shell::TemplateDialog& dialog, int control);

// Runs the handler when the push button numbered control is clicked; nothing for another control.
template <class Handler>
void OnClick(shell::TemplateDialog& dialog, int control, Handler handler) {
    if (auto* button = qobject_cast<QPushButton*>(dialog.GetDlgItem(control)))
        QObject::connect(button, &QPushButton::clicked, &dialog, handler);
}

// "Parameter error!" (61464) with the caption "Message" (174).
void ShowParameterError(QWidget* parent);
// The program's text numbered `text`, saying which saved settings hold only from the next start,
// with the caption "Message" (174).
void ShowRestartNote(QWidget* parent, int text);

// True when every speed and acceleration lies in what the card runs (or no card drives the axis:
// no range); otherwise the first that does not is named with the range, caption "Message" (174),
// and false.
bool MotionValuesRunnable(QWidget* parent, const std::optional<technics::MotionRange>& range,
                          std::initializer_list<std::pair<technics::MotionValue, double>> values);

// Reads the numbers of a dialog's edit fields one after another and keeps the first field that
// held none, so that a page reads as a chain of calls with one check at the end. After a failure
// every read answers 0.
class FieldReader {
public:
    explicit FieldReader(const shell::TemplateDialog& dialog) : dialog_(dialog) {}

    double Number(int control);
    std::int32_t Whole(int control);
    // A number that must also be above 0 (a pulse length, a pulse count).
    double Positive(int control);
    std::int32_t PositiveWhole(int control);

    bool Ok() const { return !failedControl_; }
    std::optional<int> FailedControl() const { return failedControl_; }

private:
    template <typename Value>
    Value Take(int control, const std::optional<Value>& value, bool positive);

    const shell::TemplateDialog& dialog_;
    std::optional<int> failedControl_;
};

}  // namespace machine
