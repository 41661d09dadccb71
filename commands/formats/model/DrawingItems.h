#pragma once
// Reading a drawing as import items, shared by the sources that read a whole drawing (the open
// one, and a project file read into a private application): the walk in drawing order and the
// conversion of one entity by its kind.
//
// Failed core calls raise the wrapper's error (CoreCalls.h) for the calling command's guard.
#include <cstdint>
#include <string>

#include "commands/base/DrawingAccess.h"
#include "commands/formats/model/ImportItems.h"
#include "platform/com/ErrorInfo.h"

namespace kestrix {

// The step with which drawing entities are turned into items.
inline constexpr double kDrawingItemStep = 0.05;

// Visits every entity of the application's drawing that has a layer, in drawing order, with its
// object id and its index in the drawing order (entities without a layer count too). Raises
// E_POINTER without an application or a map.
template <class Visit>
void WalkDrawing(IZvApplication* application, Visit visit) {
    if (!application || !MapOf(application)) com::ThrowIfFailed(E_POINTER, IID_IZvApplication);
    const auto shapes = ShapeTableOf(application);
    int32_t index = 0;
    for (const LONG id : DrawingOrder(SystemTableOf(application).Get())) {
        const auto entity = FindEntity(shapes.Get(), id);
        const auto layer = entity ? LayerOf(entity.Get()) : nullptr;
        if (layer) visit(id, entity.Get(), layer.Get(), index);
        ++index;
    }
}

bool IsMachineEngrave(IUxDbEntity* entity);

// Appends the items of one entity that is not a group: a machine-engrave entity by its paths, a
// picture saved into a new file of its own made from `pictureSource` (CreateTempImageFile) and
// read from there, a text by its outline curves, a mark text by its exploded curves, a barcode of
// the object-extension library by its outlines (Convert2BaseEntity), the core's barcode kind and
// multi-geometry entities nothing, anything else through the entity converter. Null results of
// the converter are appended as they are. The entity is never changed.
void ConvertDrawingEntity(IUxDbEntity* entity, int32_t index, const std::string& pictureSource, GeoEntityList& made);

}  // namespace kestrix
