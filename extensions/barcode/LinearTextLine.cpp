// The human-readable line of the linear symbologies other than EAN/UPC, and the glyph helpers
// that the EAN/UPC digit layout shares.
#include <string_view>

#include "commands/base/library/CoreCalls.h"
#include "core/interfaces/GeometryInterfaces.h"
#include "core/interfaces/PointInterfaces.h"
#include "extensions/barcode/BarGeometry.h"
#include "extensions/barcode/GlyphSource.h"
#include "extensions/barcode/LinearBarcode.h"
#include "extensions/text/TrueTypeFontEngine.h"
#include "platform/com/ErrorInfo.h"

namespace marrowby {

using kestrix::Call;
using kestrix::CreateCoreObject;
using kestrix::QueryCore;

namespace barcode {

struct GlyphSource::Engine {
    CTrueTypeFontEngine trueType;
};

GlyphSource::GlyphSource() : engine_(std::make_unique<Engine>()) { engine_->trueType.SetFont("Arial", ""); }

GlyphSource::~GlyphSource() = default;

com::ComPtr<ISet> GlyphSource::Outline(char character) {
    ISet* outline = nullptr;
    if (!engine_->trueType.GetOutline(std::string_view(&character, 1), &outline))
        throw com::ComError(E_FAIL, GUID_NULL, engine_->trueType.LastError());
    // Takes over the reference the engine handed out. The pointer can be null although the call
    // succeeded, so callers test it before use.
    return com::ComPtr<ISet>::Adopt(outline);
}

}  // namespace barcode

void CLinearBarcode::PlaceGlyphs(ISet* glyphs, double x, double y, double scale) {
    auto origin = CreateCoreObject<IUxGePoint2d>(CLSID_UxGePoint2d);
    LONG count = 0;
    Call(glyphs, &ISet::get_Count, &count);
    for (LONG i = 0; i < count; ++i) {
        com::ComPtr<IUnknown> object;
        Call(glyphs, &ISet::GetAt, i, object.Put());
        const auto curve = QueryCore<IUxGeEntity2d>(object);
        // Scaling has to come before the move; the other way round the offset would be scaled too,
        // and at 2.64 a shift of 10 would end up as 26.4.
        Call(curve, &IUxGeEntity2d::Scale, origin.Get(), scale, scale);
        Call(curve, &IUxGeEntity2d::Move, x, y);
    }
}

double CLinearBarcode::GlyphAdvance(ISet* glyphs, double x) {
    const std::optional<BarRect> bounds = barcode::BoundsOfSet(glyphs);
    // The x must be the one the glyphs were placed at. Placed at 10 with a right edge at 11.8, a
    // glyph advances 1.8 + 0.5 = 2.3.
    return (bounds ? bounds->x1 : 0.0) - x + 0.5;
}

double CLinearBarcode::MeasureText(const std::string& text) const {
    barcode::GlyphSource glyphs;
    double sum = 0.0;
    for (char c : text) {
        const auto curves = glyphs.Outline(c);
        if (!curves) continue;
        // Placed at x = 0 in the line's own text height, so the right edge is directly the glyph's
        // width for the sum.
        PlaceGlyphs(curves.Get(), 0.0, 0.0, m_textHeight);
        sum += GlyphAdvance(curves.Get(), 0.0);
    }
    return sum;
}

void CLinearBarcode::DrawTextLine(const std::string& text, ISet* out) const {
    if (text.empty()) return;
    barcode::GlyphSource glyphs;
    const double span = (m_dataEnd - m_dataStart) * m_moduleWidth;
    // Without centring, the characters share the span evenly: 100 modules of 0.33 mm and 10
    // characters give a pitch of 3.3.
    double pitch = span / static_cast<double>(text.size());
    double offset = 0.0;
    if (m_center) {
        // A text 23 wide in a span of 33 starts 5 further in. One wider than the span gives a
        // negative offset and starts left of it.
        offset = (span - MeasureText(text)) * 0.5;
        pitch = 0.0;
    }
    double x = m_dataStart * m_moduleWidth + offset;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // When centring, the pitch is the advance of the last glyph drawn, so the first character
        // has none to add.
        if (i > 0) x += pitch;
        const auto curves = glyphs.Outline(text[i]);
        if (!curves) continue;
        // Glyph cells start at y = 0, so moving them down by their full height puts them under the
        // bars.
        PlaceGlyphs(curves.Get(), x, -m_textHeight, m_textHeight);
        barcode::AppendAll(curves.Get(), out);
        if (m_center) pitch = GlyphAdvance(curves.Get(), x);
    }
}

}  // namespace marrowby
