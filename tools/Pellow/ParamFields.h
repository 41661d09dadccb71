#pragma once
// The edit fields and lists of the loader's windows, each bound to one parameter: shown from a
// set of values and taken back into it with the window's range check, whose complaint goes
// through the one door of message boxes.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QStringList>

#include <optional>
#include <string>
#include <vector>

#include "tools/Pellow/SysParams.h"

class QFormLayout;

namespace pellow {

class ParamFields {
public:
    // A field of a parameter; only a value with a range in the table is range-checked here.
    QLineEdit* AddField(QFormLayout& form, const QString& label, const char* key);
    QComboBox* AddList(QFormLayout& form, const QString& label, const char* key, const QStringList& items);
    QCheckBox* AddCheck(QFormLayout& form, const QString& label, const char* key);

    void Show(const SysParams& params);
    // Takes the fields in order into `params`; at the first refused one, shows the range
    // message and answers it, the fields before it taken, the later ones not. None: all taken.
    std::optional<std::string> Take(SysParams& params, QWidget* parent);

    QLineEdit* Field(const char* key) const;
    QComboBox* List(const char* key) const;

private:
    struct Binding {
        size_t index;
        QLineEdit* field = nullptr;
        QComboBox* list = nullptr;
        QCheckBox* check = nullptr;
    };
    std::vector<Binding> bindings_;
};

// The number a field holds in the parameter's type, or none when the text is not one.
std::optional<double> FieldValue(const ParamSpec& spec, const QString& text);
// The field's text for a value: "%d" or the shortest form that reads back the same.
QString FieldText(const ParamSpec& spec, double value);
void ShowParamMessage(QWidget* parent, const std::string& text);

}  // namespace pellow
