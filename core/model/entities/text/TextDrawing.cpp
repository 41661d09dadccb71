/*
 * Chooses once, at construction, between filling and stroking a laid-out text; drawing then
 * follows that choice, which is held only as whether the polygon set exists.
 */
#include "core/model/entities/text/TextDrawing.h"

#include "core/interfaces/CollectionInterfaces.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/Runtime.h"

namespace ux::text {

bool AllOutlinesClosed(const LaidOutText& laidOut) {
    bool any = false;
    bool allClosed = true;
    ForEachOutline(laidOut, [&](IUxGeCurve2d* curve) {
        VARIANT_BOOL closed = VARIANT_FALSE;
        any = true;
        // A curve that cannot answer counts as open.
        if (FAILED(curve->isClosed(nullptr, &closed)) || !closed) allClosed = false;
    });
    // Without outlines the answer is false, so no empty polygon set is made.
    return any && allClosed;
}

GlyphOutlineDrawing::GlyphOutlineDrawing(const LaidOutText& laidOut, bool fill) : laidOut_(laidOut) {
    // One open curve among ten closed ones leaves the set null, and all eleven are stroked.
    if (!fill || !AllOutlinesClosed(laidOut)) return;
    com::ThrowIfFailed(com::CreateInstance(CLSID_Set, &polygons_));
    if (!polygons_) com::ThrowIfFailed(E_OUTOFMEMORY);
    ForEachOutline(laidOut, [&](IUxGeCurve2d* curve) { com::ThrowIfFailed(polygons_->Add(curve)); });
}

void GlyphOutlineDrawing::Draw(IDisplay* display, IUxSymbol* symbol, double xOffset, double yOffset) const {
    if (!display || !symbol) return;
    if (polygons_) {
        display->DrawPolygon(polygons_.Get(), symbol, xOffset, yOffset);
        return;
    }
    ForEachOutline(laidOut_, [&](IUxGeCurve2d* curve) { display->Draw(curve, symbol, nullptr, xOffset, yOffset); });
}

}  // namespace ux::text
