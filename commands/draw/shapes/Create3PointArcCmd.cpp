/*
 * Builds a circular arc from three presses, with count_ as the state: 0 waits for the start, 1 for
 * the middle point, 2 for the end, and the third accepted press returns it to 0. Pointer moves
 * erase the previous rubber shape by drawing it a second time and then draw the new one, so p2_ or
 * p3_ must keep the point last drawn until that is done. ArcThrough serves both the rubber arc and
 * the entity finally added, so both are built the same way.
 */
#include "commands/draw/shapes/Create3PointArcCmd.h"

#include <cmath>

#include "commands/base/geometry/CoreGeometryAccess.h"
#include "core/interfaces/ArcInterfaces.h"
#include "core/interfaces/UxIdentifiers.h"

namespace kestrix {

namespace {

constexpr double kCoincident = 1e-6;

double Distance(ge::Point2d a, ge::Point2d b) { return std::hypot(a.x - b.x, a.y - b.y); }

com::ComPtr<IUxGeCircArc2d> ArcThrough(ge::Point2d start, ge::Point2d middle, ge::Point2d end) {
    auto arc = CreateCoreObject<IUxGeCircArc2d>(CLSID_UxGeCircArc2d);
    Call(arc, &IUxGeCircArc2d::set3Point, NewPoint(start).Get(), NewPoint(middle).Get(), NewPoint(end).Get());
    return arc;
}

}  // namespace

HRESULT Create3PointArcCmd::CursorBody(OLE_HANDLE* pVal) {
    return CommandDefaults::GetCursor(cursors_.Handle(currentCursor_), pVal);
}

bool Create3PointArcCmd::TakePoint(LONG x, LONG y, ge::Point2d* point) {
    *point = MapPointOf(App(), x, y);
    return SnapToEntities(App(), point, SnapToleranceOf(App()));
}

void Create3PointArcCmd::DrawRubberLine(ge::Point2d from, ge::Point2d to) {
    if (!rubberSymbol_) rubberSymbol_ = NewRubberSymbol(0);
    auto line = CreateCoreObject<IUxGeLineSeg2d>(CLSID_UxGeLineSeg2d);
    Call(line, &IUxGeLineSeg2d::set, from.x, from.y, to.x, to.y);
    DrawOnWindow(App(), rubberSymbol_.Get(), line.Get());
}

void Create3PointArcCmd::DrawRubberArc() {
    if (!rubberSymbol_) rubberSymbol_ = NewRubberSymbol(0);
    DrawOnWindow(App(), rubberSymbol_.Get(), ArcThrough(p1_, p2_, p3_).Get());
}

HRESULT Create3PointArcCmd::OnMouseDownBody(LONG, LONG, LONG X, LONG Y) {
    if (!application_) return S_OK;
    ge::Point2d point;
    TakePoint(X, Y, &point);
    switch (count_) {
    case 0:
        // With p2_ equal to p1_, the first move erases a line of zero length.
        p1_ = p2_ = point;
        count_ = 1;
        break;
    case 1:
        p2_ = p3_ = point;
        // A rejected point leaves count_ at 1, so the next press supplies the middle point again.
        if (Distance(p2_, p1_) <= kCoincident) break;
        count_ = 2;
        // The rubber line ended here: drawn once more, it is gone.
        DrawRubberLine(p1_, p3_);
        // No arc is on the window yet. The first move must skip its erasing draw, which would
        // otherwise leave a stray arc behind.
        arcNotYetDrawn_ = true;
        break;
    default:
        p3_ = point;
        // The end must differ from both earlier points; if not, count_ stays at 2 and the tool
        // waits for another press.
        if (Distance(p3_, p1_) <= kCoincident || Distance(p3_, p2_) <= kCoincident) break;
        CreateArc();
        count_ = 0;
        break;
    }
    return S_OK;
}

HRESULT Create3PointArcCmd::OnMouseMoveBody(LONG, LONG, LONG X, LONG Y) {
    if (!application_) return S_OK;
    ge::Point2d point;
    currentCursor_ = TakePoint(X, Y, &point) ? kSnapCursor : kPolylineCursor;
    if (count_ == 1) {
        DrawRubberLine(p1_, p2_);
        DrawRubberLine(p1_, point);
        p2_ = point;
    } else if (count_ == 2) {
        if (!arcNotYetDrawn_) DrawRubberArc();
        arcNotYetDrawn_ = false;
        p3_ = point;
        DrawRubberArc();
    }
    return S_OK;
}

HRESULT Create3PointArcCmd::DeactivateBody(VARIANT_BOOL*) {
    currentCursor_ = kPolylineCursor;
    count_ = 0;
    return S_OK;
}

void Create3PointArcCmd::CreateArc() {
    const auto arc = ArcThrough(p1_, p2_, p3_);
    AddNewEntity(App(), QueryCore<IUxGeEntity2d>(arc).Get());
}

}  // namespace kestrix
