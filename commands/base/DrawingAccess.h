#pragma once
// Reaching the drawing of an application the way every command of the library does: the map, its
// shape table (entities by object id) and system table (the drawing order), the active view with
// its selection and display, and the layer flags the commands ask before they touch an object.
//
// Every call goes through CoreCalls.h: a failed core call, or a null application or object where
// one is needed, raises the wrapper's error (the HRESULT and the interface identifier) for the
// calling command's guard. The lookups that may miss in a sound drawing (an id the shape table no
// longer holds, an entity without a layer) answer null instead.
#include <cstdint>
#include <functional>
#include <vector>

#include "commands/base/library/CoreCalls.h"
#include "core/interfaces/ApplicationInterfaces.h"
#include "core/interfaces/CollectionInterfaces.h"
#include "core/interfaces/EntityInterfaces.h"
#include "core/interfaces/LayerInterfaces.h"
#include "core/interfaces/MapInterfaces.h"
#include "core/interfaces/ViewInterfaces.h"
#include "platform/com/ComPtr.h"

namespace kestrix {

// Object ids as the library's helpers pass them around.
using IdList = std::vector<LONG>;

com::ComPtr<IUxMap> MapOf(IZvApplication* app);
com::ComPtr<IUxDbObjectTable> ShapeTableOf(IZvApplication* app);
com::ComPtr<ISysObjectTable> SystemTableOf(IZvApplication* app);
com::ComPtr<IUxView> ViewOf(IZvApplication* app);
com::ComPtr<ISelection> SelectionOf(IZvApplication* app);
com::ComPtr<IDisplay> DisplayOf(IZvApplication* app);
com::ComPtr<IDisplayTransformation> TransformationOf(IZvApplication* app);

// The entity of the id; null when the shape table holds no such id.
com::ComPtr<IUxDbEntity> FindEntity(IUxDbObjectTable* shapes, LONG id);

// The ids of the system table in drawing order, and the selected ids in selection order.
IdList DrawingOrder(ISysObjectTable* system);
// The IDs of the drawing order whose objects' boxes may meet the rectangle (every one that does,
// and perhaps more), in drawing order: found through the table's index of boxes where it has one,
// else the whole order. Callers check each object as they would on a walk of the whole order.
IdList DrawingOrderNear(ISysObjectTable* system, double xMin, double xMax, double yMin, double yMax);
IdList SelectedIds(ISelection* selection);

// A new core id list holding the ids in order, and the ids of a core list (none for null).
com::ComPtr<IArrayLong> NewIdList(const IdList& ids);
IdList IdsOf(IArrayLong* ids);

// The entity's layer; null when it has none.
com::ComPtr<IUxLayer> LayerOf(IUxDbEntity* entity);

// The flags of a layer that decide what the commands may do with its objects.
struct LayerFlags {
    bool visible = false;
    bool selectable = false;
    bool locked = false;
    UxLayerType type = UxUnkownLayer;
};
LayerFlags FlagsOf(IUxLayer* layer);

// The line colour of the layer's symbol: the colour of the items read from its objects; 0 for a
// layer without a symbol.
int32_t LayerLineColour(IUxLayer* layer);

// Whether the entity lies on a locked layer (an entity without a layer never does).
bool IsOnLockedLayer(IUxDbEntity* entity);

// Whether the drawing holds an object on a feature layer that fits, given the flags of its layer.
bool AnyOnFeatureLayer(IZvApplication* app,
                       const std::function<bool(const com::ComPtr<IUxDbEntity>&, const LayerFlags&)>& fits);

// Whether the drawing holds an object on an unlocked feature layer that fits: the test by which
// a command that works on such objects is enabled.
bool AnyOnUnlockedFeatureLayer(IZvApplication* app, const std::function<bool(const com::ComPtr<IUxDbEntity>&)>& fits);

// Whether exactly one object is selected and the node commands may edit it: a geometry entity on
// a visible, unlocked layer whose geometry is neither a point nor an envelope.
bool IsOneNodeEditableSelected(IZvApplication* app);

bool HasGeometry(IUxDbEntity* entity);
// The entity's geometry as a curve; null when it has no geometry or the geometry is no curve.
com::ComPtr<IUxGeCurve2d> CurveOf(IUxDbEntity* entity);

}  // namespace kestrix
