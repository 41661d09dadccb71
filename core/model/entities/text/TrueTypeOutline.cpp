/*
 * Reads one glyph through a font cache and turns its contours into chains of cubic Bezier points
 * in cell units. Points are rounded and joined in whole device units by ContourBuilder, and
 * ChainsFromNativeContours then shifts them by the descent and scales them, so the integer steps
 * come before the division by the cell height. LoadTrueTypeGlyph wraps ReadTrueTypeGlyph and
 * reduces its three outcomes to a glyph or none.
 */
#include "core/model/entities/text/TrueTypeOutline.h"

#include <exception>

#include "platform/fonts/FontCache.h"

namespace ux::text {

namespace {

struct WholePoint {
    std::int64_t x = 0;
    std::int64_t y = 0;
    friend bool operator==(const WholePoint&, const WholePoint&) = default;
};

// A 16.16 value in whole units: the integer part, plus one when the fraction is a half or more.
std::int64_t RoundFixed(fonts::Fixed value) {
    const std::int64_t raw = value;
    // The shift rounds down, also for negative values, and the low 16 bits are then the distance
    // above that whole number. For example -1.5 is raw -98304: the shift gives -2, the low bits
    // are 0x8000, and the result is -1.
    return (raw >> 16) + ((raw & 0xFFFF) >= 0x8000 ? 1 : 0);
}

WholePoint Round(const fonts::FixedPoint& p) { return {RoundFixed(p.x), RoundFixed(p.y)}; }

// The midpoint of two 16.16 points, truncated toward zero.
fonts::FixedPoint Midpoint(const fonts::FixedPoint& a, const fonts::FixedPoint& b) {
    // The sum is formed in 64 bits so that two large coordinates cannot overflow before they are
    // halved.
    return {static_cast<fonts::Fixed>((std::int64_t{a.x} + b.x) / 2),
            static_cast<fonts::Fixed>((std::int64_t{a.y} + b.y) / 2)};
}

// Collects a contour's points in whole device units, following the previous point as the
// records go.
class ContourBuilder {
public:
    explicit ContourBuilder(const fonts::FixedPoint& start) : start_(Round(start)), previous_(start) {
        points_.push_back(start_);
    }

    void AddLines(const std::vector<fonts::FixedPoint>& ends) {
        for (const fonts::FixedPoint& end : ends) {
            AddStraight(Round(previous_), Round(end));
            // The unrounded point is kept, because a following spline takes its start from here
            // and every use rounds it afresh.
            previous_ = end;
        }
    }

    void AddQuadraticSpline(const std::vector<fonts::FixedPoint>& controls) {
        // A spline needs a control and an end point; a shorter one adds nothing and leaves the
        // current point where it was.
        if (controls.size() < 2) return;
        fonts::FixedPoint pieceStart = previous_;
        // Three points B1, B2, B3 give two pieces: the first runs over B1 to the midpoint of B1
        // and B2, the second over B2 to B3 itself.
        for (std::size_t k = 0; k + 1 < controls.size(); ++k) {
            const bool last = k + 2 == controls.size();
            const fonts::FixedPoint pieceEnd = last ? controls[k + 1] : Midpoint(controls[k], controls[k + 1]);
            AddQuadraticPiece(Round(pieceStart), Round(controls[k]), Round(pieceEnd));
            pieceStart = pieceEnd;
        }
        previous_ = controls.back();
    }

    std::vector<WholePoint> Close() {
        // The comparison is made on rounded points, so a gap that vanishes in rounding adds no
        // closing segment. A contour without curves stays a single point, which the caller drops.
        if (points_.back() != start_) AddStraight(points_.back(), start_);
        return std::move(points_);
    }

private:
    // A straight segment written as a cubic whose first control is its end and whose second is
    // its start.
    void AddStraight(WholePoint from, WholePoint to) {
        points_.push_back(to);
        points_.push_back(from);
        points_.push_back(to);
    }

    void AddQuadraticPiece(WholePoint s, WholePoint b, WholePoint e) {
        // Integer division truncates toward zero. With x values s = 0, b = 10 and e = 20 the
        // controls land at 20 / 3 = 6 and 10 + 10 / 3 = 13.
        points_.push_back({s.x + 2 * (b.x - s.x) / 3, s.y + 2 * (b.y - s.y) / 3});
        points_.push_back({b.x + (e.x - b.x) / 3, b.y + (e.y - b.y) / 3});
        points_.push_back(e);
    }

    WholePoint start_;
    fonts::FixedPoint previous_;
    std::vector<WholePoint> points_;
};

std::vector<WholePoint> WholePointsOf(const fonts::NativeContour& contour) {
    ContourBuilder builder(contour.start);
    for (const fonts::NativeCurve& curve : contour.curves) {
        if (curve.type == fonts::CurveType::Line) builder.AddLines(curve.points);
        if (curve.type == fonts::CurveType::QuadraticSpline) builder.AddQuadraticSpline(curve.points);
    }
    return builder.Close();
}

constexpr double kUnitsPerCell = 1.0 / kGlyphCellHeight;

}  // namespace

std::vector<BezierChain> ChainsFromNativeContours(const std::vector<fonts::NativeContour>& contours,
                                                  std::int32_t descent) {
    std::vector<BezierChain> chains;
    for (const fonts::NativeContour& contour : contours) {
        const std::vector<WholePoint> points = WholePointsOf(contour);
        if (points.size() < 2) continue;
        BezierChain chain;
        // The descent is added before scaling, which puts the descent line at 0: with a descent of
        // 200 the point (500, -200) becomes (0.5, 0).
        chain.reserve(points.size());
        for (const WholePoint& p : points)
            chain.push_back(
                {kUnitsPerCell * static_cast<double>(p.x), kUnitsPerCell * static_cast<double>(p.y + descent)});
        chains.push_back(std::move(chain));
    }
    return chains;
}

namespace {

fonts::FontDescription CellFontOf(const std::string& faceNameUtf8) {
    fonts::FontDescription description;
    description.faceName = faceNameUtf8;
    description.height = kGlyphCellHeight;
    description.weight = fonts::kWeightNormal;
    description.charset = fonts::kDefaultCharset;
    description.pitchAndFamily = fonts::kDefaultPitch | fonts::kFamilySwiss;
    return description;
}

// The file is looked up only for a failure, which is the one that names it.
TrueTypeGlyphRead Failure(fonts::FontCache& cache, const fonts::FontDescription& description, TrueTypeGlyphRead read) {
    read.status = fonts::GlyphStatus::Failed;
    if (const auto face = cache.Resolve(description)) read.file = face->font.file;
    return read;
}

TrueTypeGlyphRead ReadGlyph(fonts::FontCache& cache, const fonts::FontDescription& description, std::int32_t code,
                            TrueTypeGlyphRead read) {
    const auto metrics = cache.Metrics(description);
    if (!metrics) return Failure(cache, description, std::move(read));
    const auto outline = cache.OutlineOfAnsiCode(description, static_cast<std::uint32_t>(code));
    if (outline->status == fonts::GlyphStatus::Failed) return Failure(cache, description, std::move(read));
    // The status is handed on even when there is no glyph, so that the caller can tell a missing
    // character from an unreadable font.
    read.status = outline->status;
    if (read.status != fonts::GlyphStatus::Found) return read;
    read.glyph.contours = ChainsFromNativeContours(outline->contours, metrics->descent);
    read.glyph.inkLeft = outline->metrics.originX;
    // The box gives a width, not a right edge: an origin of 50 and a width of 400 put the right
    // edge at 450.
    read.glyph.inkRight = outline->metrics.originX + static_cast<std::int32_t>(outline->metrics.blackBoxX);
    return read;
}

}  // namespace

TrueTypeGlyphRead ReadTrueTypeGlyph(fonts::FontCache& cache, const std::string& faceNameUtf8, std::int32_t code) {
    TrueTypeGlyphRead read;
    read.faceName = faceNameUtf8;
    // A font configuration that cannot be loaded fails the glyph like an unreadable file.
    try {
        return ReadGlyph(cache, CellFontOf(faceNameUtf8), code, std::move(read));
    } catch (const std::exception&) {
        // A fresh result is built because the first one was moved into the call. Its status is
        // Failed by default and its file stays empty.
        TrueTypeGlyphRead failed;
        failed.faceName = faceNameUtf8;
        return failed;
    }
}

std::optional<TrueTypeGlyph> LoadTrueTypeGlyph(const std::string& faceNameUtf8, std::int32_t code) {
    // A font that cannot be read gives a character without outline, as a failed glyph did.
    try {
        // Getting the shared cache lies outside the handler in ReadTrueTypeGlyph, so this function
        // needs its own.
        TrueTypeGlyphRead read = ReadTrueTypeGlyph(fonts::FontCache::Shared(), faceNameUtf8, code);
        if (read.status != fonts::GlyphStatus::Found) return std::nullopt;
        return std::move(read.glyph);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace ux::text
