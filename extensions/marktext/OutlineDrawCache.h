#pragma once
// What a mark text hands the display on a redraw: the Bezier chains of its outlines flattened into
// polylines in drawing units, other curves as they are. A view redraws unchanged texts far more
// often than they change, and a chain costs the display a subdivision in pixels at every draw; the
// polylines are kept until the outlines change (Forget) or the view's scale leaves the power of
// two they were made for, so panning keeps them and zooming in makes them finer.
#include <vector>

#include "core/interfaces/CollectionInterfaces.h"
#include "core/interfaces/DisplayInterfaces.h"
#include "core/interfaces/GeometryInterfaces.h"
#include "core/interfaces/PolylineInterfaces.h"
#include "platform/com/ComPtr.h"

namespace marrowby {

class OutlineDrawCache {
public:
    // One thing to draw: a flattened chain, or a curve that is drawn as it is.
    struct Piece {
        com::ComPtr<IUxGePolyline2d> polyline;
        com::ComPtr<IUxGeEntity2d> curve;
    };

    // The pieces for the display's scale, made from `outlines` when none are kept for that scale;
    // null when the display tells no scale (the caller then draws the curves themselves).
    // Raises com::ComError when a core object fails.
    const std::vector<Piece>* For(IDisplay* display, const std::vector<com::ComPtr<ISet>>& outlines);
    // The outlines changed: the next draw makes the pieces again.
    void Forget();

private:
    void Make(const std::vector<com::ComPtr<ISet>>& outlines, double tolerance);

    bool kept_ = false;
    int scaleExponent_ = 0;  // the tolerance the pieces were made with is 2^scaleExponent_
    std::vector<Piece> pieces_;
};

}  // namespace marrowby
