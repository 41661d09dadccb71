/*
 * Puts a new entity into the application's map at a display position and leaves it as the
 * selection. The entity is regenerated, moved and given the current layer before it joins the
 * shape table; then it is selected, recorded for undo, announced and repainted, and the select
 * tool takes over. An EntryGuard covers the stretch between the table and the undo record, so a
 * call that raises there takes the entity out again.
 */
#include "extensions/text/EntityCreationTool.h"

#include "commands/base/library/CoreCalls.h"
#include "core/interfaces/ApplicationInterfaces.h"
#include "core/interfaces/BoundInterfaces.h"
#include "core/interfaces/DisplayInterfaces.h"
#include "core/interfaces/MapInterfaces.h"
#include "core/interfaces/OperationInterfaces.h"
#include "core/interfaces/UndoInterfaces.h"
#include "core/interfaces/UxIdentifiers.h"
#include "core/interfaces/ViewInterfaces.h"

namespace marrowby {

using kestrix::Call;
using kestrix::CreateCoreObject;
using kestrix::QueryCore;

namespace {

// The result may be null, so callers test it before use.
com::ComPtr<IUxGeBound2d> SelectionBound(ISelection* selection) {
    com::ComPtr<IUxGeBound2d> bound;
    Call(selection, &ISelection::GetBound, bound.Put());
    return bound;
}

// Takes an entity that entered the drawing back out unless the placement got as far as its undo
// record: nothing may stay in the drawing that one undo would not remove.
class EntryGuard {
public:
    EntryGuard(IUxDbObjectTable* shapes, ISelection* selection) : shapes_(shapes), selection_(selection) {}
    ~EntryGuard() {
        // -1 means there is nothing to take out: no id was given yet, or the undo record is made.
        if (id_ < 0) return;
        // Called directly and with the results ignored, because an exception leaving a destructor
        // would end the program. The selection goes first, so that it does not keep an id the
        // table has dropped.
        if (selection_) selection_->Remove(id_);
        shapes_->Remove(id_);
    }
    EntryGuard(const EntryGuard&) = delete;
    EntryGuard& operator=(const EntryGuard&) = delete;

    void Entered(LONG id) { id_ = id; }
    void Recorded() { id_ = -1; }

private:
    // Not owned: the guard is declared after the smart pointers that hold these objects, so it is
    // destroyed before them.
    IUxDbObjectTable* shapes_;
    ISelection* selection_;
    LONG id_ = -1;
};

}  // namespace

void PlaceNewEntity(IZvApplication* app, const com::ComPtr<IUxDbEntity>& entity, LONG X, LONG Y, Placement placement,
                    const std::function<void(IUxDbEntity*)>& regenerate) {
    com::ComPtr<IUxMap> map;
    Call(app, &IZvApplication::GetMap, map.Put());

    com::ComPtr<IUxView> view;
    Call(app, &IZvApplication::GetActiveView, view.Put());
    com::ComPtr<IDisplay> display;
    Call(view, &IUxView::get_Display, display.Put());
    com::ComPtr<IDisplayTransformation> transformation;
    Call(display, &IDisplay::get_DisplayTransform, transformation.Put());
    double x = 0, y = 0;
    Call(transformation, &IDisplayTransformation::ToMapPoint, X, Y, &x, &y);

    // Built at the origin, then moved: the move is the entity's first transform record, so every
    // later rebuild puts it back here.
    regenerate(entity.Get());
    if (placement == Placement::Origin) {
        Call(entity, &IUxDbEntity::Move, x, y);
    } else {
        com::ComPtr<IUxGeBound2d> bound;
        Call(entity, &IUxDbEntity::GetBound, bound.Put());
        // Without a bound the centre stays 0, 0 and the move equals that of Placement::Origin.
        // With a centre at 5, 2 and a target of 100, 50 the move is 95, 48, which brings the
        // centre onto the target.
        double cx = 0, cy = 0;
        if (bound) {
            com::ComPtr<IUxGePoint2d> centre;
            Call(bound, &IUxGeBound2d::GetCenter, centre.Put());
            Call(centre, &IUxGePoint2d::get, &cx, &cy);
        }
        Call(entity, &IUxDbEntity::Move, x - cx, y - cy);
    }
    Call(entity, &IUxDbEntity::ShowProperty, app);
    com::ComPtr<IUxLayer> layer;
    Call(map, &IUxMap::get_CurrentLayer, layer.Put());
    Call(entity, &IUxDbEntity::put_Layer, layer.Get());

    com::ComPtr<IUxDbObjectTable> shapes;
    Call(map, &IUxMap::get_ShapeTable, shapes.Put());
    com::ComPtr<ISelection> selection;
    Call(view, &IUxView::get_Selection, selection.Put());
    EntryGuard entry(shapes.Get(), selection.Get());
    LONG id = -1;
    Call(shapes, &IUxDbObjectTable::Add, entity.Get(), &id);
    // Armed only after Add has succeeded; if Add raises, the guard does nothing.
    entry.Entered(id);

    // Must be read before Clear, which empties the selection; it is merged into the repaint area
    // below so that the items just deselected are redrawn too.
    const com::ComPtr<IUxGeBound2d> before = SelectionBound(selection.Get());
    Call(selection, &ISelection::Clear);
    Call(selection, &ISelection::Add, id);

    const auto record = CreateCoreObject<ICreateObjectOperation>(CLSID_CreateObjectOperation);
    const auto ids = CreateCoreObject<IArrayLong>(CLSID_ArrayLong);
    Call(ids, &IArrayLong::Add, id);
    Call(record, &ICreateObjectOperation::SetRefObjects, ids.Get());
    const auto operation = QueryCore<IOperation>(record);
    Call(operation, &IOperation::InitOperation, app);
    Call(operation, &IOperation::Do);
    // From here undo can remove the entity, so a failure in the steps below leaves it in the
    // drawing.
    entry.Recorded();

    Call(map, &IUxMap::FireElementEvent, ids.Get(), ChangeType_NewGeo);
    const com::ComPtr<IUxGeBound2d> after = SelectionBound(selection.Get());
    if (after) {
        if (before) Call(after, &IUxGeBound2d::UnionBound, before.Get());
        // Both x limits come before the y limits, in get and in PartRefresh alike.
        double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
        Call(after, &IUxGeBound2d::get, &xMin, &xMax, &yMin, &yMax);
        Call(view, &IUxView::PartRefresh, xMin, xMax, yMin, yMax);
    }

    com::ComPtr<ICommandManager> manager;
    Call(app, &IZvApplication::GetCommandManager, manager.Put());
    com::ComPtr<ICommand> select;
    Call(manager, &ICommandManager::FindCommandByName, com::Bstr(u"select").Get(), com::Bstr(u"graphics operate").Get(),
         select.Put());
    // When the command found is not a tool, the current tool stays.
    if (const auto tool = select.As<ITool>()) Call(manager, &ICommandManager::put_CurrentTool, tool.Get());
}

}  // namespace marrowby
