#pragma once
// Where one character of a mark text goes: its measured ink box, then the translation, rotation
// and shear the layout gives it. The entity's template (FormatTemplate) is one too, copied for
// every character.
#include <cstdint>

namespace marrowby {

struct CharPlacement {
    // The glyph's left and bottom ink edges once measured; after the layout, its translation.
    double x = 0.0;
    double y = 0.0;
    // The glyph's ink height and width once measured; the template's are Height and Width.
    double height = 0.0;
    double width = 0.0;
    double angle = 0.0;  // degrees; on an ellipse the tangent angle
    double centreX = 0.0;
    double centreY = 0.0;
    double extraAngle = 0.0;  // degrees
    double extraX = 0.0;
    double extraY = 0.0;
    double hItalic = 0.0;
    double shearHeight = 0.0;
    double shearBaseY = 0.0;
    double vItalic = 0.0;
    double shearWidth = 0.0;
    double shearBaseX = 0.0;
    std::int32_t lineIndex = 0;
};

// Per-character adjustments; increments are fractions (0.1 widens by 10 %).
struct CharAdjustment {
    double extraAngle = 0.0;  // degrees
    double xOffset = 0.0;
    double yOffset = 0.0;
    double widthIncrement = 0.0;
    double heightIncrement = 0.0;
};

}  // namespace marrowby
