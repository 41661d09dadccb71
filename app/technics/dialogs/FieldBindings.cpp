/*
 * Carries values between a dialog's controls and the fields named in a binding table, with double
 * as the common type on the way. ShowFields goes from field to control; TakeFields goes back, but
 * into a separate list, so no field changes until StoreFields runs. A caller can therefore check
 * the list and compare it through SameAsFields first. Values and bindings are matched by position
 * alone, so the same table, in the same order, has to serve all the steps.
 */
#include "app/technics/dialogs/FieldBindings.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "shell/localisation/ControlNumbers.h"
#include "shell/localisation/TemplateDialog.h"
#include "shell/settings/NumberText.h"

namespace technics::dialogs {

namespace {

// The cast gives null for a widget of another class as well as for a null from GetDlgItem, so one
// test at the caller covers both.
template <class Widget>
Widget* ControlOf(const shell::TemplateDialog& dialog, int control) {
    return qobject_cast<Widget*>(dialog.GetDlgItem(control));
}

// An integer field takes the integer part of the typed number, within its type's range.
template <class Int>
Int IntegerPart(double value) {
    // Truncation goes toward zero: 2.9 becomes 2 and -2.9 becomes -2. The limits are tested before
    // the cast because converting an out-of-range double to an integer is undefined; 40000.7 for a
    // 16-bit field gives 32767. The value must not be NaN, which neither test catches.
    const double whole = std::trunc(value);
    if (whole <= static_cast<double>(std::numeric_limits<Int>::min())) return std::numeric_limits<Int>::min();
    if (whole >= static_cast<double>(std::numeric_limits<Int>::max())) return std::numeric_limits<Int>::max();
    return static_cast<Int>(whole);
}

std::string ShownText(const FieldBinding& binding, double value) {
    switch (binding.shown) {
    case Shown::Fixed:
        return shell::FormatFixed(value, binding.decimals);
    case Shown::ComboValue:
        return std::to_string(IntegerPart<std::int32_t>(value * binding.scale));
    default:
        return std::to_string(IntegerPart<std::int32_t>(value));
    }
}

void ShowField(const shell::TemplateDialog& dialog, const FieldBinding& binding) {
    const double value = FieldValue(binding.field);
    switch (binding.shown) {
    case Shown::Fixed:
    case Shown::Integer:
        SetControlText(dialog, binding.controls.front(), ShownText(binding, value));
        break;
    case Shown::Check:
        if (auto* box = ControlOf<QAbstractButton>(dialog, binding.controls.front())) box->setChecked(value != 0.0);
        break;
    case Shown::Radio:
        for (std::size_t index = 0; index < binding.controls.size(); ++index)
            if (auto* radio = ControlOf<QAbstractButton>(dialog, binding.controls[index]))
                radio->setChecked(static_cast<double>(index) == value);
        break;
    case Shown::ComboValue:
        // findText gives -1 when no item has the text, which leaves the list without a choice.
        // TakeField then returns the field's own value, so a number the list does not offer is
        // kept on OK.
        if (auto* list = ControlOf<QComboBox>(dialog, binding.controls.front()))
            list->setCurrentIndex(list->findText(QString::fromStdString(ShownText(binding, value))));
        break;
    case Shown::ComboIndex:
        // An index outside the list, such as 3 with three items, also clears the choice instead of
        // picking a wrong item.
        if (auto* list = ControlOf<QComboBox>(dialog, binding.controls.front()))
            list->setCurrentIndex(value >= 0.0 && value < list->count() ? static_cast<int>(value) : -1);
        break;
    }
}

// The value of one binding as it would be stored; none for an edit without a number.
std::optional<double> TakeField(const shell::TemplateDialog& dialog, const FieldBinding& binding) {
    // The fallback for a missing edit or list, a list without a choice and a radio group with
    // nothing ticked: storing it leaves the field as it was.
    const double current = FieldValue(binding.field);
    switch (binding.shown) {
    case Shown::Fixed:
    case Shown::Integer: {
        auto* edit = ControlOf<QLineEdit>(dialog, binding.controls.front());
        if (!edit) return current;
        const auto number = shell::ParseFiniteNumber(edit->text().toStdString());
        if (!number) return std::nullopt;
        // Cut to an integer here, not only on storing, so that the comparison sees the stored
        // form: "12.7" over a field of 12 reads as 12 and counts as unchanged.
        if (binding.shown == Shown::Integer) return IntegerPart<std::int32_t>(*number);
        return number;
    }
    case Shown::Check:
        return IsChecked(dialog, binding.controls.front()) ? 1.0 : 0.0;
    case Shown::Radio:
        for (std::size_t index = 0; index < binding.controls.size(); ++index)
            if (IsChecked(dialog, binding.controls[index])) return static_cast<double>(index);
        return current;
    case Shown::ComboValue: {
        auto* list = ControlOf<QComboBox>(dialog, binding.controls.front());
        if (!list || list->currentIndex() < 0) return current;
        const auto number = shell::ParseFiniteNumber(list->currentText().toStdString());
        if (!number) return std::nullopt;
        // The inverse of ShownText: with scale 100 the item "50" becomes 0.5 again. The scale must
        // not be zero.
        return *number * (1.0 / binding.scale);
    }
    case Shown::ComboIndex: {
        auto* list = ControlOf<QComboBox>(dialog, binding.controls.front());
        if (!list || list->currentIndex() < 0) return current;
        return list->currentIndex();
    }
    }
    // Each listed case returns by itself, so this is reached only by a value outside the
    // enumeration.
    return current;
}

}  // namespace

double FieldValue(const FieldRef& field) {
    return std::visit([](auto* pointer) { return static_cast<double>(*pointer); }, field);
}

void SetFieldValue(const FieldRef& field, double value) {
    std::visit(
        [value](auto* pointer) {
            using Value = std::remove_pointer_t<decltype(pointer)>;
            // Doubles are stored unchanged; integer fields are truncated and held to their own
            // range, so 70000 into a 16-bit field stores 32767.
            if constexpr (std::is_same_v<Value, double>) {
                *pointer = value;
            } else {
                *pointer = IntegerPart<Value>(value);
            }
        },
        field);
}

void ShowFields(const shell::TemplateDialog& dialog, const std::vector<FieldBinding>& bindings) {
    for (const FieldBinding& binding : bindings) ShowField(dialog, binding);
}

std::optional<FieldValues> TakeFields(const shell::TemplateDialog& dialog, const std::vector<FieldBinding>& bindings) {
    FieldValues values;
    values.reserve(bindings.size());
    for (const FieldBinding& binding : bindings) {
        const auto value = TakeField(dialog, binding);
        // One unreadable edit drops the whole list. A shortened list would shift the later values
        // onto the wrong bindings.
        if (!value) return std::nullopt;
        values.push_back(*value);
    }
    return values;
}

bool SameAsFields(const std::vector<FieldBinding>& bindings, const FieldValues& values) {
    // Needs at least one value for each binding, as TakeFields delivers. An empty table counts as
    // the same.
    for (std::size_t index = 0; index < bindings.size(); ++index)
        if (FieldValue(bindings[index].field) != values[index]) return false;
    return true;
}

void StoreFields(const std::vector<FieldBinding>& bindings, const FieldValues& values) {
    for (std::size_t index = 0; index < bindings.size(); ++index) SetFieldValue(bindings[index].field, values[index]);
}

void SetControlText(const shell::TemplateDialog& dialog, int control, std::string_view text) {
    if (QWidget* widget = dialog.GetDlgItem(control)) shell::SetWindowText(widget, std::string(text));
}

// A control that is missing or is not a button counts as not checked.
bool IsChecked(const shell::TemplateDialog& dialog, int control) {
    const auto* button = ControlOf<QAbstractButton>(dialog, control);
    return button && button->isChecked();
}

void EnableControl(const shell::TemplateDialog& dialog, int control, bool enable) {
    if (QWidget* widget = dialog.GetDlgItem(control)) widget->setEnabled(enable);
}

}  // namespace technics::dialogs
