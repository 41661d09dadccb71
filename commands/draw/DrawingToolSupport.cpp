/*
 * Gives the drawing tools their pointer snapping, rubber drawing, cursors and the steps that
 * finish a new object. Figures pass through DrawFigure, which puts the display's draw method
 * between StartDrawing and FinishDrawing. Rubber symbols draw not-xor, so a figure is wiped by
 * drawing it again at the same place, and SnapMarker remembers that place for its square.
 * Finishing keeps a fixed order: the entity is made and added to get its id, then selected, then
 * the view is repainted. The old selection's bound must be read before the selection is replaced,
 * or its area could not be repainted.
 */
#include "commands/draw/DrawingToolSupport.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <cmath>
#include <cstdlib>
#include <iterator>

#include "commands/base/CommandHelpers.h"
#include "commands/base/geometry/CoreGeometryAccess.h"
#include "commands/base/library/KestrixIdentifiers.h"
#include "commands/base/library/LibrarySettings.h"
#include "commands/draw/DialogSupport.h"
#include "core/interfaces/OperationInterfaces.h"
#include "core/interfaces/UxIdentifiers.h"
#include "core/model/drawing/WindowDrawing.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/KeyState.h"
#include "shell/settings/NumberText.h"

namespace kestrix {

namespace {

constexpr double kMarkerSize = 6.0;
constexpr OLE_COLOR kMarkerColour = 0x00FF00;

// ---- Cursor pictures: 32 × 32, black on transparent ----------------------------------------------

void DrawCrossHair(QPainter& painter, QPoint centre, bool dotted) {
    // Each line runs from 0 to twice the centre's coordinate, which makes the arms equally long.
    // With the centre at (9, 11) the cross ends at x = 18 and y = 22, which leaves the lower right
    // corner for a tool's own sign.
    painter.setPen(QPen(Qt::black, 1, dotted ? Qt::DotLine : Qt::SolidLine));
    painter.drawLine(centre.x(), 0, centre.x(), 2 * centre.y());
    painter.drawLine(0, centre.y(), 2 * centre.x(), centre.y());
}

void DrawWave(QPainter& painter) {
    painter.setPen(QPen(Qt::black, 1));
    QPainterPath wave(QPointF(16, 24));
    wave.cubicTo(QPointF(19, 20), QPointF(22, 28), QPointF(25, 24));
    wave.cubicTo(QPointF(28, 20), QPointF(30, 26), QPointF(31, 24));
    painter.drawPath(wave);
}

void DrawSnapArrows(QPainter& painter) {
    painter.setPen(QPen(Qt::black, 1));
    painter.drawRect(7, 7, 6, 6);
    for (const auto& [from, to] :
         {std::pair{QPoint(10, 6), QPoint(10, 0)}, std::pair{QPoint(10, 14), QPoint(10, 20)},
          std::pair{QPoint(6, 10), QPoint(0, 10)}, std::pair{QPoint(14, 10), QPoint(20, 10)}}) {
        painter.drawLine(from, to);
        // The arrows are six pixels long, so this is a step of one pixel: from (10, 6) to (10, 0)
        // it is (0, -1). Swapping its coordinates gives (-1, 0), which is perpendicular only
        // because the arrows lie along the axes. The head's strokes then end at (8, 2) and (12,
        // 2).
        const QPoint step = (to - from) / 6;
        const QPoint across(step.y(), step.x());
        painter.drawLine(to, to - 2 * step + 2 * across);
        painter.drawLine(to, to - 2 * step - 2 * across);
    }
}

// A magnifying glass with a plus in the lens, whose centre is (10, 10).
void DrawMagnifier(QPainter& painter) {
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::white);
    // The white lens is filled first so that the plus stays visible on top of it. The thick handle
    // starts at (16, 16), about 8.5 pixels from the centre and so outside the radius of 7.
    painter.drawEllipse(QPoint(10, 10), 7, 7);
    painter.drawLine(7, 10, 13, 10);
    painter.drawLine(10, 7, 10, 13);
    painter.setPen(QPen(Qt::black, 3));
    painter.drawLine(16, 16, 24, 24);
}

// An open hand, the palm about (7, 7).
void DrawHand(QPainter& painter) {
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(2, 5, 11, 10, 3, 3);
    // The fingers stand at x = 3, 6, 9 and 12 and reach down to y = 6, one pixel into the palm, so
    // no gap shows between them.
    for (int finger = 0; finger < 4; ++finger) painter.drawRect(3 + 3 * finger, 0, 2, 6);
    painter.drawRect(12, 7, 4, 2);
}

// An arrow pointing up and to the left, its tip at (1, 6).
void DrawArrow(QPainter& painter) {
    const QPoint outline[] = {{1, 6}, {1, 23}, {5, 19}, {8, 26}, {11, 25}, {8, 18}, {13, 18}};
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::white);
    painter.drawPolygon(outline, static_cast<int>(std::size(outline)));
}

// An open circle around the centre with an arrow head at either end of its gap.
void DrawTurnArrows(QPainter& painter, QPoint centre) {
    painter.setPen(QPen(Qt::black, 1));
    const QRect circle(centre.x() - 9, centre.y() - 9, 18, 18);
    // Qt's arcs run in sixteenths of a degree, counter-clockwise from three o'clock.
    painter.drawArc(circle, 30 * 16, 300 * 16);
    // The arc leaves a gap of 60 degrees around three o'clock. Its ends lie at 30 degrees above
    // and below, which for radius 9 is about 7.8 across and 4.5 up or down, hence the rounded
    // offsets 8 and 4. A change to the radius or the gap has to move these points too.
    const QPoint top(centre.x() + 8, centre.y() - 4);
    const QPoint bottom(centre.x() + 8, centre.y() + 4);
    painter.drawLine(top, top + QPoint(-4, -1));
    painter.drawLine(top, top + QPoint(1, -4));
    painter.drawLine(bottom, bottom + QPoint(-4, 1));
    painter.drawLine(bottom, bottom + QPoint(1, 4));
}

// Paints the picture for a cursor number and pairs it with the pixel that does the pointing. The
// hot spot must match the drawing, so cases with a different centre set it before they draw; the
// others keep (9, 11), the centre of the dotted cross. An unknown number gets the polyline
// picture.
QCursor MakeCursor(int number) {
    QPixmap picture(32, 32);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    QPoint hotSpot(9, 11);
    switch (number) {
    case kCrossCursor:
        hotSpot = QPoint(15, 15);
        DrawCrossHair(painter, hotSpot, false);
        break;
    case kSnapCursor:
        hotSpot = QPoint(10, 10);
        DrawSnapArrows(painter);
        break;
    case kRectangleCursor:
        DrawCrossHair(painter, hotSpot, true);
        painter.drawRect(18, 20, 12, 8);
        break;
    case kZoomInCursor:
        hotSpot = QPoint(10, 10);
        DrawMagnifier(painter);
        break;
    case kPanCursor:
        hotSpot = QPoint(7, 7);
        DrawHand(painter);
        break;
    case kSelectCursor:
        hotSpot = QPoint(1, 6);
        DrawArrow(painter);
        break;
    case kEllipseCursor:
        DrawCrossHair(painter, hotSpot, true);
        painter.drawEllipse(18, 20, 12, 8);
        break;
    case kTextCursor:
        DrawCrossHair(painter, hotSpot, true);
        painter.setFont(QFont(QStringLiteral("Sans Serif"), 9, QFont::Bold));
        painter.drawText(QRect(16, 17, 14, 14), Qt::AlignCenter, QStringLiteral("A"));
        break;
    case kRotateCentreCursor:
        hotSpot = QPoint(14, 14);
        DrawCrossHair(painter, hotSpot, false);
        painter.drawEllipse(hotSpot, 8, 8);
        break;
    case kRotateTurnCursor:
        hotSpot = QPoint(15, 14);
        DrawTurnArrows(painter, hotSpot);
        break;
    default:  // the polyline and Bezier cross-hairs
        DrawCrossHair(painter, hotSpot, true);
        DrawWave(painter);
        break;
    }
    // Painting is ended before the cursor takes its copy of the pixmap.
    painter.end();
    return QCursor(picture, hotSpot.x(), hotSpot.y());
}

// Draws one figure with the display method passed in. The geometry type is deduced from both the
// figure and the method, so a pair that does not match fails to compile. When the window offers
// nothing to draw on, the call returns quietly.
template <class Geometry>
void DrawFigure(IZvApplication* app, IUxSymbol* symbol, Geometry* figure,
                HRESULT (IDisplay::*draw)(Geometry*, IUxSymbol*, IExternAttrib*, double, double), double xOffset = 0.0,
                double yOffset = 0.0) {
    const auto display = DisplayOf(app);
    const ux::WindowDrawing window(display.Get());
    if (!window) return;
    Call(display, &IDisplay::StartDrawing, window.Context(), symbol);
    // The result is kept instead of thrown at once, so that FinishDrawing still closes the drawing
    // after a failed draw; the failure is raised afterwards.
    const HRESULT drawn = (display.Get()->*draw)(figure, symbol, nullptr, xOffset, yOffset);
    Call(display, &IDisplay::FinishDrawing, symbol);
    com::ThrowIfFailed(drawn, IDisplay::iid);
}

com::ComPtr<IUxDbEntity> MakeEntity(IUxGeEntity2d* geometry, IUxLayer* layer, bool initTechnics) {
    auto entity = CreateCoreObject<IUxDbEntity>(NewEntityClass());
    Call(entity, &IUxDbEntity::put_Geometry, geometry);
    Call(entity, &IUxDbEntity::put_Layer, layer);
    // Skipped for callers that want the technics data left alone, such as a placement with
    // initTechnics off.
    if (initTechnics) Call(QueryCore<ITechnicsProp>(entity), &ITechnicsProp::InitTechnicsData);
    return entity;
}

com::ComPtr<IUxLayer> CurrentLayerOf(IZvApplication* app) {
    com::ComPtr<IUxLayer> layer;
    Call(MapOf(app), &IUxMap::get_CurrentLayer, layer.Put());
    return layer;
}

LONG AddToShapeTable(IZvApplication* app, IUxDbEntity* entity) {
    LONG id = -1;
    Call(ShapeTableOf(app), &IUxDbObjectTable::Add, entity, &id);
    return id;
}

// Makes the new object the only selected one; hands back the bound of what was selected before.
com::ComPtr<IUxGeBound2d> SelectOnly(IZvApplication* app, LONG id) {
    const auto selection = SelectionOf(app);
    // The bound and the property display both depend on the old selection, so they are dealt with
    // before Clear empties it. The bound is null when nothing visible was selected.
    auto before = VisibleSelectionBound(selection.Get());
    HideSelectedEntityProperties(app, selection.Get());
    Call(selection, &ISelection::Clear);
    Call(selection, &ISelection::Add, id);
    return before;
}

void RecordCreation(IZvApplication* app, IArrayLong* ids) {
    const auto record = CreateCoreObject<ICreateObjectOperation>(CLSID_CreateObjectOperation);
    // The record is given ids and not the entity itself, so the object must already have its id
    // from the shape table.
    Call(record, &ICreateObjectOperation::SetRefObjects, ids);
    const auto operation = QueryCore<IOperation>(record);
    Call(operation, &IOperation::InitOperation, app);
    Call(operation, &IOperation::Do);
}

// Repaints the new selection united with the old one (and the pointer, when given), or the whole
// view. A new object that shows nowhere (its layer hidden) leaves only the old selection's area to
// repaint, and with neither there is nothing to repaint.
void RefreshAfterCreation(IZvApplication* app, com::ComPtr<IUxGeBound2d> before, bool refreshAll,
                          const std::optional<ge::Point2d>& pointer) {
    const auto view = ViewOf(app);
    if (refreshAll || IsArrayOutputActive(app)) {
        Call(view, &IUxView::Refresh);
        return;
    }
    // SelectOnly has already run, so this is the bound of the new object alone. Example: a new
    // object over x 0 to 10 and y 0 to 5, with nothing selected before and the pointer at (12, 3),
    // repaints x 0 to 12 and y 0 to 5.
    auto bound = VisibleSelectionBound(SelectionOf(app).Get());
    if (!bound)
        bound = std::move(before);
    else if (before)
        Call(bound, &IUxGeBound2d::UnionBound, before.Get());
    if (pointer) {
        if (!bound) {
            bound = CreateCoreObject<IUxGeBound2d>(CLSID_UxGeBound2d);
            // There is no area to extend yet, so the bound starts as the single point of the
            // pointer. The arguments go as both x limits and then both y limits, the same order
            // that get and PartRefresh use below.
            Call(bound, &IUxGeBound2d::set, pointer->x, pointer->x, pointer->y, pointer->y);
        }
        Call(bound, &IUxGeBound2d::ExpandBound, pointer->x, pointer->y);
    }
    if (!bound) return;
    double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
    Call(bound, &IUxGeBound2d::get, &xMin, &xMax, &yMin, &yMax);
    Call(view, &IUxView::PartRefresh, xMin, xMax, yMin, yMax);
}

}  // namespace

com::ComPtr<IUxGeBound2d> VisibleSelectionBound(ISelection* selection) {
    com::ComPtr<IUxGeBound2d> bound;
    Call(selection, &ISelection::GetBound, bound.Put());
    return bound;
}

// ---- The pointer ---------------------------------------------------------------------------------

ge::Point2d MapPointOf(IZvApplication* app, LONG x, LONG y) {
    ge::Point2d point;
    Call(TransformationOf(app), &IDisplayTransformation::ToMapPoint, x, y, &point.x, &point.y);
    return point;
}

double SnapToleranceOf(IZvApplication* app) {
    double resolution = 0;
    Call(TransformationOf(app), &IDisplayTransformation::get_Resolution, &resolution);
    // The resolution acts as map units per pixel: at 0.5 the tolerance is 1.5 map units. It
    // changes with the zoom, so a value kept across a zoom no longer stands for three pixels.
    return kSnapPixels * resolution;
}

bool IsControlHeld() { return GetAsyncKeyState(VK_CONTROL) != 0; }

ge::Point2d ConstrainToAxis(ge::Point2d last, ge::Point2d point) {
    const double dx = point.x - last.x;
    const double dy = point.y - last.y;
    // From (0, 0), the point (10, 3) becomes (10, 0), while (3, -3) is a tie and becomes (0, -3).
    if (std::fabs(dy) < std::fabs(dx)) return {point.x, last.y};
    return {last.x, point.y};
}

bool SnapToEntities(IZvApplication* app, ge::Point2d* point, double tolerance) {
    return SnapPointToEntities(app, &point->x, &point->y, tolerance, 0) != kSnapNone;
}

bool SnapToOwnVertices(const std::vector<ge::Point2d>& points, double tolerance, ge::Point2d* point) {
    if (points.size() < 2) return false;
    // Writing the limit as index + 1 leaves out the last point without subtracting from an
    // unsigned size.
    for (size_t index = 0; index + 1 < points.size(); ++index) {
        const ge::Point2d& target = points[index];
        // Each axis is tested on its own. With a tolerance of 3, a vertex 2.9 away on both axes
        // snaps although it is about 4.1 away in a straight line, and one exactly 3 away does not.
        // The first match wins even if a later vertex is nearer.
        if (std::fabs(target.x - point->x) < tolerance && std::fabs(target.y - point->y) < tolerance) {
            *point = target;
            return true;
        }
    }
    return false;
}

// ---- Drawing on the view's window ----------------------------------------------------------------

QWidget* ViewWidgetOf(IZvApplication* app) {
    OLE_HANDLE window = 0;
    Call(DisplayOf(app), &IDisplay::get_hWnd, &window);
    ux::DrawingWindow* drawingWindow = ux::ToDrawingWindow(window);
    return drawingWindow ? drawingWindow->Widget() : nullptr;
}

void DrawOnWindow(IZvApplication* app, IUxSymbol* symbol, IUxGePoint2d* point) {
    DrawFigure(app, symbol, point, &IDisplay::DrawPoint);
}
void DrawOnWindow(IZvApplication* app, IUxSymbol* symbol, IUxGeLineSeg2d* line) {
    DrawFigure(app, symbol, line, &IDisplay::DrawLine);
}
void DrawOnWindow(IZvApplication* app, IUxSymbol* symbol, IUxGeCircArc2d* arc) {
    DrawFigure(app, symbol, arc, &IDisplay::DrawCircle);
}
void DrawOnWindow(IZvApplication* app, IUxSymbol* symbol, IUxGePolyline2d* polyline) {
    DrawFigure(app, symbol, polyline, &IDisplay::DrawPolyline);
}
void DrawOnWindow(IZvApplication* app, IUxSymbol* symbol, IUxGeEntity2d* geometry, double xOffset, double yOffset) {
    DrawFigure(app, symbol, geometry, &IDisplay::Draw, xOffset, yOffset);
}

com::ComPtr<IUxSymbol> NewRubberSymbol(OLE_COLOR colour) {
    auto symbol = CreateCoreObject<IUxSymbol>(CLSID_UxSymbol);
    Call(symbol, &IUxSymbol::put_LineColor, colour);
    // The screen becomes the inverse of pen xor screen. On white, a colour channel of 0xFF stays
    // 0xFF and one of 0x00 turns 0x00, so the pen's own colour appears; the second drawing turns
    // that 0x00 back to 0xFF.
    Call(symbol, &IUxSymbol::put_RasterMode, SymR2_NOTXORPEN);
    return symbol;
}

// ---- Cursors -------------------------------------------------------------------------------------

ToolCursors::~ToolCursors() {
    // This has to happen before the map is destroyed, since the shown handle refers to a QCursor
    // that the map owns.
    for (const auto& [number, cursor] : cursors_)
        if (GetCursor() == ui::ToCursorHandle(cursor.get())) SetCursor(0);
}

OLE_HANDLE ToolCursors::Handle(int number) {
    // The index operator adds an empty entry for a new number, which the next line fills; later
    // requests reuse the same cursor. The handle is valid for as long as this object lives, so
    // callers must not keep it longer.
    auto& cursor = cursors_[number];
    if (!cursor) cursor = std::make_unique<QCursor>(MakeCursor(number));
    return static_cast<OLE_HANDLE>(ui::ToCursorHandle(cursor.get()));
}

// ---- The snap marker -----------------------------------------------------------------------------

void SnapMarker::Draw(IZvApplication* app, ge::Point2d point) {
    if (!symbol_) {
        auto symbol = NewRubberSymbol(kMarkerColour);
        Call(symbol, &IUxSymbol::put_PointSize, kMarkerSize);
        Call(symbol, &IUxSymbol::put_PointType, spSquare);
        // The member is set only after the size and type went through, so a failed call leaves it
        // null and the next drawing builds the symbol anew.
        symbol_ = std::move(symbol);
    }
    DrawOnWindow(app, symbol_.Get(), NewPoint(point).Get());
}

void SnapMarker::MoveTo(IZvApplication* app, ge::Point2d point) {
    // This wipes only if the marker is still on the screen. After a repaint has removed it, Forget
    // must have been called, or this line would draw a stray square at the old place.
    if (shown_) Draw(app, position_);
    Draw(app, point);
    position_ = point;
    shown_ = true;
}

void SnapMarker::Erase(IZvApplication* app) {
    if (shown_) Draw(app, position_);
    shown_ = false;
}

// ---- Finishing ----------------------------------------------------------------------------------

const CLSID& NewEntityClass() {
    const std::string value = LibrarySettings().ReadProfileString("TechcisMode", "SupportMachineEngrave", "0");
    const int32_t flags = shell::ParseInt(value);
    // Only the low 16 bits count: 1 selects the engraving class, while 65536 has none of them set
    // and gives the graphics class, as does the default "0".
    return (flags & 0xFFFF) != 0 ? CLSID_UxDbMachineEngrave : CLSID_UxDbGraphics;
}

// Each step relies on the one before: adding yields the id that selecting and recording need, and
// selecting yields the old bound for the repaint. The event comes last, when the object is already
// selected, recorded and painted.
LONG AddNewEntity(IZvApplication* app, IUxGeEntity2d* geometry, const NewEntityPlacement& placement) {
    const auto layer = placement.layer ? com::ComPtr<IUxLayer>(placement.layer) : CurrentLayerOf(app);
    const auto entity = MakeEntity(geometry, layer.Get(), placement.initTechnics);
    const LONG id = AddToShapeTable(app, entity.Get());
    auto before = SelectOnly(app, id);
    const auto ids = NewIdList({id});
    RecordCreation(app, ids.Get());
    RefreshAfterCreation(app, std::move(before), placement.refreshAll, std::nullopt);
    Call(MapOf(app), &IUxMap::FireElementEvent, ids.Get(), ChangeType_NewGeo);
    return id;
}

LONG AddNewEntityWithPointer(IZvApplication* app, IUxGeEntity2d* geometry, ge::Point2d pointer) {
    const auto entity = MakeEntity(geometry, CurrentLayerOf(app).Get(), true);
    // Adding and recording happen in this one call, so RecordCreation must not follow it, or the
    // creation would be recorded twice.
    const LONG id = CreateObjectWithUndo(app, entity.Get());
    auto before = SelectOnly(app, id);
    RefreshAfterCreation(app, std::move(before), false, pointer);
    return id;
}

HRESULT ReadColour(OLE_COLOR colour, OLE_COLOR* out) {
    // A null target is reported through the result and not thrown, so a property getter can return
    // this value directly.
    if (!out) return E_POINTER;
    *out = colour;
    return S_OK;
}

}  // namespace kestrix
