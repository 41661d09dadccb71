#include "platform/gdi/DeviceContext.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <utility>

#include "platform/gdi/CosmeticLines.h"
#include "platform/gdi/PolygonFill.h"
#include "platform/gdi/RasterOps.h"
#include "platform/gdi/WideLines.h"

namespace gdi {

namespace {

bool IsDrawableFormat(const QImage& image) {
    if (image.isNull()) return false;
    const QImage::Format format = image.format();
    return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32 ||
           format == QImage::Format_ARGB32_Premultiplied;
}

std::int32_t RoundCoordinate(double value) {
    const double limit = kDeviceCoordinateLimit;
    return std::int32_t(std::lround(std::clamp(value, -limit, limit)));
}

void RoundPoints(std::span<const PointF> points, std::vector<POINT>& rounded) {
    rounded.clear();
    for (PointF p : points) rounded.push_back(POINT{RoundCoordinate(p.x), RoundCoordinate(p.y)});
}

std::vector<PointF> ToPointsF(std::span<const POINT> points) {
    std::vector<PointF> result;
    result.reserve(points.size());
    for (POINT p : points) result.push_back(ToPointF(ClampPoint(p)));
    return result;
}

void SnapToPixels(std::vector<PointF>& points) {
    for (PointF& p : points) p = PointF{double(RoundCoordinate(p.x)), double(RoundCoordinate(p.y))};
}

double Radians(double degrees) { return degrees * std::numbers::pi / 180; }

// A box given by two corners in any order, clamped.
struct Box {
    std::int64_t left, top, right, bottom;
};
Box NormalizedBox(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) {
    const std::int64_t l = ClampCoordinate(left), r = ClampCoordinate(right);
    const std::int64_t t = ClampCoordinate(top), b = ClampCoordinate(bottom);
    return Box{std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b)};
}

std::vector<PointF> BoxRing(double left, double top, double right, double bottom) {
    return {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
}

}  // namespace

DeviceContext::DeviceContext(QImage& image) : image_(image) {
    if (!IsDrawableFormat(image)) {
        throw std::invalid_argument(
            "a device context needs a non-null 32-bit RGB image (RGB32, ARGB32 or "
            "ARGB32_Premultiplied)");
    }
}

DeviceContext::~DeviceContext() = default;

bool DeviceContext::AcquireSurface(Surface& surface) {
    if (!IsDrawableFormat(image_)) return false;
    // bits() detaches the image from any copy that shares its pixels (a repaint's copy of the
    // back buffer), so drawing never reaches into the copy.
    surface.bits = reinterpret_cast<std::uint32_t*>(image_.bits());
    surface.stride = image_.bytesPerLine() / 4;
    surface.width = image_.width();
    surface.height = image_.height();
    return true;
}

ClipBox DeviceContext::Clip() const { return ClipBox{0, 0, image_.width(), image_.height()}; }

bool DeviceContext::PenDraws() const {
    return state_.pen && state_.pen.Style() != PS_NULL;
}

// --- Objects and state ---

Pen DeviceContext::SelectObject(const Pen& pen) {
    if (!pen) return Pen{};
    return std::exchange(state_.pen, pen);
}

Brush DeviceContext::SelectObject(const Brush& brush) {
    if (!brush) return Brush{};
    return std::exchange(state_.brush, brush);
}

Font DeviceContext::SelectObject(const Font& font) { return std::exchange(state_.font, font); }

int DeviceContext::SetROP2(int rop2) {
    if (!IsValidRop2(rop2)) return 0;
    return std::exchange(state_.rop2, rop2);
}

COLORREF DeviceContext::SetTextColor(COLORREF color) {
    return std::exchange(state_.textColor, color & 0x00FFFFFF);
}

COLORREF DeviceContext::SetBkColor(COLORREF color) {
    return std::exchange(state_.bkColor, color & 0x00FFFFFF);
}

int DeviceContext::SetBkMode(int mode) {
    if (mode != TRANSPARENT && mode != OPAQUE) return 0;
    return std::exchange(state_.bkMode, mode);
}

unsigned DeviceContext::SetTextAlign(unsigned align) {
    const unsigned horizontal = align & TA_CENTER;
    const unsigned vertical = align & TA_BASELINE;
    const bool known = (align & ~(TA_UPDATECP | TA_CENTER | TA_BASELINE)) == 0;
    if (!known || horizontal == 4 || vertical == 16) return GDI_ERROR;
    return std::exchange(state_.textAlign, align);
}

int DeviceContext::SetPolyFillMode(int mode) {
    if (mode != ALTERNATE && mode != WINDING) return 0;
    return std::exchange(state_.polyFillMode, mode);
}

int DeviceContext::SetArcDirection(int direction) {
    if (direction != AD_COUNTERCLOCKWISE && direction != AD_CLOCKWISE) return 0;
    return std::exchange(state_.arcDirection, direction);
}

int DeviceContext::SetStretchBltMode(int mode) {
    if (mode < BLACKONWHITE || mode > HALFTONE) return 0;
    return std::exchange(state_.stretchMode, mode);
}

int DeviceContext::SaveDC() {
    saved_.push_back(state_);
    return int(saved_.size());
}

bool DeviceContext::RestoreDC(int level) {
    const int count = int(saved_.size());
    const int target = level < 0 ? count + level + 1 : level;
    if (level == 0 || target < 1 || target > count) return false;
    state_ = saved_[std::size_t(target - 1)];
    saved_.resize(std::size_t(target - 1));
    return true;
}

bool DeviceContext::SetPixelsPerInch(int x, int y) {
    if (x < 1 || y < 1) return false;
    pixelsPerInchX_ = x;
    pixelsPerInchY_ = y;
    return true;
}

int DeviceContext::GetDeviceCaps(int index) const {
    switch (index) {
        case TECHNOLOGY: return DT_RASDISPLAY;
        case HORZRES: return image_.width();
        case VERTRES: return image_.height();
        case LOGPIXELSX: return pixelsPerInchX_;
        case LOGPIXELSY: return pixelsPerInchY_;
        case HORZSIZE: return int(std::lround(image_.width() * 25.4 / pixelsPerInchX_));
        case VERTSIZE: return int(std::lround(image_.height() * 25.4 / pixelsPerInchY_));
        case BITSPIXEL: return 32;
        case PLANES: return 1;
        case NUMCOLORS: return -1;
        case SIZEPALETTE: return 0;
        case RASTERCAPS: return RC_BITBLT | RC_DI_BITMAP | RC_STRETCHBLT | RC_STRETCHDIB;
        default: return 0;
    }
}

// --- Rendering ---

bool DeviceContext::BrushFills(std::span<const std::vector<PointF>> fillRings) const {
    return state_.brush && !state_.brush.IsHollow() && !fillRings.empty();
}

bool DeviceContext::OpaqueGaps() const {
    return state_.bkMode == OPAQUE && state_.pen.Style() != PS_SOLID;
}

void DeviceContext::Render(std::span<const Path> outlines,
                           std::span<const std::vector<PointF>> fillRings) {
    const Pen& pen = state_.pen;
    penPixels_.clear();
    gapPixels_.clear();
    if (!PenDraws() || outlines.empty()) {
        Compose({}, {}, fillRings);
    } else if (pen.IsCosmetic()) {
        CosmeticLines lines(Clip(), pen.Style(), OpaqueGaps(), penPixels_, gapPixels_);
        for (const Path& path : outlines) {
            RoundPoints(path.points, pointScratch_);
            lines.AddPolyline(pointScratch_, path.closed);
        }
        ComposeThin(fillRings);
    } else {
        WideLines lines(Clip(), pen.Width(), pen.Style(), OpaqueGaps());
        for (const Path& path : outlines) lines.AddPolyline(path.points, path.closed);
        Compose(lines.TakePenSpans(), lines.TakeGapSpans(), fillRings);
    }
}

void DeviceContext::ComposeThin(std::span<const std::vector<PointF>> fillRings) {
    Surface surface;
    if (!AcquireSurface(surface)) return;
    const int rop = state_.rop2;
    // Plain lines whose raster operation does not mind a pixel drawn twice need no bookkeeping.
    const bool once = !gapPixels_.empty() || BrushFills(fillRings) || !IsIdempotentRop2(rop);
    if (once) touched_.Begin(surface.width, surface.height);
    TouchedPixels* touched = once ? &touched_ : nullptr;
    DrawPixels(surface, penPixels_, ColorToRgb(state_.pen.Color()), rop, touched);
    DrawPixels(surface, gapPixels_, ColorToRgb(state_.bkColor), rop, touched);
    FillOnce(surface, fillRings, penPixels_.empty() && gapPixels_.empty() ? nullptr : touched);
}

void DeviceContext::Compose(std::span<const Span> penSpans, std::span<const Span> gapSpans,
                            std::span<const std::vector<PointF>> fillRings) {
    Surface surface;
    if (!AcquireSurface(surface)) return;
    // A fill alone covers each pixel once by itself.
    TouchedPixels* touched = penSpans.empty() && gapSpans.empty() ? nullptr : &touched_;
    if (touched) touched->Begin(surface.width, surface.height);
    const int rop = state_.rop2;
    DrawSpans(surface, penSpans, ColorToRgb(state_.pen.Color()), rop, touched);
    DrawSpans(surface, gapSpans, ColorToRgb(state_.bkColor), rop, touched);
    FillOnce(surface, fillRings, touched);
}

// The fill goes wherever the outline has not been (the touched pixels), so that a filled figure
// drawn twice with an inverting pen also restores the picture.
void DeviceContext::FillOnce(const Surface& surface, std::span<const std::vector<PointF>> fillRings,
                             TouchedPixels* touched) {
    if (!BrushFills(fillRings)) return;
    const std::vector<Span> interior = FillPolygons(fillRings, state_.polyFillMode, Clip());
    DrawSpans(surface, interior, ColorToRgb(state_.brush.Color()), state_.rop2, touched);
}

// --- Lines and figures ---

POINT DeviceContext::MoveTo(std::int32_t x, std::int32_t y) {
    return std::exchange(state_.position, POINT{x, y});
}

bool DeviceContext::LineTo(std::int32_t x, std::int32_t y) {
    const POINT ends[] = {state_.position, POINT{x, y}};
    const Path path{ToPointsF(ends), false};
    Render({&path, 1}, {});
    state_.position = POINT{x, y};
    return true;
}

bool DeviceContext::Polyline(std::span<const POINT> points) {
    if (points.size() < 2) return false;
    const Path path{ToPointsF(points), false};
    Render({&path, 1}, {});
    return true;
}

bool DeviceContext::PolyBezier(std::span<const POINT> points) {
    if (points.size() < 4 || (points.size() - 1) % 3 != 0) return false;
    const VisibleBox visible = CurveBox();
    const std::vector<PointF> control = ToPointsF(points);
    Path path{{control[0]}, false};
    for (std::size_t i = 0; i + 3 < control.size(); i += 3) {
        FlattenBezier(control[i], control[i + 1], control[i + 2], control[i + 3], visible,
                      path.points);
    }
    if (state_.pen.IsCosmetic()) SnapToPixels(path.points);
    Render({&path, 1}, {});
    return true;
}

bool DeviceContext::Polygon(std::span<const POINT> points) {
    const std::int32_t count = std::int32_t(std::min<std::size_t>(points.size(), INT32_MAX));
    return PolyPolygon(points, {&count, 1});
}

bool DeviceContext::PolyPolygon(std::span<const POINT> points,
                                std::span<const std::int32_t> counts) {
    if (counts.empty()) return false;
    std::size_t used = 0;
    for (std::int32_t count : counts) {
        if (count < 2 || points.size() - used < std::size_t(count)) return false;
        used += std::size_t(count);
    }
    std::vector<Path> outlines;
    std::vector<std::vector<PointF>> rings;
    std::size_t at = 0;
    for (std::int32_t count : counts) {
        rings.push_back(ToPointsF(points.subspan(at, std::size_t(count))));
        outlines.push_back(Path{rings.back(), true});
        at += std::size_t(count);
    }
    Render(outlines, rings);
    return true;
}

bool DeviceContext::Rectangle(std::int32_t left, std::int32_t top, std::int32_t right,
                              std::int32_t bottom) {
    const Box box = NormalizedBox(left, top, right, bottom);
    const double l = double(box.left), t = double(box.top);
    const double r = double(box.right), b = double(box.bottom);
    if (PenDraws()) {
        const Path outline{BoxRing(l, t, r - 1, b - 1), true};
        const std::vector<PointF> ring = BoxRing(l, t, r, b);
        Render({&outline, 1}, {&ring, 1});
    } else {
        const std::vector<PointF> ring = BoxRing(l, t, r - 1, b - 1);
        Render({}, {&ring, 1});
    }
    return true;
}

VisibleBox DeviceContext::CurveBox() const {
    const double reach = state_.pen.Width() / 2.0 + 2;
    const ClipBox clip = Clip();
    return VisibleBox{clip.left - reach, clip.top - reach, clip.right + reach, clip.bottom + reach};
}

// A thin ellipse is drawn symmetric pixel for pixel: one quarter is flattened, snapped to pixels
// and rasterized, and its pixels are mirrored into the other three. Each quarter is worked out
// against the clip box mirrored into the first, so it is flattened finely and walked only where
// its own mirror image can be seen.
void DeviceContext::DrawThinEllipse(std::int32_t left, std::int32_t top, std::int32_t right,
                                    std::int32_t bottom) {
    const Box box = NormalizedBox(left, top, right, bottom);
    const std::int32_t twiceCx = std::int32_t(box.left + box.right - 1);
    const std::int32_t twiceCy = std::int32_t(box.top + box.bottom - 1);
    const PointF centre{twiceCx / 2.0, twiceCy / 2.0};
    const double rx = std::max(0.0, (box.right - box.left - 1) / 2.0);
    const double ry = std::max(0.0, (box.bottom - box.top - 1) / 2.0);
    const VisibleBox visible = CurveBox();
    const ClipBox clip = Clip();
    std::vector<PointF> ring;
    penPixels_.clear();
    gapPixels_.clear();
    // Quarters counter-clockwise from the upper right; the first runs from the right to the top.
    for (int quarter = 0; quarter < 4; ++quarter) {
        const bool mirrorX = quarter == 1 || quarter == 2;
        const bool mirrorY = quarter >= 2;
        auto mirror = [&](std::int32_t x, std::int32_t y) {
            return POINT{mirrorX ? twiceCx - x : x, mirrorY ? twiceCy - y : y};
        };
        VisibleBox seen = visible;
        ClipBox seenClip = clip;
        if (mirrorX) {
            seen.left = twiceCx - visible.right, seen.right = twiceCx - visible.left;
            seenClip.left = twiceCx - clip.right + 1, seenClip.right = twiceCx - clip.left + 1;
        }
        if (mirrorY) {
            seen.top = twiceCy - visible.bottom, seen.bottom = twiceCy - visible.top;
            seenClip.top = twiceCy - clip.bottom + 1, seenClip.bottom = twiceCy - clip.top + 1;
        }
        std::vector<POINT>& arc = pointScratch_;
        RoundPoints(FlattenEllipseArc(centre, rx, ry, 0, std::numbers::pi / 2, seen), arc);
        if (PenDraws()) {
            const std::size_t penStart = penPixels_.size();
            const std::size_t gapStart = gapPixels_.size();
            CosmeticLines lines(seenClip, state_.pen.Style(), OpaqueGaps(), penPixels_, gapPixels_);
            lines.AddPolyline(arc, false);
            lines.AddPixel(arc.back());
            auto mirrorKeys = [&](std::vector<PixelKey>& keys, std::size_t from) {
                for (std::size_t i = from; i < keys.size(); ++i) {
                    const POINT p = mirror(PixelKeyX(keys[i]), PixelKeyY(keys[i]));
                    keys[i] = MakePixelKey(p.x, p.y);
                }
            };
            mirrorKeys(penPixels_, penStart);
            mirrorKeys(gapPixels_, gapStart);
        }
        std::vector<PointF> corners;
        for (POINT p : arc) corners.push_back(ToPointF(mirror(p.x, p.y)));
        if (quarter % 2 == 1) std::reverse(corners.begin(), corners.end());
        ring.insert(ring.end(), corners.begin() + (ring.empty() ? 0 : 1), corners.end());
    }
    ring.pop_back();  // back at the start
    ComposeThin({&ring, 1});
}

std::vector<PointF> DeviceContext::FlattenEllipseBox(std::int32_t left, std::int32_t top,
                                                     std::int32_t right, std::int32_t bottom,
                                                     double start, double sweep) const {
    const Box box = NormalizedBox(left, top, right, bottom);
    const PointF centre{(box.left + box.right - 1) / 2.0, (box.top + box.bottom - 1) / 2.0};
    const double rx = std::max(0.0, (box.right - box.left - 1) / 2.0);
    const double ry = std::max(0.0, (box.bottom - box.top - 1) / 2.0);
    std::vector<PointF> points = FlattenEllipseArc(centre, rx, ry, start, sweep, CurveBox());
    // Thin outlines and the fill then share the same whole-pixel boundary, so no fill pixel
    // shows outside the outline.
    if (state_.pen.IsCosmetic()) SnapToPixels(points);
    return points;
}

bool DeviceContext::Ellipse(std::int32_t left, std::int32_t top, std::int32_t right,
                            std::int32_t bottom) {
    if (state_.pen.IsCosmetic()) {
        DrawThinEllipse(left, top, right, bottom);
        return true;
    }
    std::vector<PointF> ring =
        FlattenEllipseBox(left, top, right, bottom, 0, 2 * std::numbers::pi);
    ring.pop_back();  // the end repeats the start
    const Path outline{ring, true};
    Render({&outline, 1}, {&ring, 1});
    return true;
}

bool DeviceContext::Arc(std::int32_t left, std::int32_t top, std::int32_t right,
                        std::int32_t bottom, std::int32_t xStart, std::int32_t yStart,
                        std::int32_t xEnd, std::int32_t yEnd) {
    const Box box = NormalizedBox(left, top, right, bottom);
    const double cx = (box.left + box.right - 1) / 2.0;
    const double cy = (box.top + box.bottom - 1) / 2.0;
    const double rx = std::max(0.5, (box.right - box.left - 1) / 2.0);
    const double ry = std::max(0.5, (box.bottom - box.top - 1) / 2.0);
    // The parameter angle of the ellipse point on the ray from the centre through (x, y).
    auto parameterOf = [&](std::int32_t x, std::int32_t y) {
        return std::atan2(rx * (cy - ClampCoordinate(y)), ry * (ClampCoordinate(x) - cx));
    };
    const double start = parameterOf(xStart, yStart);
    double sweep = parameterOf(xEnd, yEnd) - start;
    const double turn = 2 * std::numbers::pi;
    if (state_.arcDirection == AD_COUNTERCLOCKWISE) {
        sweep = std::fmod(sweep + 2 * turn, turn);
        if (sweep <= 1e-12) sweep = turn;
    } else {
        sweep = -std::fmod(-sweep + 2 * turn, turn);
        if (sweep >= -1e-12) sweep = -turn;
    }
    const Path path{FlattenEllipseBox(left, top, right, bottom, start, sweep), false};
    Render({&path, 1}, {});
    return true;
}

bool DeviceContext::AngleArc(std::int32_t x, std::int32_t y, std::uint32_t radius,
                             float startAngle, float sweepAngle) {
    if (!std::isfinite(startAngle) || !std::isfinite(sweepAngle)) return false;
    const double r = std::min<double>(radius, kDeviceCoordinateLimit);
    const double sweep = std::clamp<double>(sweepAngle, -360, 360);
    const PointF centre = ToPointF(ClampPoint(POINT{x, y}));
    const std::vector<PointF> arc =
        FlattenEllipseArc(centre, r, r, Radians(startAngle), Radians(sweep), CurveBox());
    Path path{{ToPointF(ClampPoint(state_.position))}, false};
    path.points.insert(path.points.end(), arc.begin(), arc.end());
    if (state_.pen.IsCosmetic()) SnapToPixels(path.points);
    Render({&path, 1}, {});
    state_.position = POINT{RoundCoordinate(arc.back().x), RoundCoordinate(arc.back().y)};
    return true;
}

bool DeviceContext::FillRect(const RECT& rect, const Brush& brush) {
    if (!brush) return false;
    Surface surface;
    if (!AcquireSurface(surface)) return false;
    if (brush.IsHollow()) return true;
    const std::int32_t left = std::max(rect.left, 0);
    const std::int32_t right = std::min(rect.right, surface.width);
    std::vector<Span> spans;
    for (std::int32_t y = std::max(rect.top, 0); y < std::min(rect.bottom, surface.height); ++y) {
        if (left < right) spans.push_back(Span{y, left, right});
    }
    DrawSpans(surface, spans, ColorToRgb(brush.Color()), R2_COPYPEN);
    return true;
}

COLORREF DeviceContext::SetPixel(std::int32_t x, std::int32_t y, COLORREF color) {
    Surface surface;
    if (!AcquireSurface(surface) || x < 0 || y < 0 || x >= surface.width || y >= surface.height) {
        return CLR_INVALID;
    }
    surface.Row(y)[x] = 0xFF000000 | ColorToRgb(color);
    return color & 0x00FFFFFF;
}

COLORREF DeviceContext::GetPixel(std::int32_t x, std::int32_t y) const {
    if (!IsDrawableFormat(image_) || x < 0 || y < 0 || x >= image_.width() ||
        y >= image_.height()) {
        return CLR_INVALID;
    }
    const auto* row = reinterpret_cast<const std::uint32_t*>(image_.constScanLine(y));
    return RgbToColor(row[x] & 0x00FFFFFF);
}

}  // namespace gdi
