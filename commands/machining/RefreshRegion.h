#pragma once
// The region of the drawing to redraw after an edit, grown bound by bound; none until the first
// bound arrives, and then redrawn with the view's PartRefresh.
#include "commands/base/DrawingAccess.h"
#include "commands/base/library/CoreCalls.h"
#include "core/interfaces/BoundInterfaces.h"

namespace kestrix {

class RefreshRegion {
public:
    void Unite(const com::ComPtr<IUxGeBound2d>& bound) {
        if (!bound) return;
        if (!bound_) {
            bound_ = bound;
            return;
        }
        Call(bound_, &IUxGeBound2d::UnionBound, bound.Get());
    }
    // Takes the point into the region; nothing while there is none.
    void Expand(double x, double y) {
        if (bound_) Call(bound_, &IUxGeBound2d::ExpandBound, x, y);
    }
    bool Exists() const { return static_cast<bool>(bound_); }
    void Redraw(IZvApplication* app) const {
        if (!bound_) return;
        double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
        Call(bound_, &IUxGeBound2d::get, &xMin, &xMax, &yMin, &yMax);
        Call(ViewOf(app), &IUxView::PartRefresh, xMin, xMax, yMin, yMax);
    }

private:
    com::ComPtr<IUxGeBound2d> bound_;
};

// The bound of the selected entities (GetBound), or the box of their extension (GetExtension).
inline com::ComPtr<IUxGeBound2d> SelectionBoundOf(ISelection* selection, bool extension) {
    com::ComPtr<IUxGeBound2d> bound;
    Call(selection, extension ? &ISelection::GetExtension : &ISelection::GetBound, bound.Put());
    return bound;
}

inline com::ComPtr<IUxGeBound2d> EntityBoundOf(IUxDbEntity* entity, bool extension) {
    com::ComPtr<IUxGeBound2d> bound;
    Call(entity, extension ? &IUxDbEntity::GetExtension : &IUxDbEntity::GetBound, bound.Put());
    return bound;
}

}  // namespace kestrix
