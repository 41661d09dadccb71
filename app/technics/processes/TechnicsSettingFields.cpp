/*
 * Copies values between stored settings and a process type's fields, driven by one table of names,
 * targets and defaults. The table holds pointers to the fields, so the const methods here still
 * change the owner's values, and the owner has to stay in place while the table is used.
 */
#include "app/technics/processes/TechnicsSettingFields.h"

#include <stdexcept>

#include "app/technics/processes/TechnicsSettingsStore.h"

namespace technics {

namespace {

// The text as the field's type reads it (atof or atoi in the C locale).
void Assign(const PrefixedSettingField& field, const std::string& text) {
    // The pointer type held by the variant selects the parsing for double, 32-bit or 16-bit
    // fields.
    std::visit([&](auto* value) { ParseSettingText(*value, text); }, field.target);
}

void Write(const PrefixedSettingField& field, const SettingsStore& store, const std::string& key) {
    std::visit([&](auto* value) { store.WriteValue(key, *value); }, field.target);
}

}  // namespace

const PrefixedSettingField& SettingFields::Field(std::string_view name) const {
    for (const PrefixedSettingField& field : fields_) {
        if (field.name == name) return field;
    }
    // A name missing from the table ends the read or write with an exception; names handled before
    // it have already taken effect.
    throw std::logic_error("no settings key " + prefix_ + std::string(name));
}

void SettingFields::ReadProgram(std::string_view section) const {
    const SettingsStore program(section);
    for (const PrefixedSettingField& field : fields_) Assign(field, program.Read(Key(field), field.programDefault));
}

void SettingFields::WriteProgram(std::string_view section) const {
    const SettingsStore program(section);
    for (const PrefixedSettingField& field : fields_) Write(field, program, Key(field));
}

void SettingFields::ReadLayer(const std::string& file, std::string_view section,
                              const std::vector<std::string_view>& names) const {
    const SettingsStore layer(file, section);
    // Fields not named keep their values, which lets a caller load program settings first and lay
    // a few layer keys over them.
    for (const std::string_view name : names) {
        const PrefixedSettingField& field = Field(name);
        Assign(field, layer.Read(Key(field), field.layerDefault));
    }
}

void SettingFields::WriteLayer(const std::string& file, std::string_view section,
                               const std::vector<std::string_view>& names) const {
    const SettingsStore layer(file, section);
    for (const std::string_view name : names) {
        const PrefixedSettingField& field = Field(name);
        Write(field, layer, Key(field));
    }
}

}  // namespace technics
