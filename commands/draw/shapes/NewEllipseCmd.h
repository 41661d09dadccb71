#pragma once
// The ellipse tool (menu command 7024): the ellipse inscribed in a rectangle spanned as with the
// rectangle tool, stored as a Bezier curve that starts and ends at its leftmost point and runs
// clockwise. Its horizontal radius is the major one, even when the rectangle is taller than wide.
#include "commands/draw/shapes/NewEnvelopeCmd.h"

namespace kestrix {

com::ComPtr<IUxGeEntity2d> EllipseFigure(IUxGeBound2d* bound);

class NewEllipseCmd final : public RectangleSpanTool<CLSID_NewEllipseCmd, INewEllipseCmd> {
public:
    NewEllipseCmd() : RectangleSpanTool(kEllipseCursor, &EllipseFigure) {}
};

}  // namespace kestrix
