#pragma once
// The free functions that the library's commands share: undo-recording transforms, selection by
// click, box or chain with the queries the tools ask before they act, snapping, the property pages
// of objects that leave the selection, fitting the view to the table, and the curve checks used
// before offsetting and lead-line computation.
//
// Every function reaches the drawing through the application it is given (DrawingAccess.h).
// "Drawing order" is the order of the system table, index 0 first. None of them refreshes the view;
// the callers do. A failed core call, or a null interface where one is needed, raises the wrapper's
// error (CoreCalls.h); nothing here catches it, the calling command's guard does.
//
// Locked layers: no object on a locked layer is ever moved, scaled, rotated or deleted. The
// transforms refuse a request that touches one as a whole, before anything changes: nothing is
// recorded, no event is fired, and the caller gets 0. Commands with transforms of their own ask
// HasObjectOnLockedLayer the same way.
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "commands/base/DrawingAccess.h"
#include "core/interfaces/BoundInterfaces.h"
#include "core/interfaces/CompositeCurveInterfaces.h"
#include "core/interfaces/OperationInterfaces.h"
#include "platform/ge/Point2d.h"
#include "platform/ge/Polyline2d.h"

namespace kestrix {

// ---- Locked layers ------------------------------------------------------------------------------

// True when an object of the list that the shape table holds lies on a locked layer.
bool HasObjectOnLockedLayer(IZvApplication* app, const IdList& ids);

// ---- Undo records -------------------------------------------------------------------------------

// A new operation of the class as its record interface, attached to the application.
template <class Operation>
com::ComPtr<Operation> NewOperation(REFCLSID clsid, IZvApplication* app) {
    auto record = CreateCoreObject<Operation>(clsid);
    Call(QueryCore<IOperation>(record), &IOperation::InitOperation, app);
    return record;
}

// Places the operation on the application's undo stack (IOperation::Do, which does not apply it).
template <class Operation>
void PlaceOnUndoStack(const com::ComPtr<Operation>& record) {
    Call(QueryCore<IOperation>(record), &IOperation::Do);
}

// Announces a change of the listed objects to the map's listeners.
void FireElementEvent(IZvApplication* app, IArrayLong* ids, MapChangeType type);

// ---- Undo-recording transforms ------------------------------------------------------------------
// Each applies the change to the entities itself, records one operation of the core (created by
// class identifier, initialised with the application, given its parameters and ids) with
// IOperation::Do, which only places it on the undo stack, and then fires the map's element event
// (2 modified, 3 moved, 1 new, 4 deleted) with the ids concerned.

// Scales every selected object that the shape table holds about the base point; every selected
// id goes into the record, held or not. Returns 1 when done; 0, with nothing changed or recorded,
// for an empty selection, a locked object, or a factor that the record could not undo (not finite,
// or below 1e-8 in size: a scale to zero width or height is never applied).
LONG ScaleObjectsWithUndo(IZvApplication* app, double baseX, double baseY, double factorX, double factorY);

// Rotates every selected object about the centre by the angle in degrees. An empty selection
// still records an (empty) rotation, without an event. Ids the shape table no longer holds are
// passed over. Returns 1 when recorded; 0 for a locked object.
LONG RotateObjectsWithUndo(IZvApplication* app, double centreX, double centreY, double angleDegrees);

// Moves the listed objects by (dx, dy), recording the move when `record` is non-zero and firing the
// moved event when `event` is above 0. Every id is checked before anything moves: an id the shape
// table does not hold, or an object on a locked layer, moves nothing and gives 0. Else 1.
LONG MoveObjectsWithUndo(IZvApplication* app, IdList ids, double dx, double dy, BOOL record, LONG event);

// Align types of AlignSelection.
enum AlignType : LONG {
    kAlignLeft = 0,
    kAlignRight = 1,
    kAlignTop = 2,
    kAlignBottom = 3,
    kAlignVerticalCentres = 4,
    kAlignHorizontalCentres = 5,
    kAlignCentres = 6,
};

// Moves every selected object but the last one selected so that its bound lines up with the last
// one's bound as the type says, recording one batch of moves. Returns 1; 0, with nothing recorded,
// below two selected objects, for an unknown type, a reference without a bound, or a locked object
// among those that would move.
LONG AlignSelection(IZvApplication* app, LONG alignType);

// Adds the entity to the drawing (the shape table and the end of the drawing order) and records
// its creation; the selection is not changed. Returns the new object id.
LONG CreateObjectWithUndo(IZvApplication* app, IUxDbEntity* entity);

// Takes the entity out of the drawing order (the shape table keeps it for undo) and records the
// deletion. Returns 1; 0 for a null application or entity, an entity the drawing does not hold, or
// one on a locked layer.
LONG DeleteObjectWithUndo(IZvApplication* app, IUxDbEntity* entity);

// ---- Selection and queries ----------------------------------------------------------------------

// Selects the curve under the point (the first candidate in drawing order that HitTest finds
// within hitTolerance) with the chain of curves joined to it end to end within linkTolerance; an
// end that meets two curves stops there. Candidates are geometry or machine-engrave entities with
// a curve, on a selectable and visible layer (on `layer` when it is given). Mode 2 toggles, every
// other mode adds. FireMapChanged(16) once when the selected set changed.
void SelectAtPoint(IZvApplication* app, double x, double y, short mode, double hitTolerance, double linkTolerance,
                   IUxLayer* layer);

// Lets the operator drag a rubber box from the point and selects by the box, or by click when the
// box's larger side is under 4 pixels. Modes: 0 replace, 1 every object on a selectable layer,
// 2 add only, 3 keep the selection; any other value clears it. A plain click (mode 0, no toggle, no
// pick all) selects one object and steps through stacked objects in drawing order. Fires
// FireMapChanged(16) once when the selected set changed, then hides the property pages of the
// objects that left the selection.
void SelectByRubberBox(IZvApplication* app, double pixelTolerance, double x, double y, short mode, short toggle,
                       short pickAll, IUxLayer* layer, short insideOnly);

// Which entities a curve pick considers.
enum class CurvePick {
    kGeometry,              // geometry entities only
    kGeometryAndMachining,  // machine-engrave entities too
};

// The id of the first entity of the kind picked, in drawing order, whose curve passes within the
// tolerance of the point, on a visible, selectable and unlocked layer; -1 when there is none.
LONG FindCurveAtPoint(IZvApplication* app, double tolerance, double x, double y, CurvePick pick = CurvePick::kGeometry);

// The ids, in drawing order, of the objects of the entity kind that have a geometry, lie on a
// selectable and visible layer (on `layer` itself when it is given) and meet the rectangle.
IdList CollectObjectsInRect(IZvApplication* app, IUxGeBound2d* rect, LONG entityKind, IUxLayer* layer);

// 1 when the selection may change shape freely (independent scale factors, node editing): it is not
// empty and holds no object on a locked layer, no text, no machine-engrave entity with a technics
// path, no circular or elliptical arc and no composite curve with arcs. Else 0.
LONG IsSelectionUnlocked(IZvApplication* app);

// 0 when a member is a circular or elliptical arc or a composite with one; else 1.
LONG CompositeHasNoArcs(IUxGeCompositeCurve2d* composite);

// 1 when the map's array output has more than one row or column; else 0.
LONG IsArrayOutputActive(IZvApplication* app);

// The number of objects in the drawing order that lie on a feature layer.
LONG CountFeatureObjects(IZvApplication* app);

// ---- Property pages -----------------------------------------------------------------------------
// HideProperty of the entity of each id; ids the shape table does not hold are passed over.

void HideEntityProperty(IZvApplication* app, LONG id);
void HideEntityPropertiesByIds(IZvApplication* app, IArrayLong* ids);
void HideSelectedEntityProperties(IZvApplication* app, ISelection* selection);

// ---- Snapping -----------------------------------------------------------------------------------

// Answers of SnapPointToEntities.
inline constexpr LONG kSnapNone = 0;
inline constexpr LONG kSnapVertex = 1;
inline constexpr LONG kSnapCurve = 2;

// Moves the point onto the first characteristic point (CurveSnapPoints), in drawing order and then
// list order, that lies within the tolerance in x and y (not the nearest one) of an object on a
// visible feature layer: kSnapVertex. Failing that, when snapToCurves is non-zero, onto the first
// curve that passes within the tolerance: kSnapCurve. Otherwise the point stays: kSnapNone.
LONG SnapPointToEntities(IZvApplication* app, double* x, double* y, double tolerance, LONG snapToCurves);

// ---- View and drawing ---------------------------------------------------------------------------

// Moves every object on a feature layer by (dx, dy), with no record and no event.
void MoveAllFeatureObjects(IZvApplication* app, double dx, double dy);

// Fits the visible bounds to the work table with a margin of 5 % of its size on each side.
void ZoomToTable(IZvApplication* app);

// ---- Curve checks -------------------------------------------------------------------------------

// Sorts in place: ascending when the flag is non-zero, else descending.
void SortIndexList(IdList& list, LONG ascending);

// The curve densified at a step of 0.1 on its curved parts, without points that repeat within 1e-6
// in x and y and with points merged where the direction turns by less than 0.01 (the plain
// difference of the two atan2 angles). Null below two points. The caller owns the polyline.
std::unique_ptr<ge::Polyline2d> CurveToCleanPolyline(IUxGeCurve2d* curve);

// Where a cleaned polyline runs back over itself: the index j of the segment (vertex j-1 to j) that
// a later segment lies along, within 0.0001 across it and by more than 1e-6 along it.
std::optional<int> FindSelfOverlap(const std::vector<ge::Point2d>& points);
// Where a cleaned polyline crosses itself: (j, k) for the first pair of segments j-1..j and
// k..k+1 (k from j on) that cross strictly inside both.
std::optional<std::pair<int, int>> FindSelfCrossing(const std::vector<ge::Point2d>& points);

// 1 when the curve (open or closed) runs back over itself along a straight part; else 0.
LONG CheckClosedSelfIntersection(IUxGeCurve2d* curve);
// 1 when two segments of the curve cross; touching at a vertex does not count. Else 0.
LONG CheckSelfIntersection(IUxGeCurve2d* curve);

// Moves the control points P1 and P2 of the cubic span P0..P3 so that it passes through the target
// at the parameter t. Returns false, handing P1 and P2 back unchanged, for a t outside the open
// interval (0, 1), where the span cannot be bent through the target.
bool FitBezierSpanThroughPoint(double p0x, double p0y, double p1x, double p1y, double p2x, double p2y, double p3x,
                               double p3y, double t, double targetX, double targetY, double* newP1x, double* newP1y,
                               double* newP2x, double* newP2y);

}  // namespace kestrix
