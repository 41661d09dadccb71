#include "platform/gdi/DeviceContext.h"

#include <QImage>

#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>
#include <new>
#include <numbers>
#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/gdi/BandThreads.h"
#include "platform/gdi/DrawingThread.h"
#include "platform/gdi/UntilProcessEnd.h"

namespace gdi {

namespace {

bool IsDrawableFormat(const QImage& image) {
    if (image.isNull()) return false;
    const QImage::Format format = image.format();
    return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32 ||
           format == QImage::Format_ARGB32_Premultiplied;
}

// To the nearest whole pixel, halves away from zero (as lround, without the call: in this range
// the truncation is exact, and so is the fraction left).
std::int32_t RoundCoordinate(double value) {
    const double limit = kDeviceCoordinateLimit;
    const double clamped = std::clamp(value, -limit, limit);
    if (clamped != clamped) return 0;  // not a number
    const std::int32_t whole = std::int32_t(clamped);
    const double fraction = clamped - whole;
    return whole + (fraction >= 0.5) - (fraction <= -0.5);
}

void RoundPoints(std::span<const PointF> points, std::vector<POINT>& rounded) {
    rounded.clear();
    for (PointF p : points) rounded.push_back(POINT{RoundCoordinate(p.x), RoundCoordinate(p.y)});
}

void ToPointsF(std::span<const POINT> points, std::vector<PointF>& out) {
    out.clear();
    for (POINT p : points) out.push_back(ToPointF(ClampPoint(p)));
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

std::array<PointF, 4> BoxRing(double left, double top, double right, double bottom) {
    return {{{left, top}, {right, top}, {right, bottom}, {left, bottom}}};
}

// A window's background, filled at the start of every redraw, is shared out by bands of rows: on
// one thread it was a good part of the time before the first figure could be drawn.
constexpr std::int64_t kSharedFillPixels = std::int64_t(1) << 18;
constexpr std::int32_t kFillBandRows = 64;

// The storage of line batches handed from one context to the next. A redraw's context lives for
// one paint, and its batches grow to their full size each time: without this, their memory was
// allocated, grown and faulted in afresh every frame. A few are kept, each bounded as a batch is.
class SpareLineBatches {
public:
    static SpareLineBatches* Shared() {
        return UntilProcessEnd<SpareLineBatches>::Get([] { return SpareLineBatches(); }, [](SpareLineBatches&) {});
    }

    SpareLineBatches() { spares_.reserve(kMostSpares); }

    void Take(SolidLineBatch& batch) {
        const std::lock_guard lock(mutex_);
        if (spares_.empty()) return;
        batch = std::move(spares_.back());
        spares_.pop_back();
    }
    void Keep(SolidLineBatch&& batch) {
        if (!batch.HoldsStorage()) return;
        const std::lock_guard lock(mutex_);
        if (spares_.size() < kMostSpares) spares_.push_back(std::move(batch));
    }

private:
    // A context's two batches, and another context's beside them.
    static constexpr std::size_t kMostSpares = 4;
    std::mutex mutex_;
    std::vector<SolidLineBatch> spares_;  // empty batches, their storage kept
};

}  // namespace

DeviceContext::DeviceContext(QImage& image) : image_(image) {
    if (!IsDrawableFormat(image)) {
        throw std::invalid_argument(
            "a device context needs a non-null 32-bit RGB image (RGB32, ARGB32 or "
            "ARGB32_Premultiplied)");
    }
}

DeviceContext::~DeviceContext() {
    FlushLines();
    if (SpareLineBatches* const spares = SpareLineBatches::Shared()) {
        spares->Keep(std::move(lineBatch_));
        spares->Keep(std::move(fullBatch_));
    }
}

void DeviceContext::BeginLineBatch() {
    if (!batching_ && !lineBatch_.HoldsStorage() && !fullBatch_.HoldsStorage()) {
        if (SpareLineBatches* const spares = SpareLineBatches::Shared()) {
            spares->Take(lineBatch_);
            spares->Take(fullBatch_);
        }
    }
    batching_ = true;
}

// Lines more than this many points are drawn, so that a batch holds a bounded amount of memory.
constexpr std::size_t kBatchPoints = std::size_t(1) << 16;

void DeviceContext::FlushLines() const {
    FinishFullBatch();
    if (lineBatch_.Empty()) return;
    Surface surface;
    if (SurfaceOf(surface)) lineBatch_.Draw(surface);
}

// Nothing reaches the image between here and the wait in FinishFullBatch but the drawer: every call
// that draws or reads the image flushes first, and the surface is taken (and the image detached
// from any copy) before the drawer starts.
void DeviceContext::DrawFullBatch() {
    FinishFullBatch();
    Surface surface;
    if (!SurfaceOf(surface)) return;
    std::swap(lineBatch_, fullBatch_);
    fullBatchSurface_ = surface;
    const auto draw = [](void* context) {
        DeviceContext& dc = *static_cast<DeviceContext*>(context);
        dc.fullBatch_.Draw(dc.fullBatchSurface_);
    };
    DrawingThread* const thread = DrawingThread::Shared();
    fullBatchTicket_ = thread != nullptr ? thread->TryStart(draw, this) : 0;
    if (fullBatchTicket_ == 0) fullBatch_.Draw(surface);
}

void DeviceContext::FinishFullBatch() const {
    if (fullBatchTicket_ == 0) return;
    // Without the thread, the process is ending and the thread drew its jobs before it stopped.
    if (DrawingThread* const thread = DrawingThread::Shared()) thread->Finish(fullBatchTicket_);
    fullBatchTicket_ = 0;
}

bool DeviceContext::AcquireSurface(Surface& surface) {
    FlushLines();
    return SurfaceOf(surface);
}

bool DeviceContext::SurfaceOf(Surface& surface) const {
    if (!IsDrawableFormat(image_)) return false;
    // bits() detaches the image from any copy that shares its pixels (a repaint's copy of the
    // back buffer), so drawing never reaches into the copy.
    surface.bits = reinterpret_cast<std::uint32_t*>(image_.bits());
    surface.stride = image_.bytesPerLine() / 4;
    surface.width = image_.width();
    surface.height = image_.height();
    return true;
}

ClipBox DeviceContext::Clip() const {
    const ClipBox image{0, 0, image_.width(), image_.height()};
    if (!state_.clipped) return image;
    const RECT& clip = state_.clip;
    const ClipBox box{std::max(image.left, clip.left), std::max(image.top, clip.top), std::min(image.right, clip.right),
                      std::min(image.bottom, clip.bottom)};
    return box.IsEmpty() ? ClipBox{} : box;
}

bool DeviceContext::InClip(std::int32_t x, std::int32_t y) const {
    const ClipBox clip = Clip();
    return x >= clip.left && y >= clip.top && x < clip.right && y < clip.bottom;
}

// --- Clipping ---

int DeviceContext::IntersectClipRect(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) {
    RECT rect{std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
    if (state_.clipped) {
        const RECT& clip = state_.clip;
        rect = RECT{std::max(rect.left, clip.left), std::max(rect.top, clip.top), std::min(rect.right, clip.right),
                    std::min(rect.bottom, clip.bottom)};
    }
    return SelectClipRgn(&rect);
}

int DeviceContext::SelectClipRgn(const RECT* rect) {
    state_.clipped = rect != nullptr;
    if (rect) state_.clip = *rect;
    return Clip().IsEmpty() ? NULLREGION : SIMPLEREGION;
}

int DeviceContext::GetClipBox(RECT* rect) const {
    if (!rect) return RGN_ERROR;
    const ClipBox clip = Clip();
    *rect = RECT{clip.left, clip.top, clip.right, clip.bottom};
    return clip.IsEmpty() ? NULLREGION : SIMPLEREGION;
}

bool DeviceContext::PenDraws() const { return state_.pen && state_.pen.Style() != PS_NULL; }

// --- Objects and state ---

Font DeviceContext::SelectObject(const Font& font) { return std::exchange(state_.font, font); }

COLORREF DeviceContext::SetTextColor(COLORREF color) { return std::exchange(state_.textColor, color & 0x00FFFFFF); }

COLORREF DeviceContext::SetBkColor(COLORREF color) { return std::exchange(state_.bkColor, color & 0x00FFFFFF); }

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
    case TECHNOLOGY:
        return DT_RASDISPLAY;
    case HORZRES:
        return image_.width();
    case VERTRES:
        return image_.height();
    case LOGPIXELSX:
        return pixelsPerInchX_;
    case LOGPIXELSY:
        return pixelsPerInchY_;
    case HORZSIZE:
        return int(std::lround(image_.width() * 25.4 / pixelsPerInchX_));
    case VERTSIZE:
        return int(std::lround(image_.height() * 25.4 / pixelsPerInchY_));
    case BITSPIXEL:
        return 32;
    case PLANES:
        return 1;
    case NUMCOLORS:
        return -1;
    case SIZEPALETTE:
        return 0;
    case RASTERCAPS:
        return RC_BITBLT | RC_DI_BITMAP | RC_STRETCHBLT | RC_STRETCHDIB;
    default:
        return 0;
    }
}

// --- Rendering ---

bool DeviceContext::BrushFills(std::span<const Ring> fillRings) const {
    return state_.brush && !state_.brush.IsHollow() && !fillRings.empty();
}

bool DeviceContext::OpaqueGaps() const { return state_.bkMode == OPAQUE && state_.pen.Style() != PS_SOLID; }

void DeviceContext::Render(std::span<const Path> outlines, std::span<const Ring> fillRings) {
    const Pen& pen = state_.pen;
    if (!PenDraws() || outlines.empty()) {
        Surface surface;
        if (AcquireSurface(surface)) FillOnce(surface, fillRings, nullptr);
    } else if (pen.IsCosmetic()) {
        thinLines_.Begin(pen.Style());
        for (const Path& path : outlines) {
            RoundPoints(path.points, pointScratch_);
            thinLines_.AddPolyline(pointScratch_, path.closed, Clip());
        }
        ComposeThin(fillRings);
    } else {
        wideLines_.Begin(Clip(), pen.Width(), pen.Style(), OpaqueGaps());
        for (const Path& path : outlines) wideLines_.AddPolyline(path.points, path.closed);
        wideLines_.Finish();
        ComposeWide(fillRings);
    }
}

// Thin outlines and their fills stay within the box of their points.
ClipBox DeviceContext::ThinBounds(std::span<const Ring> fillRings) const {
    const ClipBox clip = Clip();
    ClipBox bounds = thinLines_.Bounds(clip);
    for (const Ring& ring : fillRings) {
        if (ring.empty()) continue;
        auto [left, right] =
            std::minmax_element(ring.begin(), ring.end(), [](PointF a, PointF b) { return a.x < b.x; });
        auto [top, bottom] =
            std::minmax_element(ring.begin(), ring.end(), [](PointF a, PointF b) { return a.y < b.y; });
        // A pixel either way of the rounded corners covers the fill's pixel centres.
        const ClipBox box{std::clamp(RoundCoordinate(left->x) - 1, clip.left, clip.right),
                          std::clamp(RoundCoordinate(top->y) - 1, clip.top, clip.bottom),
                          std::clamp(RoundCoordinate(right->x) + 2, clip.left, clip.right),
                          std::clamp(RoundCoordinate(bottom->y) + 2, clip.top, clip.bottom)};
        if (box.IsEmpty()) continue;
        bounds = bounds.IsEmpty() ? box
                                  : ClipBox{std::min(bounds.left, box.left), std::min(bounds.top, box.top),
                                            std::max(bounds.right, box.right), std::max(bounds.bottom, box.bottom)};
    }
    return bounds;
}

void DeviceContext::ComposeThin(std::span<const Ring> fillRings) {
    Surface surface;
    if (AcquireSurface(surface)) ComposeThin(surface, fillRings);
}

void DeviceContext::ComposeThin(const Surface& surface, std::span<const Ring> fillRings) {
    const int rop = state_.rop2;
    const bool gaps = OpaqueGaps() && thinLines_.IsDashed();
    // Plain lines whose raster operation does not mind a pixel drawn twice need no bookkeeping.
    const bool once = gaps || BrushFills(fillRings) || !IsIdempotentRop2(rop);
    if (once) touched_.Begin(surface, ThinBounds(fillRings));
    TouchedPixels* touched = once ? &touched_ : nullptr;
    thinLines_.DrawDashes(surface, MakePenOperation(rop, ColorToRgb(state_.pen.Color())), touched);
    if (gaps) thinLines_.DrawGaps(surface, MakePenOperation(rop, ColorToRgb(state_.bkColor)), touched);
    FillOnce(surface, fillRings, touched);
}

void DeviceContext::ComposeWide(std::span<const Ring> fillRings) {
    Surface surface;
    if (!AcquireSurface(surface)) return;
    const int rop = state_.rop2;
    // The pen's runs are merged and so never overlap; only gaps and fill can meet them.
    const bool once = !wideLines_.GapSpans().empty() || BrushFills(fillRings);
    if (once) touched_.Begin(surface, Clip());
    TouchedPixels* touched = once ? &touched_ : nullptr;
    DrawSpans(surface, wideLines_.PenSpans(), MakePenOperation(rop, ColorToRgb(state_.pen.Color())), touched);
    DrawSpans(surface, wideLines_.GapSpans(), MakePenOperation(rop, ColorToRgb(state_.bkColor)), touched);
    FillOnce(surface, fillRings, touched);
}

// The fill goes wherever the outline has not been (the touched pixels), so that a filled figure
// drawn twice with an inverting pen also restores the picture.
void DeviceContext::FillOnce(const Surface& surface, std::span<const Ring> fillRings, TouchedPixels* touched) {
    if (!BrushFills(fillRings)) return;
    polygonFill_.Fill(fillRings, state_.polyFillMode, Clip(), spanScratch_);
    DrawSpans(surface, spanScratch_, MakePenOperation(state_.rop2, ColorToRgb(state_.brush.Color())), touched);
}

// --- Lines and figures ---

POINT DeviceContext::MoveTo(std::int32_t x, std::int32_t y) { return std::exchange(state_.position, POINT{x, y}); }

bool DeviceContext::LineTo(std::int32_t x, std::int32_t y) {
    const POINT ends[] = {state_.position, POINT{x, y}};
    DrawPolylinePoints(ends);
    state_.position = POINT{x, y};
    return true;
}

bool DeviceContext::Polyline(std::span<const POINT> points) {
    if (points.size() < 2) return false;
    DrawPolylinePoints(points);
    return true;
}

// Whole-pixel points go to the one-pixel walk as they are, which clamps them itself.
void DeviceContext::DrawPolylinePoints(std::span<const POINT> points) {
    if (!PenDraws()) return;
    if (state_.pen.IsCosmetic()) {
        // The caller's points are seldom in the cache; asked for first, they arrive while the
        // surface is looked up.
        __builtin_prefetch(points.data());
        __builtin_prefetch(points.data() + points.size() - 1);
        if (batching_ && state_.pen.Style() == PS_SOLID && IsIdempotentRop2(state_.rop2)) {
            if (lineBatch_.PointCount() + points.size() > kBatchPoints) DrawFullBatch();
            lineBatch_.Add(points, Clip(), MakePenOperation(state_.rop2, ColorToRgb(state_.pen.Color())));
            return;
        }
        Surface surface;
        if (!AcquireSurface(surface)) return;
        thinLines_.Begin(state_.pen.Style());
        thinLines_.AddPolyline(points, false, Clip());
        ComposeThin(surface, {});
        return;
    }
    ToPointsF(points, pathScratch_);
    const Path path{pathScratch_, false};
    Render({&path, 1}, {});
}

bool DeviceContext::PolyBezier(std::span<const POINT> points) {
    if (points.size() < 4 || (points.size() - 1) % 3 != 0) return false;
    const VisibleBox visible = CurveBox();
    std::vector<PointF>& control = curveScratch_;
    ToPointsF(points, control);
    pathScratch_.assign(1, control[0]);
    for (std::size_t i = 0; i + 3 < control.size(); i += 3) {
        FlattenBezier(control[i], control[i + 1], control[i + 2], control[i + 3], visible, pathScratch_);
    }
    if (state_.pen.IsCosmetic()) SnapToPixels(pathScratch_);
    const Path path{pathScratch_, false};
    Render({&path, 1}, {});
    return true;
}

bool DeviceContext::Polygon(std::span<const POINT> points) {
    const std::int32_t count = std::int32_t(std::min<std::size_t>(points.size(), INT32_MAX));
    return PolyPolygon(points, {&count, 1});
}

bool DeviceContext::PolyPolygon(std::span<const POINT> points, std::span<const std::int32_t> counts) {
    if (counts.empty()) return false;
    std::size_t used = 0;
    for (std::int32_t count : counts) {
        if (count < 2 || points.size() - used < std::size_t(count)) return false;
        used += std::size_t(count);
    }
    ToPointsF(points.first(used), pathScratch_);
    outlineScratch_.clear();
    ringScratch_.clear();
    std::size_t at = 0;
    for (std::int32_t count : counts) {
        const Ring ring(pathScratch_.data() + at, std::size_t(count));
        ringScratch_.push_back(ring);
        outlineScratch_.push_back(Path{ring, true});
        at += std::size_t(count);
    }
    Render(outlineScratch_, ringScratch_);
    return true;
}

bool DeviceContext::Rectangle(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) {
    const Box box = NormalizedBox(left, top, right, bottom);
    const double l = double(box.left), t = double(box.top);
    const double r = double(box.right), b = double(box.bottom);
    if (PenDraws()) {
        const std::array<PointF, 4> outlineRing = BoxRing(l, t, r - 1, b - 1);
        const std::array<PointF, 4> fillRing = BoxRing(l, t, r, b);
        const Path outline{outlineRing, true};
        const Ring ring{fillRing};
        Render({&outline, 1}, {&ring, 1});
    } else {
        const std::array<PointF, 4> fillRing = BoxRing(l, t, r - 1, b - 1);
        const Ring ring{fillRing};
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
void DeviceContext::DrawThinEllipse(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) {
    const Box box = NormalizedBox(left, top, right, bottom);
    const std::int32_t twiceCx = std::int32_t(box.left + box.right - 1);
    const std::int32_t twiceCy = std::int32_t(box.top + box.bottom - 1);
    const PointF centre{twiceCx / 2.0, twiceCy / 2.0};
    const double rx = std::max(0.0, (box.right - box.left - 1) / 2.0);
    const double ry = std::max(0.0, (box.bottom - box.top - 1) / 2.0);
    const VisibleBox visible = CurveBox();
    const ClipBox clip = Clip();
    const bool wholeInView = centre.x - rx - 1 >= visible.left && centre.x + rx + 1 <= visible.right &&
                             centre.y - ry - 1 >= visible.top && centre.y + ry + 1 <= visible.bottom;
    const bool fills = state_.brush && !state_.brush.IsHollow();
    std::vector<PointF>& ring = pathScratch_;
    ring.clear();
    thinLines_.Begin(state_.pen.Style());
    // An ellipse wholly on the image is walked once for all four quarters.
    const bool inClip =
        box.left >= clip.left && box.right <= clip.right && box.top >= clip.top && box.bottom <= clip.bottom;
    // Quarters counter-clockwise from the upper right; the first runs from the right to the top.
    for (int quarter = 0; quarter < 4; ++quarter) {
        const PixelMirror mirror{quarter == 1 || quarter == 2, quarter >= 2, twiceCx, twiceCy};
        VisibleBox seen = visible;
        ClipBox seenClip = clip;
        if (mirror.flipX) {
            seen.left = twiceCx - visible.right, seen.right = twiceCx - visible.left;
            seenClip.left = twiceCx - clip.right + 1, seenClip.right = twiceCx - clip.left + 1;
        }
        if (mirror.flipY) {
            seen.top = twiceCy - visible.bottom, seen.bottom = twiceCy - visible.top;
            seenClip.top = twiceCy - clip.bottom + 1, seenClip.bottom = twiceCy - clip.top + 1;
        }
        // A quarter whose curve lies wholly in view in every mirror image flattens alike in all
        // of them, as only the parts out of view are flattened differently.
        if (quarter == 0 || !wholeInView) {
            curveScratch_.clear();
            FlattenEllipseArc(centre, rx, ry, 0, std::numbers::pi / 2, seen, curveScratch_);
            RoundPoints(curveScratch_, pointScratch_);
        }
        const std::vector<POINT>& arc = pointScratch_;
        if (PenDraws() && (quarter == 0 || !(wholeInView && inClip))) {
            PixelMirror images = mirror;
            images.fourWays = wholeInView && inClip;
            thinLines_.RestartPattern();
            thinLines_.AddPolyline(arc, false, seenClip, &images, true);
        }
        if (!fills) continue;
        // The ring runs round the whole ellipse, so every other quarter is taken backwards.
        const std::size_t n = arc.size();
        for (std::size_t k = ring.empty() ? 0 : 1; k < n; ++k) {
            const POINT p = arc[quarter % 2 == 1 ? n - 1 - k : k];
            ring.push_back(
                PointF{double(mirror.flipX ? twiceCx - p.x : p.x), double(mirror.flipY ? twiceCy - p.y : p.y)});
        }
    }
    if (!fills) {
        ComposeThin({});
        return;
    }
    ring.pop_back();  // back at the start
    const Ring fillRing{ring};
    ComposeThin({&fillRing, 1});
}

void DeviceContext::FlattenEllipseBox(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom,
                                      double start, double sweep, std::vector<PointF>& out) const {
    const Box box = NormalizedBox(left, top, right, bottom);
    const PointF centre{(box.left + box.right - 1) / 2.0, (box.top + box.bottom - 1) / 2.0};
    const double rx = std::max(0.0, (box.right - box.left - 1) / 2.0);
    const double ry = std::max(0.0, (box.bottom - box.top - 1) / 2.0);
    out.clear();
    FlattenEllipseArc(centre, rx, ry, start, sweep, CurveBox(), out);
    // Thin outlines and the fill then share the same whole-pixel boundary, so no fill pixel
    // shows outside the outline.
    if (state_.pen.IsCosmetic()) SnapToPixels(out);
}

bool DeviceContext::Ellipse(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) {
    if (state_.pen.IsCosmetic()) {
        DrawThinEllipse(left, top, right, bottom);
        return true;
    }
    FlattenEllipseBox(left, top, right, bottom, 0, 2 * std::numbers::pi, pathScratch_);
    pathScratch_.pop_back();  // the end repeats the start
    const Path outline{pathScratch_, true};
    const Ring ring{pathScratch_};
    Render({&outline, 1}, {&ring, 1});
    return true;
}

bool DeviceContext::Arc(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom,
                        std::int32_t xStart, std::int32_t yStart, std::int32_t xEnd, std::int32_t yEnd) {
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
    FlattenEllipseBox(left, top, right, bottom, start, sweep, pathScratch_);
    const Path path{pathScratch_, false};
    Render({&path, 1}, {});
    return true;
}

bool DeviceContext::AngleArc(std::int32_t x, std::int32_t y, std::uint32_t radius, float startAngle, float sweepAngle) {
    if (!std::isfinite(startAngle) || !std::isfinite(sweepAngle)) return false;
    const double r = std::min<double>(radius, kDeviceCoordinateLimit);
    const double sweep = std::clamp<double>(sweepAngle, -360, 360);
    const PointF centre = ToPointF(ClampPoint(POINT{x, y}));
    std::vector<PointF>& arc = curveScratch_;
    arc.clear();
    FlattenEllipseArc(centre, r, r, Radians(startAngle), Radians(sweep), CurveBox(), arc);
    pathScratch_.assign(1, ToPointF(ClampPoint(state_.position)));
    pathScratch_.insert(pathScratch_.end(), arc.begin(), arc.end());
    if (state_.pen.IsCosmetic()) SnapToPixels(pathScratch_);
    const Path path{pathScratch_, false};
    Render({&path, 1}, {});
    state_.position = POINT{RoundCoordinate(arc.back().x), RoundCoordinate(arc.back().y)};
    return true;
}

bool DeviceContext::FillRect(const RECT& rect, const Brush& brush) {
    if (!brush) return false;
    Surface surface;
    if (!AcquireSurface(surface)) return false;
    if (brush.IsHollow()) return true;
    const ClipBox clip = Clip();
    const std::int32_t left = std::max(rect.left, clip.left);
    const std::int32_t right = std::min(rect.right, clip.right);
    const std::int32_t top = std::max(rect.top, clip.top);
    const std::int32_t bottom = std::min(rect.bottom, clip.bottom);
    if (left >= right || top >= bottom) return true;
    // The copy pen keeps nothing of the pixels below: stores alone, which need not read the rows.
    const std::uint32_t colour = MakePenOperation(R2_COPYPEN, ColorToRgb(brush.Color())).flip;
    const auto fillRows = [&](std::int32_t from, std::int32_t to) {
        for (std::int32_t y = from; y < to; ++y) std::fill(surface.Row(y) + left, surface.Row(y) + right, colour);
    };
    const std::int64_t pixels = std::int64_t(right - left) * (bottom - top);
    BandThreads* const threads = pixels >= kSharedFillPixels ? BandThreads::Shared() : nullptr;
    if (threads == nullptr) {
        fillRows(top, bottom);
        return true;
    }
    const std::size_t bands = std::size_t((bottom - top + kFillBandRows - 1) / kFillBandRows);
    threads->Run(bands, [&](std::size_t band) {
        const std::int32_t from = top + std::int32_t(band) * kFillBandRows;
        fillRows(from, std::min(bottom, from + kFillBandRows));
    });
    return true;
}

COLORREF DeviceContext::SetPixel(std::int32_t x, std::int32_t y, COLORREF color) {
    Surface surface;
    if (!AcquireSurface(surface) || !InClip(x, y)) {
        return CLR_INVALID;
    }
    surface.Row(y)[x] = 0xFF000000 | ColorToRgb(color);
    return color & 0x00FFFFFF;
}

COLORREF DeviceContext::GetPixel(std::int32_t x, std::int32_t y) const {
    FlushLines();
    if (!IsDrawableFormat(image_) || !InClip(x, y)) {
        return CLR_INVALID;
    }
    const auto* row = reinterpret_cast<const std::uint32_t*>(image_.constScanLine(y));
    return RgbToColor(row[x] & 0x00FFFFFF);
}

}  // namespace gdi
