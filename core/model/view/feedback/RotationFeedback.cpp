/*
 * Runs a drag that ends either in a new position for the rotate point or in an angle about it.
 * Start chooses between the two by where the drag begins, MoveTo passes the mouse on to an inner
 * line feedback that draws the rubber line, and Stop removes that line and acts on the chosen
 * mode. SetDisplay and SetRotatePoint must come before Start, which otherwise returns S_OK and
 * begins nothing.
 */
#include "core/model/view/feedback/RotationFeedback.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "core/geometry/UxGePoint2d.h"
#include "core/model/view/feedback/FeedbackDrawing.h"
#include "core/model/view/feedback/NewLineFeedback.h"
#include "platform/gdi/Types.h"

namespace ux {

namespace {

constexpr double kPickRadiusInDeviceUnits = 3.0;

bool SamePlace(ge::Point2d a, ge::Point2d b) { return a.x == b.x && a.y == b.y; }

}  // namespace

double DirectionAbout(ge::Point2d point, ge::Point2d centre) {
    const double distance = std::hypot(point.x - centre.x, point.y - centre.y);
    if (distance == 0.0) return 0.0;
    // acos covers only the upper half turn, so points below the centre are mirrored: (0, -1) about
    // (0, 0) gives acos 0 = π/2, then 2π - π/2 = 3π/2. The clamp keeps a quotient rounded just
    // past 1 from making acos return NaN.
    const double angle = std::acos(std::clamp((point.x - centre.x) / distance, -1.0, 1.0));
    return point.y < centre.y ? 2 * std::numbers::pi - angle : angle;
}

double TurnAbout(ge::Point2d start, ge::Point2d current, ge::Point2d centre) {
    if (SamePlace(start, centre) || SamePlace(current, centre)) return 0.0;
    const double from = DirectionAbout(start, centre);
    const double to = DirectionAbout(current, centre);
    // A turn across the +x direction would come out negative: from 350 to 10 degrees is -340, and
    // a full turn added makes it 20. A small clockwise turn therefore reads as nearly a full one.
    return to < from ? to - from + 2 * std::numbers::pi : to - from;
}

HRESULT RotationFeedback::FinalConstruct() {
    HRESULT hr = MakeFeedbackSymbol(gdi::RGB(0, 0, 255), &symbol_);
    if (FAILED(hr)) return hr;
    // One line feedback serves every drag; its own Start resets its points.
    auto line = com::MakeObject<NewLineFeedback>();
    if (!line) return E_OUTOFMEMORY;
    line_ = com::ComPtr<INewLineFeedback>(line.Get());
    return S_OK;
}

HRESULT RotationFeedback::IsOnRotatePoint(ge::Point2d point, bool* near) const {
    *near = false;
    if (!display_ || !rotatePoint_) return S_OK;
    // The resolution turns device units into map units, so the pick radius looks the same at any
    // zoom: at 0.5 map units per device unit it is 1.5.
    com::ComPtr<IDisplayTransformation> transform;
    HRESULT hr = display_->get_DisplayTransform(transform.Put());
    double resolution = 0.0;
    if (SUCCEEDED(hr)) hr = transform->get_Resolution(&resolution);
    ge::Point2d centre;
    if (SUCCEEDED(hr)) hr = ReadPoint(rotatePoint_.Get(), &centre);
    if (FAILED(hr)) return hr;
    *near = std::hypot(point.x - centre.x, point.y - centre.y) <= kPickRadiusInDeviceUnits * resolution;
    return S_OK;
}

HRESULT RotationFeedback::Start(ISet*, IUxGePoint2d* pStartPt) {
    if (!display_ || !pStartPt || !rotatePoint_) return S_OK;
    ge::Point2d start;
    HRESULT hr = ReadPoint(pStartPt, &start);
    bool onRotatePoint = false;
    if (SUCCEEDED(hr)) hr = IsOnRotatePoint(start, &onRotatePoint);
    if (FAILED(hr)) return hr;
    if (mode_ != Mode::Idle) {
        // A drag that was never stopped takes its rubber line with it.
        com::ComPtr<IUxGePolyline2d> dropped;
        line_->Stop(dropped.Put());
    }
    mode_ = onRotatePoint ? Mode::MovingRotatePoint : Mode::Rotating;
    isMoveOperate_ = onRotatePoint;
    // Stopped at once, the drag has gone nowhere.
    start_ = current_ = start;
    // The line begins at the rotate point, not at the mouse, so a MoveTo must follow at once to
    // stretch it to where the drag began.
    hr = line_->Start(display_.Get(), rotatePoint_.Get());
    if (SUCCEEDED(hr)) hr = line_->MoveTo(pStartPt);
    return hr;
}

HRESULT RotationFeedback::SetRotatePoint(IUxGePoint2d* pBasePoint) {
    rotatePoint_ = com::ComPtr<IUxGePoint2d>(pBasePoint);
    return S_OK;
}

HRESULT RotationFeedback::MoveTo(IUxGePoint2d* pPt) {
    if (!pPt) return S_OK;
    // The position is stored before the mode is looked at, because Stop takes its result from it
    // and the hover test below reads it.
    const HRESULT hr = ReadPoint(pPt, &current_);
    if (FAILED(hr)) return hr;
    if (mode_ != Mode::Idle) return line_->MoveTo(pPt);
    // Hovering: the tool shows a move cursor over the rotate point.
    bool onRotatePoint = false;
    if (!display_) return S_OK;
    const HRESULT nearHr = IsOnRotatePoint(current_, &onRotatePoint);
    if (SUCCEEDED(nearHr)) isMoveOperate_ = onRotatePoint;
    return nearHr;
}

HRESULT RotationFeedback::Stop(double* xRotateOrign, double* yRotateOrign, double* RotateAngle,
                               VARIANT_BOOL* IsRotate) {
    if (!IsRotate) return E_POINTER;
    *IsRotate = VARIANT_FALSE;
    if (mode_ == Mode::Idle) return S_OK;
    // Checked before anything is ended, so a missing output leaves the drag running and Stop can
    // be called again.
    if (!xRotateOrign || !yRotateOrign || !RotateAngle) return E_POINTER;
    com::ComPtr<IUxGePolyline2d> line;
    // Called to erase the rubber line; with just the rotate point committed, no polyline comes
    // back.
    line_->Stop(line.Put());
    // Idle is set before the outcome is worked out, so the drag is over even when a later step
    // fails.
    const Mode mode = std::exchange(mode_, Mode::Idle);
    *xRotateOrign = *yRotateOrign = *RotateAngle = 0.0;
    // The point object is changed in place, so whoever shares it sees the move. IsRotate stays
    // false and the angle 0.
    if (mode == Mode::MovingRotatePoint) return rotatePoint_ ? rotatePoint_->set(current_.x, current_.y) : S_OK;
    return FinishRotating(xRotateOrign, yRotateOrign, RotateAngle, IsRotate);
}

HRESULT RotationFeedback::FinishRotating(double* xRotateOrign, double* yRotateOrign, double* RotateAngle,
                                         VARIANT_BOOL* IsRotate) {
    // The rotate point may have been taken away during the drag: then there is nothing to turn
    // about.
    if (!rotatePoint_) return S_OK;
    ge::Point2d centre;
    const HRESULT hr = ReadPoint(rotatePoint_.Get(), &centre);
    if (FAILED(hr)) return hr;
    *IsRotate = VARIANT_TRUE;
    *RotateAngle = TurnAbout(start_, current_, centre);
    *xRotateOrign = centre.x;
    *yRotateOrign = centre.y;
    return DrawMarker();
}

HRESULT RotationFeedback::DrawMarker(OLE_HANDLE paintDc) {
    if (!display_ || !rotatePoint_) return S_OK;
    WindowDrawing onWindow(display_.Get(), paintDc);
    if (!onWindow) return S_OK;
    return display_->DrawPoint(rotatePoint_.Get(), symbol_.Get(), nullptr, 0.0, 0.0);
}

HRESULT RotationFeedback::SetDisplay(IDisplay* pDisplay) {
    display_ = com::ComPtr<IDisplay>(pDisplay);
    return S_OK;
}

HRESULT RotationFeedback::GetIsMoveOperate(VARIANT_BOOL* pVal) {
    if (!pVal) return E_POINTER;
    *pVal = isMoveOperate_ ? 1 : 0;
    return S_OK;
}

HRESULT RotationFeedback::Refresh(OLE_HANDLE nHdc) { return DrawMarker(nHdc); }

HRESULT RotationFeedback::GetRotatePoint(IUxGePoint2d** pVal) { return HandOutReference(rotatePoint_, pVal); }

}  // namespace ux
