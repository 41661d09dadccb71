#pragma once
// The union of boxes, for the document's and the view's extents.
#include <algorithm>

#include "core/geometry/UxGeBound2d.h"
#include "core/interfaces/EntityInterfaces.h"
#include "core/interfaces/ExtentInterfaces.h"
#include "platform/com/Runtime.h"

namespace ux {

// Unites boxes one at a time: the first is taken as it is, each further one widens the union.
class BoxUnion {
public:
    void Add(const Box& box) {
        if (!any_) {
            union_ = box;
        } else {
            union_.xMin = std::min(union_.xMin, box.xMin);
            union_.xMax = std::max(union_.xMax, box.xMax);
            union_.yMin = std::min(union_.yMin, box.yMin);
            union_.yMax = std::max(union_.yMax, box.yMax);
        }
        any_ = true;
    }
    // Adds the bound's box; a null bound adds nothing.
    void Add(IUxGeBound2d* bound) {
        Box box;
        if (bound && SUCCEEDED(bound->get(&box.xMin, &box.xMax, &box.yMin, &box.yMax))) Add(box);
    }
    bool Any() const { return any_; }
    // All zero while nothing was added.
    const Box& Result() const { return union_; }

private:
    Box union_{0, 0, 0, 0};
    bool any_ = false;
};

// The bound's box; false for a null bound or one that cannot be read.
inline bool ReadBoundBox(IUxGeBound2d* bound, Box* box) {
    Box read;
    if (!bound || FAILED(bound->get(&read.xMin, &read.xMax, &read.yMin, &read.yMax))) return false;
    *box = read;
    return true;
}

// The geometry's box as its boundBlock gives it, read without a bound object where the geometry
// hands out the numbers; false when there is none.
inline bool ReadGeometryExtent(IUxGeEntity2d* geometry, Box* box) {
    if (!geometry) return false;
    com::ComPtr<IUxGeExtent> extent;
    if (SUCCEEDED(geometry->QueryInterface(IUxGeExtent::iid, extent.PutVoid()))) {
        return extent->GetExtent(&box->xMin, &box->xMax, &box->yMin, &box->yMax) == S_OK;
    }
    com::ComPtr<IUxGeBound2d> bound;
    geometry->boundBlock(bound.Put());
    return ReadBoundBox(bound.Get(), box);
}

// The entity's box with its array copies, as its GetArrayBound gives it, read the same way.
inline bool ReadArrayExtent(IUxDbEntity* entity, Box* box) {
    if (!entity) return false;
    com::ComPtr<IUxDbEntityExtent> extent;
    if (SUCCEEDED(entity->QueryInterface(IUxDbEntityExtent::iid, extent.PutVoid()))) {
        return extent->GetArrayExtent(&box->xMin, &box->xMax, &box->yMin, &box->yMax) == S_OK;
    }
    com::ComPtr<IUxGeBound2d> bound;
    entity->GetArrayBound(bound.Put());
    return ReadBoundBox(bound.Get(), box);
}

// A new bound object holding the box, made by class identifier so that code compiled apart from
// the library can use it too; null when it cannot be made.
inline com::ComPtr<IUxGeBound2d> NewBound(const Box& box) {
    auto bound = com::CreateInstance<IUxGeBound2d>(CLSID_UxGeBound2d);
    if (bound) bound->set(box.xMin, box.xMax, box.yMin, box.yMax);
    return bound;
}

}  // namespace ux
