#pragma once
// The node editing tool: the operator picks one curve and moves its nodes. A press on a node picks
// it (or the whole node selection) and the next press drops it by the offset from the grab point;
// a press beside every node drags a rubber band that selects nodes; a double click inserts or
// removes a node. Bezier anchors, handles and spans are press-drag-release: the mouse-up commits
// them. Every finished edit is one undoable geometry change of the entity.
//
// The edited curve is the geometry of the one selected entity; while the selection does not hold
// exactly one geometry entity on a visible, unlocked layer (a point or a box does not count), a
// press picks the curve under the cursor instead. A layer locked between a pick and its drop
// cancels the drag: nothing changes and nothing is recorded.
//
// Feedback (rubber bands, the handle line, the snap marker) is drawn not-xor on the view's back
// buffer, so drawing a figure twice removes it.
#include <QPointer>

#include <memory>
#include <vector>

#include "commands/base/CommandObject.h"
#include "commands/base/library/KestrixInterfaces.h"
#include "commands/draw/DrawingToolSupport.h"
#include "commands/edit/nodes/NodeModel.h"
#include "core/interfaces/ArcInterfaces.h"
#include "core/interfaces/BezierInterfaces.h"
#include "core/interfaces/LineSegInterfaces.h"
#include "core/interfaces/PolylineInterfaces.h"

namespace kestrix {

class NodeListDialog;

class EditCurveCmd final : public ToolObject<CLSID_EditCurveCmd, IEditCurveCmd, ICommand, ITool> {
public:
    // Makes the five symbols; a symbol the core cannot make fails the construction with E_POINTER.
    EditCurveCmd();
    ~EditCurveCmd() override;

    // ---- The node model (NodeModel.cpp) ----------------------------------------------------------

    // Runs the click handler of the edited curve's kind at the map point; kinds without one are
    // ignored. No edited geometry raises E_POINTER.
    void NodeClick(LONG unused1, LONG unused2, double x, double y);
    // The edited curve: the geometry of the first selected entity when that is a plain geometry
    // entity, else null. A change of the first selected id resets the edit state first.
    com::ComPtr<IUxGeEntity2d> GetEditedGeometry();
    // The first selected entity as a graphics entity; null for none.
    com::ComPtr<IUxDbGraphics> GetEditedGraphics();
    // Exactly one selected geometry entity on a visible, unlocked layer, neither a point nor a box.
    bool IsNodeEditable();
    // Back to idle: drag copies released, selections emptied, snap marker forgotten (not erased).
    void ResetEditState();

    // ---- The node list window (NodeListDialog.cpp) -----------------------------------------------

    // Creates the window when `create` asks and it does not exist yet (nothing happens without it
    // otherwise), attaches it to the edited entity (or detaches it), refills it and, with `show`,
    // shows it centred on its owner.
    void UpdateNodeList(LONG create, LONG show, LONG detach);
    // The window, once made; null before.
    NodeListDialog* NodeWindow() const;

    // ---- The node selection, as the node list window reads and sets it ---------------------------

    const std::vector<LONG>& SelectedNodes() const { return selectedNodes_; }
    LONG PickedIndex() const { return pickedIndex_; }
    void SetSelectedNodes(std::vector<LONG> nodes) { selectedNodes_ = std::move(nodes); }
    void SetPickedIndex(LONG index) { pickedIndex_ = index; }
    void SetCompositeSelection(std::vector<KeyedPointList> selection) { compositeSelection_ = std::move(selection); }
    // The tool's markers and a repaint of the edited curve's region.
    void RepaintNodes();

    // ---- The keys (NodeKeys.cpp, NodeDeletion.cpp) -----------------------------------------------

    // The node before (comma) or after (full stop) the selected one becomes the selection.
    void SelectNeighbourNode(bool next);
    // The Delete key: the selected nodes, or the nodes under the pointer, are deleted as one
    // undoable change; a pointer on a Bezier span between anchors straightens that span instead.
    // When nothing worth keeping would be left the entity is deleted, as one undoable step.
    void DeleteSelectedNodes();

    // ---- Composite curves and the nudge (CompositeNodes.cpp) -------------------------------------

    // A press on a node picks it (or, when it is selected, the whole node selection, joints with
    // both their members); the next press drops the picked nodes moved by the offset from the grab
    // point; a press beside every node drags a rubber band.
    void CompositeNodeClick(IUxGeCompositeCurve2d* composite, double x, double y);
    // Moves the selected nodes of the edited curve by (dx, dy) as one undoable change; a plain curve
    // moves as the one member of a composite. Nothing happens without selected nodes (a stand-alone
    // arc keeps its pick apart, so it never moves), without an edited curve or on a locked layer.
    void NudgeSelectedNodes(double dx, double dy);

    // Every node of the edited curve selected; a circular arc has no selection of nodes.
    void SelectAllNodes();

    // ---- Bezier chains (BezierNodes.cpp) ---------------------------------------------------------

    // A press on an anchor picks it (or the anchor selection) to move with its handles; with one
    // anchor selected a press on one of its handles picks that handle (Ctrl makes the handle win
    // over an anchor under the cursor); a press on the curve picks its span for bending; a press
    // beside everything drags a rubber band over the anchors. The mouse-up commits the pick.
    void BezierNodeClick(IUxGeBezier* bezier, double x, double y);

    // ---- Circular arcs (ArcNodes.cpp) ------------------------------------------------------------

    // A press picks the start (1), middle (2), end (3), centre (4) or, on a full circle, the
    // circumference (5); the next press drops it: an open arc goes through its three points, the
    // centre moves the arc whole, a full circle turns its seam or takes the radius.
    void ArcNodeClick(IUxGeCircArc2d* arc, double x, double y);

    // ---- Polylines and line segments (PolylineNodes.cpp) -----------------------------------------

    void PolylineNodeClick(IUxGePolyline2d* curve, double x, double y);
    void LineNodeClick(IUxGeLineSeg2d* curve, double x, double y);

    // ---- State, for tests ------------------------------------------------------------------------

    struct Fields {
        LONG pickedIndex;
        LONG mirrorHandle;
        LONG editedEntityId;
        LONG snapShown;
        double snapX, snapY;
        short editState;
        double grabX, grabY;
        std::vector<LONG> selectedNodes;
        size_t compositeRecords;
        bool anyDragCopy;
        double bezierParam;
    };
    Fields State() const;
    const std::vector<KeyedPointList>& CompositeSelection() const { return compositeSelection_; }
    int CursorNumber() const { return currentCursor_; }
    // The symbols in the order they are made.
    std::vector<IUxSymbol*> Symbols() const;

protected:
    HRESULT OnCreateBody(IZvApplication* pApp) override;
    HRESULT OnClickBody() override;
    HRESULT EnabledBody(VARIANT_BOOL* pVal) override;
    HRESULT CursorBody(OLE_HANDLE* pVal) override;
    HRESULT OnMouseDownBody(LONG button, LONG shift, LONG X, LONG Y) override;
    HRESULT OnMouseMoveBody(LONG button, LONG shift, LONG X, LONG Y) override;
    HRESULT OnMouseUpBody(LONG button, LONG shift, LONG X, LONG Y) override;
    HRESULT OnDblClickBody() override;
    HRESULT DeactivateBody(VARIANT_BOOL* pRes) override;
    // Esc, Space, Insert, Delete, the arrows, Ctrl+A, comma and full stop (NodeKeys.cpp).
    HRESULT OnKeyDownBody(LONG keyCode, LONG shift) override;
    // Paints the node markers of the edited curve (NodeDisplay.cpp).
    HRESULT RefreshBody(OLE_HANDLE hdc) override;

private:
    IZvApplication* App() const { return application_.Get(); }

    // OnMouseDown without an editable curve: the curve under the point becomes the selection.
    void PickCurve(ge::Point2d point, double tolerance);
    // The green snap marker and the cursor follow the snapped point.
    void ShowSnap(bool snapped, ge::Point2d point);
    // One rubber-band step of the present state.
    void MoveRubberBand(ge::Point2d cursor);
    void MoveBezierHandle(ge::Point2d cursor);
    // The drag copy of the present state; null in states without one.
    com::ComPtr<IUxGeEntity2d> DragCopy() const;
    void SetDragCopy(const com::ComPtr<IUxGeEntity2d>& copy);
    // The copy changed as the state's drag moves it by (dx, dy) to the cursor; false, with the copy
    // as it was, for a change the curve cannot take.
    bool MoveCopy(IUxGeEntity2d* copy, ge::Point2d cursor, double dx, double dy);
    void DrawFigure(IUxSymbol* symbol, IUxGeEntity2d* figure);
    // The "Modify Node" dialog for the picked node: OK drops it at the typed point.
    void ModifyPickedNode();
    // Straightens the span of the chain under the point (not on an anchor): its handles move onto
    // its anchors. False, with nothing changed, off the spans.
    static bool StraightenBezierSpanAt(IUxGeBezier* bezier, ge::Point2d point, double tolerance);
    // The edited entity deleted as one undoable step, the selection emptied.
    void RemoveEditedEntity();
    // The Bezier states' commit on mouse-up.
    void CommitBezierDrag(ge::Point2d point);
    // The pointer's present place in the drawing (a double click carries no position).
    ge::Point2d CursorMapPoint();
    // The geometry a double click at the map point gives; null for no change.
    com::ComPtr<IUxGeEntity2d> DoubleClickGeometry(IUxGeEntity2d* geometry, ge::Point2d point, double tolerance);

    // ---- The common click frame (NodeModel.cpp) --------------------------------------------------

    // What a click handler knows from the frame: the hit distance, the click point and the "before"
    // copy with its bound.
    struct ClickFrame {
        double tolerance;
        ge::Point2d point;
        com::ComPtr<IUxGeEntity2d> before;
        NodeBound beforeBound;
    };
    ClickFrame BeginClick(IUxGeEntity2d* geometry, double x, double y);
    // Lets the operator drag a rectangle; null when none resulted.
    com::ComPtr<IUxGeBound2d> TrackRubberBand();
    // A rubber band over the nodes, numbered 0, step, 2·step, ...: those inside (borders included)
    // replace the selection, or with Shift held toggle in it. Then repaints the tool and the curve.
    void RubberBandSelect(IUxGeEntity2d* geometry, const std::vector<ge::Point2d>& nodes, LONG step = 1);
    // The tool's repaint and a PartRefresh over the curve's bound.
    void RepaintCurve(IUxGeEntity2d* geometry);
    // Records the change of `changed` (a changed clone of the edited geometry) against the frame's
    // "before" copy, installs it on the entity, fires the change and refreshes the view. A layer
    // locked since the pick cancels the drag instead, with nothing recorded.
    void CommitNodeChange(const ClickFrame& frame, IUxGeEntity2d* changed);
    // Records the geometry change of the edited entity (old to new) and installs the new geometry.
    void RecordGeometryChange(IUxGeEntity2d* oldGeometry, IUxGeEntity2d* newGeometry);
    // PartRefresh of the union of the bounds, or the whole view while array output is active.
    void RefreshBounds(const NodeBound& a, const NodeBound& b);
    void RepaintTool();
    // The pick of a polyline or segment: a hit on a selected node starts the state that moves the
    // selection, another hit selects the lowest-numbered node alone; no hit drags a rubber band.
    void PickNodes(IUxGeEntity2d* curve, const ClickFrame& frame, short movesSelection, short movesOne);
    // A polyline or segment click: the drop in one of the two states, else the pick.
    void PickOrDropNodes(IUxGeEntity2d* geometry, double x, double y, short movesSelection, short movesOne);
    // The drop of a click-move-click state: a clone of the curve changed as the drag changes its
    // copy, committed. A drop the curve cannot take (an arc through three points on one line, a
    // circle of radius 0, nodes that never move) ends the drag with nothing changed or recorded.
    void DropNodes(const ClickFrame& frame, IUxGeEntity2d* geometry);
    // The Bezier pick of a handle of the one selected anchor: false when no such handle is hit.
    bool PickBezierHandle(IUxGeBezier* bezier, const std::vector<LONG>& handleHits, ge::Point2d point);
    void PickBezierSpan(IUxGeBezier* bezier, const ClickFrame& frame);
    // The handle lines and handle points of anchor c, the handles a handle pick accepts; nothing on
    // a chain without a whole span or for a control point that is not an anchor.
    void DrawBezierAnchorHandles(OLE_HANDLE hdc, IDisplay* display, IUxGeBezier* bezier, LONG c);
    // Ends a drag: idle and without drag copies.
    void EndDrag();
    // The pick of a click-move-click state: grab point, state and a drag copy of the curve.
    void StartDrag(short state, ge::Point2d grab, IUxGeEntity2d* curve);

    // ---- Fields ----------------------------------------------------------------------------------

    com::ComPtr<IUxSymbol> rubberSymbol_;
    LONG pickedIndex_ = -1;
    LONG mirrorHandle_ = 0;
    com::ComPtr<IUxGeLineSeg2d> handleLine_;
    com::ComPtr<IUxGeBezier> bezierCopy_;
    com::ComPtr<IUxGePolyline2d> polylineCopy_;
    com::ComPtr<IUxGeLineSeg2d> lineCopy_;
    com::ComPtr<IUxGeCircArc2d> arcCopy_;
    com::ComPtr<IUxGeCompositeCurve2d> compositeCopy_;
    std::vector<KeyedPointList> compositeSelection_;
    LONG editedEntityId_ = -1000;
    LONG snapShown_ = 0;
    double snapX_ = -1.0e7;
    double snapY_ = -1.0e7;
    com::ComPtr<IUxSymbol> snapSymbol_;
    ToolCursors cursors_;
    int currentCursor_ = kCrossCursor;
    com::ComPtr<IUxSymbol> anchorSymbol_;
    com::ComPtr<IUxSymbol> nodeSymbol_;
    com::ComPtr<IUxSymbol> curveSymbol_;
    double grabX_ = 0;
    double grabY_ = 0;
    std::vector<LONG> selectedNodes_;
    short editState_ = 0;
    double bezierParam_ = 0;
    // Where the handle line of a handle drag started (the cursor of the previous move).
    ge::Point2d handleStart_;
    // The node list window, made on the first idle Space; it dies with the tool (or with its owner
    // window, which the pointer notices).
    QPointer<NodeListDialog> nodeWindow_;
};

}  // namespace kestrix
