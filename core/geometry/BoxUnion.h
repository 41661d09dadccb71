#pragma once
// The union of boxes, for the document's and the view's extents.
#include <algorithm>

#include "core/geometry/UxGeBound2d.h"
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

// A new bound object holding the box, made by class identifier so that code compiled apart from
// the library can use it too; null when it cannot be made.
inline com::ComPtr<IUxGeBound2d> NewBound(const Box& box) {
    auto bound = com::CreateInstance<IUxGeBound2d>(CLSID_UxGeBound2d);
    if (bound) bound->set(box.xMin, box.xMax, box.yMin, box.yMax);
    return bound;
}

}  // namespace ux
