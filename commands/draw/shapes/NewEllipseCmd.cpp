/*
 * Builds the figure of the ellipse tool from the spanned rectangle: the box gives the centre and
 * half extents, a core elliptical arc is set from them, and ITopo turns that arc into the Bezier
 * curve handed back.
 */
#include "commands/draw/shapes/NewEllipseCmd.h"

#include "commands/base/geometry/CoreGeometryAccess.h"
#include "core/interfaces/ArcInterfaces.h"
#include "core/interfaces/TopoInterfaces.h"
#include "core/interfaces/UxIdentifiers.h"
#include "platform/base/Angles.h"

namespace kestrix {

namespace {

constexpr double kStartAngle = platform::kPi;
// Three times pi, one whole turn past kStartAngle, so the arc closes on itself.
constexpr double kEndAngle = 9.42477796076938;

}  // namespace

com::ComPtr<IUxGeEntity2d> EllipseFigure(IUxGeBound2d* bound) {
    double xMin = 0, xMax = 0, yMin = 0, yMax = 0, width = 0, height = 0;
    Call(bound, &IUxGeBound2d::get, &xMin, &xMax, &yMin, &yMax);
    Call(bound, &IUxGeBound2d::GetWidth, &width);
    Call(bound, &IUxGeBound2d::GetHeight, &height);
    // A box from 0 to 10 by 0 to 4 gives the centre (5, 2) and radii of 5 and 2.
    const auto centre = NewPoint({(xMin + xMax) / 2, (yMin + yMax) / 2});
    auto ellipse = CreateCoreObject<IUxGeEllipArc2d>(CLSID_UxGeEllipArc2d);
    Call(ellipse, &IUxGeEllipArc2d::setCenterAxisAngle, centre.Get(), 0.0, width / 2, height / 2, kStartAngle,
         kEndAngle, VARIANT_TRUE);
    const auto topo = CreateCoreObject<ITopo>(CLSID_Topo);
    com::ComPtr<IUxGeBezier> bezier;
    Call(topo, &ITopo::ConvertEllipse2Bezier, ellipse.Get(), bezier.Put());
    return QueryCore<IUxGeEntity2d>(bezier);
}

}  // namespace kestrix
