// The click handler of the node tool for a stand-alone circular arc. Its nodes are numbered from 1
// here, as the pick keeps them in pickedIndex: 1 start, 2 middle, 3 end, 4 centre and, on a full
// circle, 5 the circumference. The drop is the drag's last rubber-band step (MoveCopy).
#include <cmath>

#include "commands/base/geometry/CoreGeometryAccess.h"
#include "commands/base/geometry/CurveJoints.h"
#include "commands/edit/nodes/EditCurveCmd.h"

namespace kestrix {

void EditCurveCmd::ArcNodeClick(IUxGeCircArc2d* arc, double x, double y) {
    const auto geometry = As<IUxGeEntity2d>(arc);
    const ClickFrame frame = BeginClick(geometry.Get(), x, y);
    if (editState_ >= 8 && editState_ <= 11) {
        DropNodes(frame, geometry.Get());
        return;
    }
    const auto curve = As<IUxGeCurve2d>(arc);
    VARIANT_BOOL closed = VARIANT_FALSE;
    Call(curve, &IUxGeCurve2d::isClosed, nullptr, &closed);
    const bool full = closed != VARIANT_FALSE;
    pickedIndex_ = 0;
    arcCopy_ = nullptr;
    editState_ = 0;
    com::ComPtr<IUxGePoint2d> centrePoint;
    Call(com::ComPtr<IUxGeCircArc2d>(arc), &IUxGeCircArc2d::get_center, centrePoint.Put());
    double radius = 0;
    Call(com::ComPtr<IUxGeCircArc2d>(arc), &IUxGeCircArc2d::get_radius, &radius);
    const ge::Point2d nodes[4] = {StartOf(curve.Get()), Coordinates(ArcMidPoint(arc).Get()), EndOf(curve.Get()),
                                  Coordinates(centrePoint.Get())};
    const auto distance = [&](ge::Point2d p) { return std::hypot(p.x - x, p.y - y); };
    for (LONG n = 0; n < 4 && pickedIndex_ == 0; ++n)
        if (distance(nodes[n]) < frame.tolerance) pickedIndex_ = n + 1;
    if (pickedIndex_ == 0 && full && std::fabs(distance(nodes[3]) - radius) < frame.tolerance) pickedIndex_ = 5;
    if (pickedIndex_ == 0) return;
    short state = 8;
    if (pickedIndex_ == 4)
        state = 10;
    else if (full)
        state = pickedIndex_ == 1 ? 11 : 9;
    const ge::Point2d grab = pickedIndex_ <= 4 ? nodes[pickedIndex_ - 1] : ge::Point2d{grabX_, grabY_};
    StartDrag(state, grab, geometry.Get());
}

}  // namespace kestrix
