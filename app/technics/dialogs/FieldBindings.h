#pragma once
// The edits of a technics dialog or page bound to the fields they show: each binding names its
// control(s), the field and how the value is shown. A dialog shows its bindings, reads them back
// as numbers, compares them with the fields and stores them, all through the same table, so a
// dialog lists its controls once.
//
// Typed text is read in the C locale and must be a whole finite number (blanks around it allowed):
// "abc", "1e999", "nan" or an empty edit read as no value, and the dialog refuses the lot with
// "Parameter error!" instead of storing a 0 or a NaN.
#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

class QWidget;

namespace shell {
class TemplateDialog;
}

namespace technics::dialogs {

enum class Shown {
    Fixed,       // an edit, "%.<decimals>f"
    Integer,     // an edit, "%d"
    Check,       // a check box, 0 or 1
    Radio,       // radio buttons, the index of the ticked one
    ComboValue,  // a drop-down list of numbers: the item "%d" of the field's integer part × scale
    ComboIndex,  // a drop-down list: the index of the chosen item
};

using FieldRef = std::variant<double*, std::int32_t*, std::int16_t*>;

struct FieldBinding {
    std::vector<int> controls;  // one control; the radios of a group in index order
    FieldRef field;
    Shown shown = Shown::Fixed;
    int decimals = 2;
    // ComboValue: the field is the chosen number divided by the scale.
    double scale = 1.0;
};

using FieldValues = std::vector<double>;

double FieldValue(const FieldRef& field);
void SetFieldValue(const FieldRef& field, double value);

// The values into the controls.
void ShowFields(const shell::TemplateDialog& dialog, const std::vector<FieldBinding>& bindings);
// The controls' values in binding order (as they would be stored), or none when an edit holds
// no number. A drop-down list with nothing chosen keeps the field's value.
std::optional<FieldValues> TakeFields(const shell::TemplateDialog& dialog, const std::vector<FieldBinding>& bindings);
// True when every value equals its field exactly.
bool SameAsFields(const std::vector<FieldBinding>& bindings, const FieldValues& values);
void StoreFields(const std::vector<FieldBinding>& bindings, const FieldValues& values);

// The text shown for one value.
void SetControlText(const shell::TemplateDialog& dialog, int control, std::string_view text);
bool IsChecked(const shell::TemplateDialog& dialog, int control);
void EnableControl(const shell::TemplateDialog& dialog, int control, bool enable);

}  // namespace technics::dialogs
