#pragma once
// Numbers typed into the editing commands' dialogs. The whole text must be one finite number (blanks
// around it and a leading plus allowed); anything else is refused with the library's "Please enter
// a number." (string 61715), the field keeps the focus with its text selected, and the caller
// keeps its old value.
#include <optional>

class QLineEdit;
class QWidget;

namespace kestrix {

// What a field accepts besides being a finite number.
enum class NumberRange {
    kAny,
    kNotNegative,
};

// The number in the field, or nothing after the refusal has been shown (owned by `dialog`). A
// missing field reads as an empty one.
std::optional<double> ReadNumberField(QWidget* dialog, QLineEdit* field, NumberRange range = NumberRange::kAny);

// Shows the refusal for a field whose number the caller cannot accept.
void RefuseNumberField(QWidget* dialog, QLineEdit* field);

}  // namespace kestrix
