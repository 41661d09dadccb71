#pragma once
// What the motion card can run: the speeds and accelerations its profiles take, in the card's own
// units (pulses per second, per second squared) or in the machine's (mm/s, mm/s²) through the
// length of one pulse. The settings pages and the layer dialogs refuse a value outside it, with
// the range in the message: a value the card cannot take would otherwise be dropped for a
// profile nobody set, or make the head crawl.
#include <optional>
#include <string>

namespace technics {

struct MotionRange {
    double lowestSpeed = 0.0;
    double highestSpeed = 0.0;
    double lowestAcceleration = 0.0;
    double highestAcceleration = 0.0;
};

// A card's range in pulses, in millimetres with that pulse length; none for a length that is not
// above 0.
std::optional<MotionRange> RangeInMillimetres(const MotionRange& pulses, double pulseLength);

// What a field holds: a speed, a speed where 0 also has its meaning (a start speed, a
// threshold), an acceleration, or one where 0 takes the table's own.
enum class MotionValue { Speed, SpeedOrZero, Acceleration, AccelerationOrZero };

// A value "or zero" may also be 0.
bool Runnable(MotionValue kind, double value, const MotionRange& range);

// The bounds of the field's kind as the message shows them, rounded inwards to two decimals so
// that a bound typed as shown is taken.
struct ShownBounds {
    std::string lowest;
    std::string highest;
};
ShownBounds BoundsOf(MotionValue kind, const MotionRange& range);

// The program's text number of the message for a value of that kind outside the range: its %1
// the value, %2 and %3 the bounds.
int OutOfRangeTextNumber(MotionValue kind);
// That text (as the program's texts give it) with the value and the bounds put in.
std::string OutOfRangeText(MotionValue kind, double value, const MotionRange& range, std::string text);

}  // namespace technics
