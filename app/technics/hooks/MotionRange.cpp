/*
 * Converts a card's range from pulses to millimetres, tests values against it and words the
 * message for a refused one. The kind of value picks the speed or the acceleration bounds, and
 * separately decides whether 0 passes. Runnable tests against the exact bounds, while the message
 * shows rounded ones.
 */
#include "app/technics/hooks/MotionRange.h"

#include <charconv>
#include <cmath>
#include <string_view>

#include "shell/settings/NumberText.h"

namespace technics {

namespace {

constexpr double kShownScale = 100.0;
constexpr int kShownDecimals = 2;
constexpr int kSpeedOutOfRangeText = 61762;
constexpr int kAccelerationOutOfRangeText = 61763;

bool IsAcceleration(MotionValue kind) {
    return kind == MotionValue::Acceleration || kind == MotionValue::AccelerationOrZero;
}
bool MayBeZero(MotionValue kind) { return kind == MotionValue::SpeedOrZero || kind == MotionValue::AccelerationOrZero; }

double LowestOf(MotionValue kind, const MotionRange& range) {
    return IsAcceleration(kind) ? range.lowestAcceleration : range.lowestSpeed;
}

double HighestOf(MotionValue kind, const MotionRange& range) {
    return IsAcceleration(kind) ? range.highestAcceleration : range.highestSpeed;
}

}  // namespace

std::optional<MotionRange> RangeInMillimetres(const MotionRange& pulses, double pulseLength) {
    // The negated comparison also turns away a NaN, which a plain "<= 0.0" would let through.
    if (!(pulseLength > 0.0) || !std::isfinite(pulseLength)) return std::nullopt;
    return MotionRange{pulses.lowestSpeed * pulseLength, pulses.highestSpeed * pulseLength,
                       pulses.lowestAcceleration * pulseLength, pulses.highestAcceleration * pulseLength};
}

bool Runnable(MotionValue kind, double value, const MotionRange& range) {
    // Comes before the bounds, since 0 may lie below the lowest one.
    if (value == 0.0 && MayBeZero(kind)) return true;
    return std::isfinite(value) && value >= LowestOf(kind, range) && value <= HighestOf(kind, range);
}

ShownBounds BoundsOf(MotionValue kind, const MotionRange& range) {
    // The lower bound goes up and the upper one down: 0.123 and 45.678 are shown as 0.13 and
    // 45.67.
    const double lowest = std::ceil(LowestOf(kind, range) * kShownScale) / kShownScale;
    const double highest = std::floor(HighestOf(kind, range) * kShownScale) / kShownScale;
    return {shell::FormatFixed(lowest, kShownDecimals), shell::FormatFixed(highest, kShownDecimals)};
}

int OutOfRangeTextNumber(MotionValue kind) {
    return IsAcceleration(kind) ? kAccelerationOutOfRangeText : kSpeedOutOfRangeText;
}

std::string OutOfRangeText(MotionValue kind, double value, const MotionRange& range, std::string text) {
    // The value as typed reads back: the shortest text that gives the same number.
    char typed[32];
    // The shortest form of a double fits in 32 characters, so the error code is not read. No
    // terminating zero is written: the length comes from the returned pointer.
    const auto written = std::to_chars(std::begin(typed), std::end(typed), value);
    const ShownBounds bounds = BoundsOf(kind, range);
    const std::string_view parts[] = {std::string_view(typed, static_cast<std::size_t>(written.ptr - typed)),
                                      bounds.lowest, bounds.highest};
    for (std::size_t n = 0; n < std::size(parts); ++n) {
        const std::string mark = "%" + std::to_string(n + 1);
        // Replaces the first occurrence of the mark and leaves a text without it as it is. The
        // inserted numbers hold no percent sign, so none is mistaken for a later mark.
        if (const auto at = text.find(mark); at != std::string::npos) text.replace(at, mark.size(), parts[n]);
    }
    return text;
}

}  // namespace technics
