#pragma once
// Text layout: the character items of a text turned into glyph outline curves in drawing
// coordinates and one closed box per character, along a straight baseline from an insertion point
// or character by character along a base curve.
#include <vector>

#include "core/interfaces/GeometryInterfaces.h"
#include "core/interfaces/PolylineInterfaces.h"
#include "core/interfaces/TextStyleInterfaces.h"
#include "platform/com/ComPtr.h"

namespace ux::text {

struct TextLayoutInput {
    // A point (straight text from it) or any curve (text along it).
    com::ComPtr<IUxGeEntity2d> anchor;
    std::vector<com::ComPtr<IUxCharItem>> characters;
    // Characters are placed only while this is set.
    bool alongTangent = true;
    // Offset of the characters from a base curve along its normal.
    double normalShift = 0.0;
    // Degrees; turns a straight text about its insertion point.
    double rotateAngle = 0.0;
};

struct LaidOutCharacter {
    // TrueType glyphs give Bezier chains; SHX glyphs whatever curves the outline service gave.
    std::vector<com::ComPtr<IUxGeCurve2d>> outlines;
    com::ComPtr<IUxGePolyline2d> box;
};

// One entry per character in order, each with its box; none at all when alongTangent is off or
// the anchor is neither a point nor a curve. A character whose outline cannot be made (an SHX
// character without a service or without a shape, a glyph the font lacks, a style of neither
// kind, a style whose height is not a positive number) has no outlines. A character without a
// style lays out in the style a new character item has. Fails only when the result's own objects
// cannot be made or moved.
HRESULT LayOutText(const TextLayoutInput& input, std::vector<LaidOutCharacter>* result);

}  // namespace ux::text
