/*
 * Reads a character's curves from the small font, or from the big one if that yields none, and
 * converts them into a set of core curves. AppendFontOutline fills one shared curve list and notes
 * an unreadable font; CoreSetOf then passes the list through ShxCurveConverter.
 */
#include "commands/draw/shx/ShxCoreOutline.h"

#include <vector>

#include "commands/base/geometry/CurveConversions.h"
#include "commands/base/library/CoreCalls.h"
#include "commands/draw/shx/ShxFontFile.h"
#include "core/interfaces/UxIdentifiers.h"

namespace kestrix {

namespace {

// Loads the font and appends the character's curves. A font that cannot be opened, or whose
// structure is broken so that it loads without an index, is noted: a sound font without the shape
// is not.
void AppendFontOutline(ShxFontFile& reader, const std::filesystem::path* font, uint32_t code,
                       std::vector<ge::CurvePtr>& curves, ShxCoreOutline& outline) {
    if (!font) return;
    if (!reader.Load(*font) || reader.Index().empty()) {
        // Only the first failure is kept, so a broken big font does not replace a small font
        // already noted.
        if (!outline.unreadableFont) outline.unreadableFont = *font;
        return;
    }
    reader.CalcOutline(code, curves);
}

// Of three curves with one of an unknown kind, the set holds two and the count rises by one. A
// null curve, or one that converts to null, is left out without being counted.
com::ComPtr<ISet> CoreSetOf(const std::vector<ge::CurvePtr>& curves, int& unknownCurves) {
    auto set = CreateCoreObject<ISet>(CLSID_Set);
    const ShxCurveConverter converter;
    for (const ge::CurvePtr& curve : curves) {
        if (!curve) continue;
        if (!ShxCurveConverter::Converts(*curve)) {
            ++unknownCurves;
            continue;
        }
        if (const auto converted = converter.Convert(*curve)) Call(set, &ISet::Add, converted.Get());
    }
    return set;
}

}  // namespace

// Must list the same kinds as Convert: one missing here is counted as unknown and never converted,
// one missing there vanishes uncounted.
bool ShxCurveConverter::Converts(const ge::Curve2d& curve) {
    switch (curve.type()) {
    case ge::EntityId::kCircArc2d:
    case ge::EntityId::kLineSeg2d:
    case ge::EntityId::kPolyline2d:
        return true;
    default:
        return false;
    }
}

com::ComPtr<IUxGeCurve2d> ShxCurveConverter::Convert(const ge::Curve2d& curve) const {
    switch (curve.type()) {
    case ge::EntityId::kCircArc2d:
        // The type tag checked by the switch is what makes each static_cast valid.
        return ArcsToBeziers(AcGeCircArcToCore(static_cast<const ge::CircArc2d&>(curve)).Get());
    case ge::EntityId::kLineSeg2d:
        return AcGeLineSegToCore(static_cast<const ge::LineSeg2d&>(curve));
    case ge::EntityId::kPolyline2d:
        return AcGePolylineToCore(static_cast<const ge::Polyline2d&>(curve));
    default:
        return nullptr;
    }
}

ShxCoreOutline CalcShxCoreOutline(const std::filesystem::path* smallFont, const std::filesystem::path* bigFont,
                                  uint32_t code) {
    ShxCoreOutline outline;
    ShxFontFile reader;
    std::vector<ge::CurvePtr> curves;
    AppendFontOutline(reader, smallFont, code, curves, outline);
    if (curves.empty()) AppendFontOutline(reader, bigFont, code, curves, outline);
    // With no curves the set stays null. Curves that all fail to convert give an empty set
    // instead, so callers can meet either.
    if (!curves.empty()) outline.curves = CoreSetOf(curves, outline.unknownCurves);
    return outline;
}

}  // namespace kestrix
