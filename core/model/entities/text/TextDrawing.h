#pragma once
// How a laid-out text reaches the display: its glyph outlines filled as one polygon set, or drawn
// curve by curve.
#include <vector>

#include "core/interfaces/DisplayInterfaces.h"
#include "core/model/entities/text/TextLayout.h"

namespace ux::text {

using LaidOutText = std::vector<LaidOutCharacter>;

// Calls visit(IUxGeCurve2d*) for every outline curve, character after character.
template <class Visit>
void ForEachOutline(const LaidOutText& laidOut, Visit&& visit) {
    for (const auto& character : laidOut) {
        for (const auto& curve : character.outlines) visit(curve.Get());
    }
}

// True when there is at least one outline and every outline is closed.
bool AllOutlinesClosed(const LaidOutText& laidOut);

// The outlines of a laid-out text, ready to be drawn at any offset. Filling is done only when it is
// asked for and every outline is closed: the open strokes of a shape font cannot be filled and are
// drawn as lines. A filled text goes to the display as one polygon set, so that the counters of
// letters such as O stay open.
class GlyphOutlineDrawing {
public:
    // Keeps a reference to the laid-out text, which must outlive this object. Throws a failed
    // HRESULT (com::ThrowIfFailed) when the polygon set cannot be made.
    GlyphOutlineDrawing(const LaidOutText& laidOut, bool fill);

    bool Fills() const { return static_cast<bool>(polygons_); }
    // Draws every outline displaced by the offsets; nothing without a display or a symbol.
    void Draw(IDisplay* display, IUxSymbol* symbol, double xOffset, double yOffset) const;

private:
    const LaidOutText& laidOut_;
    com::ComPtr<ISet> polygons_;
};

}  // namespace ux::text
