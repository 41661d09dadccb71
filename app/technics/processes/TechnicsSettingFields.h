#pragma once
// The settings keys of a process type written out once: each key with the field it fills, its
// program-settings default and its layer-section default. The program settings keep every key of
// the table (doubles "%f", integers "%d"); a layer section keeps the keys the process type names
// (doubles "%.5f"), read with the layer defaults.
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace technics {

struct PrefixedSettingField {
    // The key after the process type's prefix ("Power" for "LaserEngravePower").
    std::string_view name;
    std::variant<double*, std::int32_t*, std::int16_t*> target;
    std::string_view programDefault;
    std::string_view layerDefault;
};

class SettingFields {
public:
    SettingFields(std::string_view prefix, std::vector<PrefixedSettingField> fields)
        : prefix_(prefix), fields_(std::move(fields)) {}

    // Every field from the program settings' section, in table order.
    void ReadProgram(std::string_view section) const;
    void WriteProgram(std::string_view section) const;
    // The named fields from the layer section of the settings twin, in the order given.
    void ReadLayer(const std::string& file, std::string_view section, const std::vector<std::string_view>& names) const;
    void WriteLayer(const std::string& file, std::string_view section,
                    const std::vector<std::string_view>& names) const;

private:
    const PrefixedSettingField& Field(std::string_view name) const;
    std::string Key(const PrefixedSettingField& field) const { return prefix_ + std::string(field.name); }

    std::string prefix_;
    std::vector<PrefixedSettingField> fields_;
};

}  // namespace technics
