/*
 * Resolves the type code to a class identifier first, so an unknown code ends before any object is
 * created.
 */
#include "extensions/text/EntityValues.h"

#include "commands/base/geometry/GeometryClasses.h"

namespace marrowby {

com::ComPtr<IUnknown> CreateGeometryByType(std::int32_t type) {
    const CLSID* clsid = kestrix::GeometryClassOfType(type);
    if (!clsid) return nullptr;
    return kestrix::CreateCoreObject<IUnknown>(*clsid);
}

}  // namespace marrowby
