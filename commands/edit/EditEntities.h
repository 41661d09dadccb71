#pragma once
// Small questions and steps about entities that the editing commands share.
#include <vector>

#include "commands/base/DrawingAccess.h"
#include "core/interfaces/ImageInterfaces.h"
#include "core/interfaces/PointInterfaces.h"
#include "platform/ge/Point2d.h"

namespace kestrix {

// A geometry entity or a machining-path entity: what the editing commands cut, join and check.
bool IsPathEntity(IUxDbEntity* entity);

// Starts the entity's technics data (lead points, direction) afresh, when it has any.
void InitTechnicsOf(IUxDbEntity* entity);

com::ComPtr<ILayerObjectTable> LayerTableOf(IZvApplication* app);

// The picture holder of the image entity itself (not a copy).
com::ComPtr<IImageDibManage> PictureOf(IUxDbImage* image);
// A copy of the image entity (IClone), picture and settings included.
com::ComPtr<IUxDbImage> CopyOf(IUxDbImage* image);

// The points of a core point array, in order.
std::vector<ge::Point2d> PointsOf(IUxGePoint2dArray* array);

}  // namespace kestrix
