#include "core/geometry/ArcCommon.h"

#include <cmath>
#include <cstdint>

#include "core/geometry/UxGePoint2d.h"

namespace ux::arc {

namespace {

constexpr double kFullTurnSlack = 1e-9;  // angles this close to whole turns apart: the full turn
constexpr double kClosedSlack = 1e-6;    // a sweep this close to whole turns is closed

bool IsFullTurn(double startAng, double endAng) {
    const double d = std::fabs(startAng - endAng);
    const double turns = std::trunc((d + kFullTurnSlack) / kTwoPi);
    return std::fabs(d - kTwoPi * turns) < kFullTurnSlack;
}

// The sweep from start to end in the counter-clockwise sense, in [0, 2π). The reduction by fmod
// stands in for stepping by whole turns, which would never end for huge angles.
double CounterClockwiseSweep(double startAng, double endAng) { return ReducedAngle(endAng - startAng); }

}  // namespace

Extent NormalizeAngles(double startAng, double endAng, bool clockwise) {
    const double direction = clockwise ? -1.0 : 1.0;
    if (IsFullTurn(startAng, endAng)) return {startAng, startAng + direction * kTwoPi};
    const double sweep = clockwise ? CounterClockwiseSweep(endAng, startAng) : CounterClockwiseSweep(startAng, endAng);
    return {startAng, startAng + direction * sweep};
}

bool IsClosedSweep(const Extent& extent) {
    const double x = std::fabs(extent.Sweep());
    const double turns = std::trunc((x + kClosedSlack) / kTwoPi);
    return turns >= 1.0 && std::fabs(x - kTwoPi * turns) < kClosedSlack;
}

double ReducedAngle(double angle) {
    double reduced = std::fmod(angle, kTwoPi);
    if (reduced < 0.0) reduced += kTwoPi;
    return reduced >= kTwoPi ? 0.0 : reduced;
}

bool ParamOfAngle(const Extent& extent, double angle, double* param) {
    const double sweep = extent.Sweep();
    if (!(std::fabs(sweep) > 0.0)) return false;
    // How far the angle lies from the start in the arc's own direction of travel.
    const double along = ReducedAngle(sweep > 0.0 ? angle - extent.start : extent.start - angle);
    if (!(along <= std::fabs(sweep))) return false;
    *param = along / std::fabs(sweep);
    return true;
}

LONG FlagFromRecord(LONG stored) { return static_cast<SHORT>(static_cast<uint16_t>(stored & 0xFFFF)); }

HRESULT Crossings::Clear() const {
    if (!count || !first || !second || !any) return E_POINTER;
    *count = 0;
    *first = nullptr;
    *second = nullptr;
    *any = VARIANT_FALSE;
    return S_OK;
}

HRESULT Crossings::Report(int n, ge::Point2d a, ge::Point2d b) const {
    if (n <= 0) return S_OK;
    com::ComPtr<IUxGePoint2d> madeA, madeB;
    HRESULT hr = UxGePoint2d::Create(a, madeA.Put());
    if (SUCCEEDED(hr) && n > 1) hr = UxGePoint2d::Create(b, madeB.Put());
    if (FAILED(hr)) return hr;
    *count = n > 1 ? 2 : 1;
    *first = madeA.Detach();
    *second = madeB.Detach();
    *any = VARIANT_TRUE;
    return S_OK;
}

HRESULT CreateEndPoint(ge::Point2d xy, IUxGePoint2d** point, VARIANT_BOOL* result) {
    if (!point || !result) return E_POINTER;
    *point = nullptr;
    *result = VARIANT_TRUE;
    return UxGePoint2d::Create(xy, point);
}

}  // namespace ux::arc
