/*
 * Puts interface queries and out-parameters behind plain C++ results for the editing commands. The
 * helpers share no state and need no order of calls.
 */
#include "commands/edit/EditEntities.h"

#include "commands/base/library/MachineEngraveInterface.h"
#include "core/interfaces/ObjectContracts.h"

namespace kestrix {

// The interface query runs only when the type is not UxDbGeometryType, so a machining path is
// known by its interface, not by its type code.
bool IsPathEntity(IUxDbEntity* entity) {
    UXDBTYPE type = UxDbGeometryType;
    Call(entity, &IUxDbEntity::get_type, &type);
    return type == UxDbGeometryType || com::ComPtr<IUxDbEntity>(entity).As<IUxDbMachineEngrave>();
}

void InitTechnicsOf(IUxDbEntity* entity) {
    if (const auto technics = com::ComPtr<IUxDbEntity>(entity).As<ITechnicsProp>())
        Call(technics, &ITechnicsProp::InitTechnicsData);
}

com::ComPtr<ILayerObjectTable> LayerTableOf(IZvApplication* app) {
    com::ComPtr<ILayerObjectTable> layers;
    Call(MapOf(app), &IUxMap::get_LayerTable, layers.Put());
    return layers;
}

com::ComPtr<IImageDibManage> PictureOf(IUxDbImage* image) {
    com::ComPtr<IImageDibManage> picture;
    Call(image, &IUxDbImage::GetDibManage, picture.Put());
    // Throws rather than return null, so callers need no test of their own.
    if (!picture) throw com::ComError(E_POINTER, IImageDibManage::iid);
    return picture;
}

com::ComPtr<IUxDbImage> CopyOf(IUxDbImage* image) {
    com::ComPtr<IClone> copy;
    Call(QueryCore<IClone>(com::ComPtr<IUxDbImage>(image)), &IClone::Clone, copy.Put());
    return QueryCore<IUxDbImage>(copy);
}

std::vector<ge::Point2d> PointsOf(IUxGePoint2dArray* array) {
    LONG count = 0;
    Call(array, &IUxGePoint2dArray::GetCount, &count);
    // Sized beforehand because GetAtXY writes straight into the elements; a count of 0 gives an
    // empty vector.
    std::vector<ge::Point2d> points(static_cast<size_t>(count));
    for (LONG i = 0; i < count; ++i) Call(array, &IUxGePoint2dArray::GetAtXY, i, &points[i].x, &points[i].y);
    return points;
}

}  // namespace kestrix
