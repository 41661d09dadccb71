#pragma once
// Small geometry shared by the rasterizers: the clip box, points with fractions, and the clamp
// that keeps far-away device coordinates from overflowing the arithmetic.
#include <algorithm>
#include <cstdint>

#include "platform/gdi/Types.h"

namespace gdi {

// Coordinates are clamped to ±2^27 before anything is computed with them: at high zoom a
// drawing's far geometry maps to huge device values, and clamped values leave room for every
// product the rasterizers form, so nothing wraps round into stray lines.
inline constexpr std::int32_t kDeviceCoordinateLimit = 1 << 27;

constexpr std::int32_t ClampCoordinate(std::int64_t value) {
    return std::int32_t(std::clamp<std::int64_t>(value, -kDeviceCoordinateLimit, kDeviceCoordinateLimit));
}
constexpr POINT ClampPoint(POINT p) { return POINT{ClampCoordinate(p.x), ClampCoordinate(p.y)}; }

// The pixels left <= x < right, top <= y < bottom.
struct ClipBox {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;

    bool IsEmpty() const { return right <= left || bottom <= top; }
};

struct PointF {
    double x = 0;
    double y = 0;
    friend bool operator==(const PointF&, const PointF&) = default;
};

inline PointF ToPointF(POINT p) { return PointF{double(p.x), double(p.y)}; }

}  // namespace gdi
