/*
 * Converts between double and 16.16 fixed point: 1.5 becomes 98304 and back.
 */
#include "platform/fonts/GlyphOutline.h"

#include <cmath>
#include <limits>

namespace fonts {

Fixed FixedFromDouble(double value) {
    constexpr double kOne = 65536.0;
    const double scaled = std::round(value * kOne);
    // NaN would fail both range tests below, and casting it to an integer is undefined, so it
    // becomes 0 first.
    if (std::isnan(scaled)) return 0;
    if (scaled >= static_cast<double>(std::numeric_limits<Fixed>::max())) return std::numeric_limits<Fixed>::max();
    if (scaled <= static_cast<double>(std::numeric_limits<Fixed>::min())) return std::numeric_limits<Fixed>::min();
    return static_cast<Fixed>(scaled);
}

double DoubleFromFixed(Fixed value) { return static_cast<double>(value) / 65536.0; }

}  // namespace fonts
