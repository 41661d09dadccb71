#pragma once
// Small questions asked of any curve through its interface, with the failures folded into the
// answer: its ends, length, total parameter and kind, and a copy of it.
#include <optional>

#include "core/interfaces/GeometryInterfaces.h"
#include "platform/com/ComPtr.h"
#include "platform/ge/Point2d.h"

namespace ux {

// The start and end points (hasStartPoint and hasEndPoint); nothing where the curve has none.
std::optional<ge::Point2d> StartOf(IUxGeCurve2d* curve);
std::optional<ge::Point2d> EndOf(IUxGeCurve2d* curve);

// The curve's length and total parameter; 0 when it does not answer.
double LengthOf(IUxGeCurve2d* curve);
double TotalParamOf(IUxGeCurve2d* curve);

// The curve's type code; nothing when it does not answer.
std::optional<UXGEOTYPE> TypeOf(IUxGeCurve2d* curve);

// A new copy of the curve (its IClone::Clone) as a curve; E_NOINTERFACE for a curve that cannot
// be copied, or whose copy is no curve.
HRESULT CopyCurve(IUxGeCurve2d* curve, com::ComPtr<IUxGeCurve2d>* copy);

}  // namespace ux
