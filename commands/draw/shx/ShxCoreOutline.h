#pragma once
// The one walk from an SHX character to core curves, shared by the command library's outline
// service (ShxExternObj) and the object-extension library's SHX engine (CShxFontEngine): the
// small font first, then the big font when the small one draws nothing; arcs become Bezier chains
// through the core's ITopo, line segments and polylines their core counterparts. The callers differ
// only in how they name fonts and in what they answer; neither converts reader curves itself.
//
// Each call reads its fonts anew: nothing is cached between characters.
#include <cstdint>
#include <filesystem>
#include <optional>

#include "core/interfaces/CollectionInterfaces.h"
#include "core/interfaces/GeometryInterfaces.h"
#include "platform/com/ComPtr.h"
#include "platform/ge/Curve2d.h"

namespace kestrix {

// Turns the reader's curves (geometry-library objects) into core curves; it keeps no state.
class ShxCurveConverter {
public:
    virtual ~ShxCurveConverter() = default;

    // A circular arc as a Bezier chain with the arc's end points, a line segment as a core line
    // segment, a polyline as a core polyline. Null for a polyline of fewer than two fit points and
    // for every other kind (Converts tells the two apart). A failing core call raises the
    // wrapper's error (CoreCalls.h).
    com::ComPtr<IUxGeCurve2d> Convert(const ge::Curve2d& curve) const;
    // Whether the curve is of a kind Convert handles: arc, line segment or polyline.
    static bool Converts(const ge::Curve2d& curve);
};

struct ShxCoreOutline {
    // The character's curves in the order the shape draws them; null when neither font draws it.
    com::ComPtr<ISet> curves;
    // The first font that could not be opened or loaded empty because it is broken.
    std::optional<std::filesystem::path> unreadableFont;
    // Reader curves of a kind without a core curve, passed over.
    int unknownCurves = 0;
};

// The outline of the code in the small font, or else in the big font. A font left out (null) is
// skipped; an unreadable one is noted and the walk goes on to the big font.
ShxCoreOutline CalcShxCoreOutline(const std::filesystem::path* smallFont, const std::filesystem::path* bigFont,
                                  uint32_t code);

}  // namespace kestrix
