/*
 * Carries a two-corner span from press to finished entity. FirstCorner starts the feedback,
 * OnPointerMove stretches it, and SecondCorner stops it and passes its bound to the figure
 * function. A non-null feedback_ is what marks a span in progress, so each handler tests it to
 * decide what an event means. start_ and current_ mirror the rubber band, because EraseRubber
 * redraws it from them.
 */
#include "commands/draw/shapes/NewEnvelopeCmd.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "commands/base/geometry/CoreGeometryAccess.h"
#include "core/interfaces/UxIdentifiers.h"

namespace kestrix {

namespace {

// How far, in pixels either way, the pointer may move between press and release of a click.
constexpr LONG kClickSlopPixels = 3;

}  // namespace

// The longer extent is cut to the shorter one and keeps its sign: from (0, 0), the point (5, -3)
// becomes (3, -3). A pointer straight above or beside the start has one extent of zero and falls
// back onto the start.
ge::Point2d ConstrainToSquare(ge::Point2d start, ge::Point2d point) {
    const double dx = std::fabs(point.x - start.x);
    const double dy = std::fabs(point.y - start.y);
    if (dx < dy)
        point.y = point.y > start.y ? start.y + dx : start.y - dx;
    else
        point.x = point.x > start.x ? start.x + dy : start.x - dy;
    return point;
}

com::ComPtr<IUxGeEntity2d> RectangleFigure(IUxGeBound2d* bound) {
    com::ComPtr<IUxGePolyline2d> polyline;
    Call(bound, &IUxGeBound2d::ConvertToPolyline, polyline.Put());
    return QueryCore<IUxGeEntity2d>(polyline);
}

void RectangleSpan::OnLeftButton(IZvApplication* app, LONG x, LONG y) {
    if (feedback_) {
        SecondCorner(app);
        return;
    }
    FirstCorner(app, MapPointOf(app, x, y));
    // Only a press that began a span is remembered, so the release after a second click finds
    // nothing to judge.
    if (feedback_) pressedAt_ = std::pair(x, y);
}

void RectangleSpan::OnLeftButtonUp(IZvApplication* app, LONG x, LONG y) {
    // Taken and cleared in one step, so a press is judged by one release only. Pressed at x 100, a
    // release at 103 is still a click and one at 104 a drag.
    const auto pressed = std::exchange(pressedAt_, std::nullopt);
    if (!feedback_ || !pressed) return;
    const bool dragged =
        std::abs(x - pressed->first) > kClickSlopPixels || std::abs(y - pressed->second) > kClickSlopPixels;
    if (!dragged) return;
    // The release is the second corner: where the pointer last moved, as the rubber band shows it.
    OnPointerMove(app, x, y);
    SecondCorner(app);
}

void RectangleSpan::FirstCorner(IZvApplication* app, ge::Point2d point) {
    SnapToEntities(app, &point, SnapToleranceOf(app));
    auto feedback = CreateCoreObject<INewEnvelopeFeedback>(CLSID_NewEnvelopeFeedback);
    com::ComPtr<IUxSymbol> symbol;
    Call(feedback, &INewEnvelopeFeedback::GetSymbol, symbol.Put());
    Call(symbol, &IUxSymbol::put_LineColor, feedbackLineColor);
    Call(feedback, &INewEnvelopeFeedback::Start, DisplayOf(app).Get(), NewPoint(point).Get());
    // Stored only after Start has succeeded; an error raised before this leaves no span in
    // progress.
    feedback_ = std::move(feedback);
    start_ = point;
    // Until the pointer moves, the rubber rectangle is the start point itself.
    current_ = point;
}

void RectangleSpan::SecondCorner(IZvApplication* app) {
    com::ComPtr<IUxGeBound2d> bound;
    Call(feedback_, &INewEnvelopeFeedback::Stop, bound.Put());
    // Emptied before the figure is made, so the span is over even when there is no bound or
    // creating the entity raises an error.
    const auto feedback = std::move(feedback_);
    if (!bound) return;
    AddNewEntity(app, figure_(bound.Get()).Get());
}

void RectangleSpan::OnPointerMove(IZvApplication* app, LONG x, LONG y) {
    ge::Point2d point = MapPointOf(app, x, y);
    if (IsControlHeld()) {
        point = ConstrainToSquare(start_, point);
        pointer_.NotSnapped(app);
    } else {
        pointer_.Show(app, SnapToEntities(app, &point, SnapToleranceOf(app)), point);
    }
    // Must stay the point given to MoveTo, or EraseRubber would redraw a different rectangle from
    // the one on screen.
    current_ = point;
    if (feedback_) Call(feedback_, &INewEnvelopeFeedback::MoveTo, NewPoint(point).Get());
}

void RectangleSpan::EraseRubber(IZvApplication* app) {
    if (!feedback_) return;
    if (!eraseSymbol_) eraseSymbol_ = CreateCoreObject<IUxSymbol>(CLSID_UxSymbol);
    SymbolRasterOpCode mode = SymR2_COPYPEN;
    Call(eraseSymbol_, &IUxSymbol::get_RasterMode, &mode);
    // In this mode drawing the same outline a second time restores the pixels beneath it. The
    // symbol is kept for later wipes, so its own mode is put back afterwards.
    Call(eraseSymbol_, &IUxSymbol::put_RasterMode, SymR2_NOTXORPEN);
    auto bound = CreateCoreObject<IUxGeBound2d>(CLSID_UxGeBound2d);
    Call(bound, &IUxGeBound2d::set, std::min(start_.x, current_.x), std::max(start_.x, current_.x),
         std::min(start_.y, current_.y), std::max(start_.y, current_.y));
    com::ComPtr<IUxGePolyline2d> outline;
    Call(bound, &IUxGeBound2d::ConvertToPolyline, outline.Put());
    DrawOnWindow(app, eraseSymbol_.Get(), outline.Get());
    Call(eraseSymbol_, &IUxSymbol::put_RasterMode, mode);
}

void RectangleSpan::Cancel(IZvApplication* app) {
    pressedAt_.reset();
    if (!feedback_) return;
    EraseRubber(app);
    feedback_ = nullptr;
}

// Without an application nothing can be wiped, but the state is still cleared, so the tool starts
// afresh when next used.
void RectangleSpan::Deactivate(IZvApplication* app) {
    if (feedback_ && app) EraseRubber(app);
    pointer_.marker.Forget();
    pointer_.current = pointer_.defaultCursor;
    feedback_ = nullptr;
    pressedAt_.reset();
}

}  // namespace kestrix
