/*
 * Holds the parameter table and checks values against it. A parameter is known by its row number:
 * ParamIndex turns a key into that number, and SysParams keeps its value at the same position in
 * values_. Setting a value converts it to the row's type but does not test its limits, so a
 * SysParams can hold values that are out of range. ParamValid does the testing, RangeMessage words
 * the complaint, and FirstInvalidParam runs both over the table before a load.
 */
#include "tools/Pellow/SysParams.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace pellow {
namespace {

using Kind = ParamLimits::Kind;

constexpr ParamLimits None() { return {}; }
// The limit is a count, not a highest index: List(3) admits 0, 1 and 2.
constexpr ParamLimits List(int items) { return {Kind::List, items, 0.0, 0.0}; }
constexpr ParamLimits Range(double low, double high) { return {Kind::Range, 0, low, high}; }
constexpr ParamLimits Positive() { return {Kind::Positive, 0, 0.0, 0.0}; }

constexpr ParamType I = ParamType::Int;
constexpr ParamType D = ParamType::Double;

// Row order matters, since callers keep row numbers and FirstInvalidParam reports the earliest bad
// row. A new row needs kParamCount raised with it; a count larger than the rows would leave
// entries with a null key, which ParamIndex cannot compare.
constexpr std::array<ParamSpec, kParamCount> kTable = {{
    {"PowerMode", I, 0, List(3)},
    {"PWMFreq", I, 20000, Range(1, 600000)},
    {"XAxisRange", D, 150, None()},
    {"YAxisRange", D, 100, None()},
    {"ZAxisRange", D, 50, None()},
    {"LevelIn", I, 0, List(2)},
    {"PowOnSave", I, 0, List(2)},
    {"PowerDownSave", I, 0, List(2)},
    {"Savetime", I, 100, Range(50, 10000)},
    {"PulseLogic", I, 0, List(2)},
    {"PulseMode", I, 0, List(2)},
    {"XYOrgFlag", I, 0, None()},
    {"XOrgDir", I, 1, List(2)},
    {"YOrgDir", I, 1, List(2)},
    {"ZOrgDir", I, 1, List(2)},
    {"XBackLash", D, 0, None()},
    {"YBackLash", D, 0, None()},
    {"DisX", D, 60, None()},
    {"PulseX", I, 10000, None()},
    {"DisY", D, 60, None()},
    {"PulseY", I, 10000, None()},
    {"DisZ", D, 10, None()},
    {"PulseZ", I, 3000, None()},
    {"XPulsePmm", D, 166.67, Positive()},
    {"YPulsePmm", D, 166.67, Positive()},
    {"ZPulsePmm", D, 300, Positive()},
    {"PWM2Freq", I, 1000, Range(1, 600000)},
    {"PWM2Pow", D, 0.5, Range(0, 100)},
    {"LaserOutPos", I, 0, List(4)},
    {"PowerCompensate", D, 0, Range(0, 100)},
    {"XyStartSpd", D, 5, None()},
    {"XyOrgSpd", D, 30, None()},
    {"XyHspL", D, 30, None()},
    {"XyHspF", D, 100, None()},
    {"XyAcc", D, 700, None()},
    {"XyJAcc", D, 15000, None()},
    {"XyMoveSpd", D, 150, None()},
    {"ZStartSpd", D, 5, None()},
    {"ZOrgSpd", D, 20, None()},
    {"ZHspL", D, 20, None()},
    {"ZHspF", D, 50, None()},
    {"ZAcc", D, 500, None()},
    {"ZJAcc", D, 10000, None()},
    {"YEncodeRate", D, 10000, None()},
    {"YSpdIncrease", D, 300, None()},
    {"XEncodeRate", D, 10000, None()},
    {"XSpdIncrease", D, 300, None()},
    {"XDiffCtrl", D, 0.002875, None()},
    {"XIntegralCtrl", D, 0.0115, None()},
    {"XIntegralUpLev", D, 100, None()},
    {"XScaleCtrl", D, 5, None()},
    {"XScaleCtrlii", D, 5, None()},
    {"XZero", D, 0, None()},
    {"YDiffCtrl", D, 0.002875, None()},
    {"YIntegralCtrl", D, 0.0115, None()},
    {"YIntegralUpLev", D, 100, None()},
    {"YScaleCtrl", D, 5, None()},
    {"YScaleCtrlii", D, 5, None()},
    {"YZero", D, 0, None()},
    {"DaLimY", D, 1, Range(0, 5)},
    {"DaLimX", D, 1, Range(0, 5)},
    {"AxisDirY", I, 1, List(2)},
    {"AxisDirX", I, 1, List(2)},
    {"EncLogicY", I, 1, List(2)},
    {"EncLogicX", I, 1, List(2)},
}};

// The load's own words for the three lists the controller cannot do without.
struct ListMessage {
    const char* key;
    const char* message;
};
// FirstInvalidParam looks here before it falls back on RangeMessage, so PowerMode at 3 gives the
// text below, while LevelIn at 2 gives "Please enter an integer between 0 and 1."
constexpr ListMessage kLoadListMessages[] = {
    {"PowerMode", "重新选择激光模式，并重新下载！"},
    {"XOrgDir", "重新选择X轴回原点方向，并重新下载！"},
    {"YOrgDir", "重新选择Y轴回原点方向，并重新下载！"},
};

// The format must hold exactly two conversions for doubles, which is why whole limits are printed
// with %.0f and not %d.
std::string Formatted(const char* format, double low, double high) {
    char text[128];
    std::snprintf(text, sizeof text, format, low, high);
    return text;
}

}  // namespace

const std::array<ParamSpec, kParamCount>& ParamTable() { return kTable; }

std::optional<size_t> ParamIndex(std::string_view key) {
    for (size_t i = 0; i < kTable.size(); ++i)
        if (key == kTable[i].key) return i;
    return std::nullopt;
}

SysParams::SysParams() {
    for (size_t i = 0; i < kTable.size(); ++i) values_[i] = kTable[i].fallback;
}

// An unknown key throws here, so Real, Int and Set never touch a wrong value; At takes its index
// unchecked.
size_t SysParams::Index(std::string_view key) {
    const std::optional<size_t> index = ParamIndex(key);
    if (!index) throw std::out_of_range("no parameter " + std::string(key));
    return *index;
}

void SysParams::Set(std::string_view key, double value) { SetAt(Index(key), value); }

void SysParams::SetAt(size_t index, double value) {
    // The cast drops the fraction towards zero, 2.9 becoming 2 and -2.9 becoming -2, and needs a
    // value that fits int32_t. A bad index throws from at().
    values_.at(index) =
        kTable.at(index).type == ParamType::Int ? static_cast<double>(static_cast<int32_t>(value)) : value;
}

std::string RangeMessage(const ParamSpec& spec) {
    if (spec.limits.kind == ParamLimits::Kind::Positive) return "Please enter a number greater than 0.";
    const double low = spec.limits.kind == ParamLimits::Kind::List ? 0 : spec.limits.low;
    // The highest index is one below the count: three items give "between 0 and 2".
    const double high = spec.limits.kind == ParamLimits::Kind::List ? spec.limits.items - 1 : spec.limits.high;
    return spec.type == ParamType::Int ? Formatted("Please enter an integer between %.0f and %.0f.", low, high)
                                       : Formatted("Please enter a number between %g and %g.", low, high);
}

bool ParamValid(const ParamSpec& spec, double value) {
    // Tested before the limits, because infinity would pass the Positive test and None accepts
    // whatever reaches it.
    if (!std::isfinite(value)) return false;
    switch (spec.limits.kind) {
    case ParamLimits::Kind::List:
        return value >= 0 && value < spec.limits.items;
    case ParamLimits::Kind::Range:
        return value >= spec.limits.low && value <= spec.limits.high;
    case ParamLimits::Kind::Positive:
        return value > 0;
    case ParamLimits::Kind::None:
        return true;
    }
    return true;
}

std::optional<std::string> FirstInvalidParam(const SysParams& params) {
    for (size_t i = 0; i < kTable.size(); ++i) {
        const ParamSpec& spec = kTable[i];
        if (ParamValid(spec, params.At(i))) continue;
        for (const ListMessage& list : kLoadListMessages)
            if (std::string_view(spec.key) == list.key) return list.message;
        // A row without limits fails only by not being finite, so it gets the plain message;
        // RangeMessage would otherwise quote its unset limits as 0 and 0.
        return std::isfinite(params.At(i)) ? RangeMessage(spec) : "Please enter a number.";
    }
    return std::nullopt;
}

}  // namespace pellow
