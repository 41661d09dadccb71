/*
 * Draws a Bezier chain through an INewBezierFeedback object, whose presence in feedback_ means
 * that a curve is in progress. A left press starts the feedback or adds an anchor, moves pass it
 * the pointer, and a release commits the segment. The finishing gestures go through Finish, which
 * stops the feedback, wipes it and adds the resulting curve as an entity. anchors_ mirrors the
 * pressed points so that later ones can snap to them.
 */
#include "commands/draw/shapes/NewBezierCurveCmd.h"

#include "commands/base/geometry/CoreGeometryAccess.h"
#include "commands/draw/DialogSupport.h"
#include "core/interfaces/UxIdentifiers.h"
#include "core/model/drawing/WindowDrawing.h"
#include "platform/ui/KeyState.h"

namespace kestrix {

namespace {}  // namespace

void CloseBezierChain(IUxGeBezier* bezier) {
    VARIANT_BOOL closed = VARIANT_FALSE;
    Call(As<IUxGeCurve2d>(bezier), &IUxGeCurve2d::isClosed, static_cast<IUxGeTol*>(nullptr), &closed);
    if (closed != VARIANT_FALSE) return;
    const auto points = BezierPoints(bezier);
    // Stop hands out chains of four points or more; a shorter one has no handles to mirror.
    if (points.size() < 2) return;
    // For example, (0,0), (1,2), (3,2), (4,0) gains (5,−2), (−1,−2) and (0,0): four control points
    // become seven, one more cubic segment.
    const ge::Point2d first = points.front();
    const ge::Point2d second = points[1];
    const ge::Point2d last = points.back();
    const ge::Point2d beforeLast = points[points.size() - 2];
    Call(bezier, &IUxGeBezier::Add, 2 * last.x - beforeLast.x, 2 * last.y - beforeLast.y);
    Call(bezier, &IUxGeBezier::Add, 2 * first.x - second.x, 2 * first.y - second.y);
    Call(bezier, &IUxGeBezier::AddPoint, NewPoint(first).Get());
}

HRESULT NewBezierCurveCmd::get_FeedbackLineColor(OLE_COLOR* pVal) { return ReadColour(feedbackLineColor_, pVal); }

HRESULT NewBezierCurveCmd::put_FeedbackLineColor(OLE_COLOR newVal) {
    // Takes effect with the next curve, because the symbol gets its colour when the feedback is
    // created.
    feedbackLineColor_ = newVal;
    return S_OK;
}

HRESULT NewBezierCurveCmd::CursorBody(OLE_HANDLE* pVal) {
    return CommandDefaults::GetCursor(cursors_.Handle(pointer_.current), pVal);
}

bool NewBezierCurveCmd::SnapPoint(ge::Point2d* point) {
    const double tolerance = SnapToleranceOf(App());
    if (SnapToEntities(App(), point, tolerance)) return true;
    return feedback_ && SnapToOwnVertices(anchors_, tolerance, point);
}

HRESULT NewBezierCurveCmd::OnMouseDownBody(LONG button, LONG, LONG X, LONG Y) {
    if (!application_) return S_OK;
    // The right button shares the double click's path, but only with a curve in progress.
    if (button == kRightButton) return feedback_ ? OnDblClickBody() : S_OK;
    if (button != kLeftButton) return S_OK;
    ge::Point2d point = MapPointOf(App(), X, Y);
    SnapPoint(&point);
    if (!feedback_) {
        // Escape and finishing with C leave the old anchors in the list, so a new curve has to
        // empty it.
        anchors_.clear();
        auto feedback = CreateCoreObject<INewBezierFeedback>(CLSID_NewBezierFeedback);
        com::ComPtr<IUxSymbol> symbol;
        Call(feedback, &INewBezierFeedback::GetSymbol, symbol.Put());
        Call(symbol, &IUxSymbol::put_LineColor, feedbackLineColor_);
        Call(feedback, &INewBezierFeedback::Start, DisplayOf(App()).Get(), NewPoint(point).Get());
        // Assigned after Start, so an exception in the setup leaves no curve in progress.
        feedback_ = std::move(feedback);
    } else {
        Call(feedback_, &INewBezierFeedback::AddPoint, NewPoint(point).Get());
    }
    anchors_.push_back(point);
    return S_OK;
}

HRESULT NewBezierCurveCmd::OnMouseMoveBody(LONG, LONG, LONG X, LONG Y) {
    if (!application_) return S_OK;
    ge::Point2d point = MapPointOf(App(), X, Y);
    pointer_.Show(App(), SnapPoint(&point), point);
    if (feedback_) Call(feedback_, &INewBezierFeedback::MoveTo, NewPoint(point).Get());
    return S_OK;
}

HRESULT NewBezierCurveCmd::OnMouseUpBody(LONG, LONG, LONG, LONG) {
    if (feedback_) Call(feedback_, &INewBezierFeedback::AddCurve);
    return S_OK;
}

HRESULT NewBezierCurveCmd::OnDblClickBody() {
    if (!application_) return S_OK;
    Finish(false);
    anchors_.clear();
    return S_OK;
}

HRESULT NewBezierCurveCmd::OnKeyDownBody(LONG keyCode, LONG) {
    if (!application_) return S_OK;
    switch (keyCode) {
    case VK_ESCAPE:
        if (feedback_) DiscardFeedback();
        break;
    case VK_RETURN:
        return OnDblClickBody();
    case kKeyC:
        Finish(true);
        break;
    default:
        break;
    }
    return S_OK;
}

HRESULT NewBezierCurveCmd::RefreshBody(OLE_HANDLE hdc) {
    if (feedback_) Call(feedback_, &INewBezierFeedback::Refresh, hdc);
    return S_OK;
}

HRESULT NewBezierCurveCmd::DeactivateBody(VARIANT_BOOL*) {
    // Wiping needs the application to reach the display; without it the feedback is released
    // undrawn.
    if (feedback_ && application_) DiscardFeedback();
    feedback_ = nullptr;
    anchors_.clear();
    return S_OK;
}

void NewBezierCurveCmd::DiscardFeedback() {
    // Moved out first, so that the tool is idle even if the drawing fails; the local keeps the
    // object alive until the end of the function.
    const auto feedback = std::move(feedback_);
    const auto display = DisplayOf(App());
    const ux::WindowDrawing window(display.Get());
    if (window) Call(feedback, &INewBezierFeedback::Refresh, window.Context());
}

void NewBezierCurveCmd::Finish(bool close) {
    if (!feedback_) return;
    com::ComPtr<IUxGeBezier> bezier;
    // Stop has to come before DiscardFeedback, which empties feedback_. A null curve ends the work
    // below, after the drawing has been wiped.
    Call(feedback_, &INewBezierFeedback::Stop, bezier.Put());
    DiscardFeedback();
    if (!bezier) return;
    if (close) CloseBezierChain(bezier.Get());
    AddNewEntity(App(), QueryCore<IUxGeEntity2d>(bezier).Get());
}

}  // namespace kestrix
