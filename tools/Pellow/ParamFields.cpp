/*
 * Binds Qt input widgets to rows of the parameter table and moves values between them and a
 * SysParams. The Add functions put a widget in the form and record it in bindings_ with its table
 * index. Take walks that record in the order it was built, so the order of the Add calls decides
 * which bad field is reported first. Typed text becomes a number, and a number text, according to
 * the parameter's type.
 */
#include "tools/Pellow/ParamFields.h"

#include <QFormLayout>

#include "platform/ui/ModalRunner.h"
#include "shell/settings/NumberText.h"

namespace pellow {
namespace {

constexpr const char* kCaption = "Pellow";

const ParamSpec& Spec(size_t index) { return ParamTable()[index]; }

// Throws std::bad_optional_access for a key the table lacks, so a misspelled key fails while the
// window is built.
size_t IndexOf(const char* key) { return ParamIndex(key).value(); }

}  // namespace

std::optional<double> FieldValue(const ParamSpec& spec, const QString& text) {
    const std::string typed = text.toStdString();
    if (spec.type == ParamType::Int) {
        const std::optional<int32_t> whole = shell::ParseWholeNumber(typed);
        return whole ? std::optional<double>(*whole) : std::nullopt;
    }
    return shell::ParseFiniteNumber(typed);
}

QString FieldText(const ParamSpec& spec, double value) {
    if (spec.type == ParamType::Int) return QString::number(static_cast<int32_t>(value));
    // Fifteen significant digits hide the binary tail of a double: 0.1 shows as 0.1, where
    // seventeen would show 0.10000000000000001.
    return QString::number(value, 'g', 15);
}

void ShowParamMessage(QWidget* parent, const std::string& text) {
    MessageBox(parent, QString::fromStdString(text), kCaption, MB_OK | MB_ICONEXCLAMATION);
}

QLineEdit* ParamFields::AddField(QFormLayout& form, const QString& label, const char* key) {
    auto* field = new QLineEdit;
    // The form's layout takes the widget over; bindings_ keeps plain pointers, so they must not be
    // used once the window is destroyed.
    form.addRow(label, field);
    bindings_.push_back({IndexOf(key), field, nullptr, nullptr});
    return field;
}

QComboBox* ParamFields::AddList(QFormLayout& form, const QString& label, const char* key, const QStringList& items) {
    auto* list = new QComboBox;
    list->addItems(items);
    form.addRow(label, list);
    bindings_.push_back({IndexOf(key), nullptr, list, nullptr});
    return list;
}

QCheckBox* ParamFields::AddCheck(QFormLayout& form, const QString& label, const char* key) {
    auto* check = new QCheckBox(label);
    form.addRow(check);
    bindings_.push_back({IndexOf(key), nullptr, nullptr, check});
    return check;
}

void ParamFields::Show(const SysParams& params) {
    for (const Binding& binding : bindings_) {
        const double value = params.At(binding.index);
        if (binding.field) binding.field->setText(FieldText(Spec(binding.index), value));
        if (binding.check) binding.check->setChecked(value != 0);
    }
}

std::optional<std::string> ParamFields::Take(SysParams& params, QWidget* parent) {
    for (const Binding& binding : bindings_) {
        const ParamSpec& spec = Spec(binding.index);
        if (binding.list) {
            // With nothing selected the index is -1, stored as it is; for a parameter with List
            // limits FirstInvalidParam refuses it later.
            params.SetAt(binding.index, binding.list->currentIndex());
            continue;
        }
        if (binding.check) {
            params.SetAt(binding.index, binding.check->isChecked() ? 1 : 0);
            continue;
        }
        const std::optional<double> value = FieldValue(spec, binding.field->text());
        // A 0 typed for XPulsePmm passes here, because its limit is Positive and not Range;
        // FirstInvalidParam catches it before a load.
        const bool checked = spec.limits.kind == ParamLimits::Kind::Range;
        if (!value || (checked && !ParamValid(spec, *value))) {
            const std::string refusal = value ? RangeMessage(spec) : "Please enter a number.";
            ShowParamMessage(parent, refusal);
            binding.field->setFocus();
            return refusal;
        }
        params.SetAt(binding.index, *value);
    }
    return std::nullopt;
}

QLineEdit* ParamFields::Field(const char* key) const {
    for (const Binding& binding : bindings_)
        if (binding.field && binding.index == IndexOf(key)) return binding.field;
    return nullptr;
}

QComboBox* ParamFields::List(const char* key) const {
    for (const Binding& binding : bindings_)
        if (binding.list && binding.index == IndexOf(key)) return binding.list;
    return nullptr;
}

}  // namespace pellow
