#pragma once
// Numbers typed into the commands' dialogs and cells. The whole text must be one finite number in
// the C locale (blanks around it and a leading plus allowed); "nan", "inf" and numbers beyond the
// range of a double are refused like any other text. A refusal is shown with the library's "Please
// enter a number." (string 61715), the field keeps the focus with its text selected, and the
// caller keeps its old value.
#include <optional>
#include <string>

class QLineEdit;
class QWidget;

namespace kestrix {

// "Please enter a number.", the data exchange's complaint.
inline constexpr int kEnterNumberText = 61715;

// The number the text holds, or nothing.
std::optional<double> ReadTypedNumber(const std::string& text);

// What a field accepts besides being a finite number.
enum class NumberRange {
    kAny,
    kNotNegative,
};

// The number in the field, or nothing after the refusal has been shown (owned by `dialog`). A
// missing field reads as an empty one.
std::optional<double> ReadNumberField(QWidget* dialog, QLineEdit* field, NumberRange range = NumberRange::kAny);

// Shows the refusal for a field whose number the caller cannot accept; without a field only the
// message is shown.
void RefuseNumberField(QWidget* dialog, QLineEdit* field);

}  // namespace kestrix
