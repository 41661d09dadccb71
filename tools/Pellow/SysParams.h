#pragma once
// The controller's 65 system parameters: their keys, types and defaults in the order of the
// parameter file, what the windows allow for each, and one value per parameter.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pellow {

enum class ParamType { Int, Double };

// What a window allows: the items of a list, a range, or nothing (the file alone sets it).
struct ParamLimits {
    enum class Kind { None, List, Range, Positive } kind = Kind::None;
    int items = 0;                 // List
    double low = 0.0, high = 0.0;  // Range
};

struct ParamSpec {
    const char* key;
    ParamType type;
    double fallback;  // the default a new file receives
    ParamLimits limits;
};

constexpr size_t kParamCount = 65;
const std::array<ParamSpec, kParamCount>& ParamTable();
// The index of a key in the table; none for a key it does not hold.
std::optional<size_t> ParamIndex(std::string_view key);

// The values, ints held exactly.
class SysParams {
public:
    SysParams();  // the defaults

    double Real(std::string_view key) const { return values_[Index(key)]; }
    int32_t Int(std::string_view key) const { return static_cast<int32_t>(values_[Index(key)]); }
    void Set(std::string_view key, double value);
    double At(size_t index) const { return values_[index]; }
    void SetAt(size_t index, double value);

private:
    static size_t Index(std::string_view key);
    std::array<double, kParamCount> values_{};
};

// The standard complaint about a value outside what its window allows.
std::string RangeMessage(const ParamSpec& spec);
bool ParamValid(const ParamSpec& spec, double value);

// The first value that a load must not send: a list index outside its items, a value outside
// its window's range, a number that is not finite, or pulses per millimetre not above 0. Its
// message, or none when all 65 are good.
std::optional<std::string> FirstInvalidParam(const SysParams& params);

}  // namespace pellow
