/*
 * Moves settings between stored text and the variables of a process through a table of fields,
 * where each field has a name, two defaults and a pointer to its variable. Program settings go
 * through the whole table, while layer files take the names the caller lists. Reads convert the
 * text by the pointer's type, and writes choose their writer the same way. The methods are const
 * because the table stays as it is; the variables behind the pointers do change.
 */
#include "app/technics/TechnicsSettingFields.h"

#include <stdexcept>

#include "app/shell/program/ProgramSettings.h"
#include "app/shell/settings/IniFile.h"
#include "app/shell/settings/NumberText.h"

namespace technics {

namespace {

// Merges several lambdas into one callable for std::visit. A pointer type added to the variant
// won't compile until Assign, WriteProgram and WriteLayer each handle it.
template <class... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};
// Clang 14, which builds the fuzzers, does not yet deduce an aggregate's arguments by itself.
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

// The text as the field's type reads it (atof or atoi in the C locale).
void Assign(const PrefixedSettingField& field, const std::string& text) {
    std::visit(Overloaded{[&](double* value) { *value = shell::ParseDouble(text); },
                          [&](std::int32_t* value) { *value = shell::ParseInt(text); },
                          [&](std::int16_t* value) { *value = static_cast<std::int16_t>(shell::ParseInt(text)); }},
               field.target);
}

}  // namespace

// Linear search, so the first of two fields with the same name wins. An unknown name is a
// programming error and throws; the reference points into the table.
const PrefixedSettingField& SettingFields::Field(std::string_view name) const {
    for (const PrefixedSettingField& field : fields_) {
        if (field.name == name) return field;
    }
    throw std::logic_error("no settings key " + prefix_ + std::string(name));
}

void SettingFields::ReadProgram(std::string_view section) const {
    for (const PrefixedSettingField& field : fields_) Assign(field, shell::ReadProfileString(section, Key(field), field.programDefault));
}

void SettingFields::WriteProgram(std::string_view section) const {
    for (const PrefixedSettingField& field : fields_) {
        const std::string key = Key(field);
        std::visit(Overloaded{[&](double* value) { shell::WriteProfileDouble(section, key, *value); },
                              [&](std::int32_t* value) { shell::WriteProfileInt(section, key, *value); },
                              [&](std::int16_t* value) { shell::WriteProfileShort(section, key, *value); }},
                   field.target);
    }
}

void SettingFields::ReadLayer(const std::string& file, std::string_view section,
                              const std::vector<std::string_view>& names) const {
    for (const std::string_view name : names) {
        const PrefixedSettingField& field = Field(name);
        Assign(field, shell::ReadIniString(file, section, Key(field), field.layerDefault));
    }
}

// An unknown name throws midway, after the names before it have been written.
void SettingFields::WriteLayer(const std::string& file, std::string_view section,
                               const std::vector<std::string_view>& names) const {
    for (const std::string_view name : names) {
        const PrefixedSettingField& field = Field(name);
        const std::string key = Key(field);
        std::visit(Overloaded{[&](double* value) { shell::WriteIniDouble(file, section, key, *value); },
                              [&](std::int32_t* value) { shell::WriteIniInt(file, section, key, *value); },
                              [&](std::int16_t* value) { shell::WriteIniShort(file, section, key, *value); }},
                   field.target);
    }
}

}  // namespace technics
