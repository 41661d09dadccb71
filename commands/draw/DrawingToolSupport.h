#pragma once
// What the drawing tools (line, Bezier, rectangle, ellipse, marker, three-point arc) share: the
// pointer mapped into the drawing and snapped, the green square snap marker, their cursors, and the
// finishing steps that turn a new geometry into a selected, recorded entity of the drawing.
//
// Everything here reaches the drawing through the application it is given. A failed core call
// raises the wrapper's error (CoreCalls.h) for the calling tool's guard.
#include <QCursor>

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "commands/base/DrawingAccess.h"
#include "core/interfaces/SymbolInterface.h"
#include "platform/ge/Point2d.h"

class QWidget;

namespace kestrix {

// ---- The pointer ---------------------------------------------------------------------------------

// The map point under a client pixel of the active view.
ge::Point2d MapPointOf(IZvApplication* app, LONG x, LONG y);
// Three pixels in map units, at the view's present zoom.
double SnapToleranceOf(IZvApplication* app);
// Whether Ctrl is held now.
bool IsControlHeld();

// The point moved onto the horizontal or vertical through `last`, whichever lies nearer; a tie
// goes vertical.
ge::Point2d ConstrainToAxis(ge::Point2d last, ge::Point2d point);
// SnapPointToEntities with vertices only; true when it moved the point.
bool SnapToEntities(IZvApplication* app, ge::Point2d* point, double tolerance);
// Moves the point onto the first of the points, the last one excepted, that lies strictly inside
// the square of half-side `tolerance` around it; true when it did. Fewer than two points never snap.
bool SnapToOwnVertices(const std::vector<ge::Point2d>& points, double tolerance, ge::Point2d* point);

// ---- Drawing on the view's window ----------------------------------------------------------------

// Draws the figure with the symbol onto the view's window, between StartDrawing and FinishDrawing.
void DrawOnWindow(IZvApplication* app, IUxSymbol* symbol, IUxGePoint2d* point);
void DrawOnWindow(IZvApplication* app, IUxSymbol* symbol, IUxGeLineSeg2d* line);
void DrawOnWindow(IZvApplication* app, IUxSymbol* symbol, IUxGeCircArc2d* arc);
void DrawOnWindow(IZvApplication* app, IUxSymbol* symbol, IUxGePolyline2d* polyline);
// Any geometry, drawn shifted by the offset (a rubber-band copy of an object being moved).
void DrawOnWindow(IZvApplication* app, IUxSymbol* symbol, IUxGeEntity2d* geometry, double xOffset, double yOffset);

// The widget of the view's window; null when the view shows none.
QWidget* ViewWidgetOf(IZvApplication* app);

// A new symbol of the core that draws not-xor in the colour (0x00BBGGRR), so that a second drawing
// of the same figure wipes the first.
com::ComPtr<IUxSymbol> NewRubberSymbol(OLE_COLOR colour);

// ---- Cursors -------------------------------------------------------------------------------------

// The library's tool cursors by resource number.
inline constexpr int kCrossCursor = 17020;
inline constexpr int kSnapCursor = 17027;
inline constexpr int kPolylineCursor = 17028;
inline constexpr int kBezierCursor = 391;
inline constexpr int kRectangleCursor = 393;
inline constexpr int kEllipseCursor = 394;
// The text tool's cross-hair with a capital A.
inline constexpr int kTextCursor = 434;
// The rotation tool's centre (a cross-hair in a circle) and turn (a circle with two arrow heads).
inline constexpr int kRotateCentreCursor = 395;
inline constexpr int kRotateTurnCursor = 1028;
// The selection tools' arrow.
inline constexpr int kSelectCursor = 1027;
// The zoom tool's magnifying glass and the pan tool's open hand.
inline constexpr int kZoomInCursor = 7093;
inline constexpr int kPanCursor = 7094;

// A tool's cursors, each made at its first request (a cursor needs the GUI) and freed with the tool.
class ToolCursors {
public:
    ToolCursors() = default;
    // A cursor that is still shown goes from the window first.
    ~ToolCursors();
    ToolCursors(const ToolCursors&) = delete;
    ToolCursors& operator=(const ToolCursors&) = delete;

    OLE_HANDLE Handle(int number);

private:
    std::map<int, std::unique_ptr<QCursor>> cursors_;
};

// ---- The snap marker and the cursor that go with snapping ----------------------------------------

// The green square drawn where the pointer snapped; drawn again at the same place it is gone.
class SnapMarker {
public:
    // Wipes the marker at its old place, if it shows, and draws it at the point.
    void MoveTo(IZvApplication* app, ge::Point2d point);
    // Wipes the marker if it shows.
    void Erase(IZvApplication* app);
    // Forgets the marker without drawing: the view's next repaint removes it anyway.
    void Forget() { shown_ = false; }
    bool Shown() const { return shown_; }
    ge::Point2d Position() const { return position_; }

private:
    void Draw(IZvApplication* app, ge::Point2d point);

    com::ComPtr<IUxSymbol> symbol_;
    bool shown_ = false;
    ge::Point2d position_{-10000000.0, -10000000.0};
};

// The cursor and marker state of a tool that snaps: the snap cursor and the marker while snapped,
// the tool's default cursor otherwise.
struct SnapPointer {
    explicit SnapPointer(int defaultCursor) : current(defaultCursor), defaultCursor(defaultCursor) {}

    void Snapped(IZvApplication* app, ge::Point2d point) {
        current = kSnapCursor;
        marker.MoveTo(app, point);
    }
    void NotSnapped(IZvApplication* app) {
        marker.Erase(app);
        current = defaultCursor;
    }
    void Show(IZvApplication* app, bool snapped, ge::Point2d point) {
        if (snapped)
            Snapped(app, point);
        else
            NotSnapped(app);
    }

    int current;
    int defaultCursor;
    SnapMarker marker;
};

// ---- Finishing ----------------------------------------------------------------------------------

// How the new entity is placed. The marker tool gives its own layer, leaves the technics data alone
// and may ask for a full refresh.
struct NewEntityPlacement {
    // Null: the map's current layer.
    IUxLayer* layer = nullptr;
    bool initTechnics = true;
    bool refreshAll = false;
};

// The entity class of new drawing objects: the machining-path entity when the low 16 bits of
// "TechcisMode" "SupportMachineEngrave" are not 0, else the core's geometry entity.
const CLSID& NewEntityClass();

// Makes the entity of the geometry, adds it to the drawing, makes it the only selected object,
// records its creation, repaints the old and new selection and announces the new object. Returns
// its id.
LONG AddNewEntity(IZvApplication* app, IUxGeEntity2d* geometry, const NewEntityPlacement& placement = {});

// The line tool's right-button finish: the entity is added and recorded in one step before it is
// selected, and the repainted area takes in the pointer so that the last rubber segment goes too.
LONG AddNewEntityWithPointer(IZvApplication* app, IUxGeEntity2d* geometry, ge::Point2d pointer);

// ---- Small helpers -------------------------------------------------------------------------------

// The feedback colour slots of the tools.
HRESULT ReadColour(OLE_COLOR colour, OLE_COLOR* out);
// The selection's bound; null when nothing visible is selected.
com::ComPtr<IUxGeBound2d> VisibleSelectionBound(ISelection* selection);

}  // namespace kestrix
