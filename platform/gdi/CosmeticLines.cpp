#include "platform/gdi/CosmeticLines.h"

#include <cstdlib>
#include <initializer_list>

namespace gdi {

namespace {

std::vector<std::uint8_t> MakePattern(std::initializer_list<int> lengths) {
    std::vector<std::uint8_t> pattern;
    std::uint8_t on = 1;
    for (int length : lengths) {
        pattern.insert(pattern.end(), std::size_t(length), on);
        on = !on;
    }
    return pattern;
}

// On and off lengths in pixels of the one-pixel dashed styles.
std::span<const std::uint8_t> CosmeticPattern(int penStyle) {
    static const std::vector<std::uint8_t> dash = MakePattern({18, 6});
    static const std::vector<std::uint8_t> dot = MakePattern({3, 3});
    static const std::vector<std::uint8_t> dashDot = MakePattern({9, 6, 3, 6});
    static const std::vector<std::uint8_t> dashDotDot = MakePattern({9, 3, 3, 3, 3, 3});
    switch (penStyle) {
        case PS_DASH: return dash;
        case PS_DOT: return dot;
        case PS_DASHDOT: return dashDot;
        case PS_DASHDOTDOT: return dashDotDot;
        default: return {};
    }
}

std::int64_t FloorDiv(std::int64_t numerator, std::int64_t denominator) {
    std::int64_t quotient = numerator / denominator;
    if ((numerator % denominator != 0) && ((numerator < 0) != (denominator < 0))) --quotient;
    return quotient;
}

// The first j in [lo, hi] for which the monotone predicate (false, then true) holds; hi + 1 when
// it holds nowhere.
template <class Predicate>
std::int64_t FirstTrue(std::int64_t lo, std::int64_t hi, Predicate holds) {
    std::int64_t end = hi + 1;
    while (lo < end) {
        const std::int64_t mid = lo + (end - lo) / 2;
        if (holds(mid)) {
            end = mid;
        } else {
            lo = mid + 1;
        }
    }
    return end;
}

}  // namespace

CosmeticLines::CosmeticLines(const ClipBox& clip, int penStyle, bool collectGaps,
                             std::vector<PixelKey>& pen, std::vector<PixelKey>& gaps)
    : clip_(clip),
      pattern_(CosmeticPattern(penStyle)),
      collectGaps_(collectGaps && !pattern_.empty()),
      pen_(pen),
      gaps_(gaps) {}

void CosmeticLines::AddPolyline(std::span<const POINT> points, bool closed) {
    for (std::size_t i = 1; i < points.size(); ++i) AddSegment(points[i - 1], points[i]);
    if (closed && points.size() > 2) AddSegment(points.back(), points.front());
}

void CosmeticLines::AddPixel(POINT point) {
    if (point.x >= clip_.left && point.x < clip_.right && point.y >= clip_.top &&
        point.y < clip_.bottom) {
        pen_.push_back(MakePixelKey(point.x, point.y));
    }
}

void CosmeticLines::AddSegment(POINT from, POINT to) {
    from = ClampPoint(from);
    to = ClampPoint(to);
    const std::int64_t dx = std::int64_t(to.x) - from.x;
    const std::int64_t dy = std::int64_t(to.y) - from.y;
    const bool xMajor = std::llabs(dx) >= std::llabs(dy);
    const std::int64_t length = xMajor ? std::llabs(dx) : std::llabs(dy);
    if (length == 0) return;

    // Canonical order runs along increasing major coordinate; pixel j of it lies at
    // (start major + j, start minor + j * rise / run rounded). A value exactly halfway rounds
    // towards the nearer end point, which makes the line symmetric about its middle, so mirrored
    // and turned figures come out mirrored and turned pixel for pixel.
    const std::int64_t fromMajor = xMajor ? from.x : from.y;
    const std::int64_t fromMinor = xMajor ? from.y : from.x;
    const std::int64_t toMajor = xMajor ? to.x : to.y;
    const std::int64_t toMinor = xMajor ? to.y : to.x;
    const bool forward = fromMajor < toMajor;
    const std::int64_t startMajor = forward ? fromMajor : toMajor;
    const std::int64_t startMinor = forward ? fromMinor : toMinor;
    const std::int64_t rise = forward ? toMinor - fromMinor : fromMinor - toMinor;
    const std::int64_t run = length;
    const std::int64_t twiceRun = 2 * run;
    // The rounded offset is floor((2 j rise + run) / (2 run)) (half up) unless the remainder is
    // 0, a tie, and the nearer end lies below.
    auto roundedOffset = [&](std::int64_t j, std::int64_t quotient, std::int64_t remainder) {
        const bool towardsLower = (2 * j < run && rise > 0) || (2 * j > run && rise < 0);
        return remainder == 0 && towardsLower ? quotient - 1 : quotient;
    };
    auto minorAt = [&](std::int64_t j) {
        const std::int64_t numerator = 2 * j * rise + run;
        const std::int64_t quotient = FloorDiv(numerator, twiceRun);
        return startMinor + roundedOffset(j, quotient, numerator - quotient * twiceRun);
    };

    // Travel step k (0 .. length - 1, the last point left out) is canonical j = k or length - k.
    std::int64_t jLo = forward ? 0 : 1;
    std::int64_t jHi = forward ? length - 1 : length;
    const std::int64_t majorLo = xMajor ? clip_.left : clip_.top;
    const std::int64_t majorHi = (xMajor ? clip_.right : clip_.bottom) - 1;
    const std::int64_t minorLo = xMajor ? clip_.top : clip_.left;
    const std::int64_t minorHi = (xMajor ? clip_.bottom : clip_.right) - 1;
    jLo = std::max(jLo, majorLo - startMajor);
    jHi = std::min(jHi, majorHi - startMajor);
    const bool minorInside = std::min(fromMinor, toMinor) >= minorLo &&
                             std::max(fromMinor, toMinor) <= minorHi;
    if (jLo <= jHi && !minorInside) {
        if (rise >= 0) {
            const std::int64_t first = FirstTrue(jLo, jHi, [&](auto j) { return minorAt(j) >= minorLo; });
            jHi = FirstTrue(jLo, jHi, [&](auto j) { return minorAt(j) > minorHi; }) - 1;
            jLo = first;
        } else {
            const std::int64_t first = FirstTrue(jLo, jHi, [&](auto j) { return minorAt(j) <= minorHi; });
            jHi = FirstTrue(jLo, jHi, [&](auto j) { return minorAt(j) < minorLo; }) - 1;
            jLo = first;
        }
    }

    if (jLo <= jHi) {
        // Walk with the remainder of the rounding division, as Bresenham does.
        std::int64_t numerator = 2 * jLo * rise + run;
        std::int64_t quotient = FloorDiv(numerator, twiceRun);
        std::int64_t remainder = numerator - quotient * twiceRun;
        const std::int64_t period = std::int64_t(pattern_.size());
        for (std::int64_t j = jLo; j <= jHi; ++j) {
            const std::int64_t major = startMajor + j;
            const std::int64_t minor = startMinor + roundedOffset(j, quotient, remainder);
            const PixelKey key = xMajor ? MakePixelKey(std::int32_t(major), std::int32_t(minor))
                                        : MakePixelKey(std::int32_t(minor), std::int32_t(major));
            const std::int64_t step = forward ? j : length - j;
            if (period == 0 || pattern_[std::size_t((phase_ + step) % period)]) {
                pen_.push_back(key);
            } else if (collectGaps_) {
                gaps_.push_back(key);
            }
            // Without branches: the steps up and down follow the slope, not a pattern the
            // processor could guess.
            remainder += 2 * rise;
            const std::int64_t up = remainder >= twiceRun;
            const std::int64_t down = remainder < 0;
            remainder += (down - up) * twiceRun;
            quotient += up - down;
        }
    }
    phase_ += length;
}

}  // namespace gdi
