#pragma once
// The settings plumbing the process types share: one store that reads and writes either the
// program settings' section of a process type or a layer's section of the work's settings twin,
// the fields of a key table filled from settings texts as atof and atoi read them, the circle
// speed table under a process type's key prefix, and the machine side's work-speed factor.
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "shell/settings/NumberText.h"

namespace technics {

// A circle speed row: circles whose radius r satisfies minR <= r < maxR go at speed.
struct CircleSpeedRow {
    double minR = 0.0;
    double maxR = 0.0;
    double speed = 0.0;
};

// A field of process type T that a settings key holds.
template <class T>
using SettingField = std::variant<double T::*, std::int32_t T::*, std::int16_t T::*>;

// A settings text into the value, as atof and atoi read it (16-bit values truncated).
template <class Value>
void ParseSettingText(Value& value, const std::string& text) {
    if constexpr (std::is_same_v<Value, double>)
        value = shell::ParseDouble(text);
    else
        value = static_cast<Value>(shell::ParseInt(text));
}

// A settings text into the field of the process type.
template <class T>
void StoreSettingText(T& technics, const SettingField<T>& field, const std::string& text) {
    std::visit([&](auto member) { ParseSettingText(technics.*member, text); }, field);
}

// Where a key of a process type's table is taken from in a layer section: for every
// configuration type, only for types other than 0 and 1, or never.
enum class LayerSet { kBoth, kFull, kNone };

class SettingsStore;

// Every key of a table (rows with key, programDefault and field) from the program settings.
template <class T, class Table>
void ReadProgramKeys(T& technics, const Table& keys, const SettingsStore& program);

// The keys of a table (rows with key, layerDefault, layerSet and field) that the configuration
// type takes from the layer's section.
template <class T, class Table>
void ReadLayerKeys(T& technics, const Table& keys, const SettingsStore& layerSection, bool programConfigured);

class SettingsStore {
public:
    // The program settings' section of a process type.
    explicit SettingsStore(std::string_view section) : section_(section) {}
    // A layer section of the settings twin.
    SettingsStore(std::string_view file, std::string_view section) : file_(file), section_(section), layer_(true) {}

    std::string Read(std::string_view key, std::string_view defaultValue) const;
    void WriteInt(std::string_view key, std::int32_t value) const;
    void WriteDouble(std::string_view key, double value) const;

    // A double as WriteDouble writes it, an integer of any width as WriteInt does.
    template <class Value>
    void WriteValue(std::string_view key, Value value) const {
        if constexpr (std::is_same_v<Value, double>)
            WriteDouble(key, value);
        else
            WriteInt(key, value);
    }

    template <class T>
    void WriteField(const T& technics, std::string_view key, const SettingField<T>& field) const {
        std::visit([&](auto member) { WriteValue(key, technics.*member); }, field);
    }

    // The rows under "<prefix>Num" and "<prefix><i>_MinR", "_MaxR", "_Speed", emptied first.
    void ReadCircleSpeeds(std::string_view prefix, std::vector<CircleSpeedRow>& rows) const;
    void WriteCircleSpeeds(std::string_view prefix, const std::vector<CircleSpeedRow>& rows) const;

private:
    std::string file_;
    std::string section_;
    bool layer_ = false;
};

template <class T, class Table>
void ReadProgramKeys(T& technics, const Table& keys, const SettingsStore& program) {
    for (const auto& entry : keys)
        StoreSettingText(technics, entry.field, program.Read(entry.key, entry.programDefault));
}

template <class T, class Table>
void ReadLayerKeys(T& technics, const Table& keys, const SettingsStore& layerSection, bool programConfigured) {
    for (const auto& entry : keys) {
        if (entry.layerSet == LayerSet::kBoth || (!programConfigured && entry.layerSet == LayerSet::kFull))
            StoreSettingText(technics, entry.field, layerSection.Read(entry.key, entry.layerDefault));
    }
}

// The machine side's speed factor; one that is not a positive number would divide by zero or
// turn every speed into nonsense, so it counts as no correction (1.0).
double WorkSpeedFactor();

}  // namespace technics
