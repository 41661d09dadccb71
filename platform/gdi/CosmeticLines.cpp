#include "platform/gdi/CosmeticLines.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <new>

#include "platform/gdi/BandThreads.h"

#if defined(__x86_64__)
#include <cpuid.h>
#endif

namespace gdi {

namespace {

std::vector<std::uint8_t> MakePattern(std::initializer_list<int> lengths) {
    std::vector<std::uint8_t> pattern;
    std::uint8_t on = 1;
    for (int length : lengths) {
        pattern.insert(pattern.end(), std::size_t(length), on);
        on = !on;
    }
    return pattern;
}

// On and off lengths in pixels of the one-pixel dashed styles.
std::span<const std::uint8_t> CosmeticPattern(int penStyle) {
    static const std::vector<std::uint8_t> dash = MakePattern({18, 6});
    static const std::vector<std::uint8_t> dot = MakePattern({3, 3});
    static const std::vector<std::uint8_t> dashDot = MakePattern({9, 6, 3, 6});
    static const std::vector<std::uint8_t> dashDotDot = MakePattern({9, 3, 3, 3, 3, 3});
    switch (penStyle) {
    case PS_DASH:
        return dash;
    case PS_DOT:
        return dot;
    case PS_DASHDOT:
        return dashDot;
    case PS_DASHDOTDOT:
        return dashDotDot;
    default:
        return {};
    }
}

// The number of pixels a segment steps along its major axis, which the dash pattern advances by;
// the points are clamped.
std::int64_t SegmentLength(POINT from, POINT to) {
    return std::max(std::llabs(std::int64_t(to.x) - from.x), std::llabs(std::int64_t(to.y) - from.y));
}

// A segment in drawing order: pixel k (0 .. length - 1; the last point is left out) lies k steps
// from the first point along the major axis and offset(k) = k * rise / length, rounded, along the
// minor axis. A value exactly halfway rounds towards the nearer end point, which makes the line
// symmetric about its middle: it covers the same pixels whichever way it runs, and mirrored and
// turned figures come out mirrored and turned pixel for pixel. In the very middle it rounds
// towards the larger coordinate: ties round towards the first point up to lastTowardsStart and
// away from it after.
//
// Both roundings fold into one division: scaled by w = length + 1, the numerator
// w (2 k rise + length) + (k - lastTowardsStart - 1) lies just below a multiple of
// denominator = 2 w length exactly where a tie rounds towards the first point, and in the same
// quotient as the unscaled value everywhere else, as |k - lastTowardsStart - 1| < w. So
// offset(k) = floor((k growth + base) / denominator), a numerator that grows by the same amount
// every step.
struct Segment {
    POINT from;  // clamped, as is the last point, so that all differences fit
    bool xMajor = true;
    std::int32_t length = 0;  // steps along the major axis
    std::int32_t rise = 0;    // along the minor axis
    std::int32_t signX = 1;   // of the travel along each axis
    std::int32_t signY = 1;
    std::int64_t growth = 0;
    std::int64_t base = 0;
    std::int64_t denominator = 0;

    // Which way a line runs is as good as random, so the choices are made with masks rather than
    // branches the processor would miss.
    Segment(POINT a, POINT b) : from(a) {
        const std::int32_t dx = b.x - a.x;
        const std::int32_t dy = b.y - a.y;
        const std::int32_t width = dx < 0 ? -dx : dx;
        const std::int32_t height = dy < 0 ? -dy : dy;
        // All ones when x is the major axis (width >= height); as a sign, so that the compiler
        // does not turn the choices back into a branch.
        const std::int32_t xMask = (height - width - 1) >> 31;
        xMajor = xMask != 0;
        length = height - ((height - width) & xMask);
        rise = width + ((height - width) & xMask);
        const std::int32_t dMinor = (dy & xMask) | (dx & ~xMask);
        signX = (dx >> 31) | 1;
        signY = (dy >> 31) | 1;
        const std::int32_t lastTowardsStart = (length - (dMinor > 0)) / 2;
        const std::int64_t scale = std::int64_t(length) + 1;
        denominator = 2 * scale * length;
        growth = 2 * scale * rise + 1;
        base = scale * length - lastTowardsStart - 1;
    }

    std::int32_t FromMajor() const { return xMajor ? from.x : from.y; }
    std::int32_t FromMinor() const { return xMajor ? from.y : from.x; }
    std::int32_t MajorSign() const { return xMajor ? signX : signY; }
    std::int32_t MinorSign() const { return xMajor ? signY : signX; }
    // The first step whose offset reaches the given one (which is at least 0); exact, in 128 bits
    // where the numerator passes 64.
    std::int64_t FirstStepWithOffset(std::int64_t offset) const {
        std::int64_t product = 0;
        if (!__builtin_mul_overflow(offset, denominator, &product)) {
            const std::int64_t needed = product - base;
            return needed <= 0 ? 0 : needed / growth + (needed % growth != 0);
        }
        const __int128 needed = static_cast<__int128>(offset) * denominator - base;
        return std::int64_t((needed + growth - 1) / growth);
    }
};

// The steps k whose pixels lie in the clip box. Empty when first > last.
struct StepRange {
    std::int64_t first = 0;
    std::int64_t last = -1;
};

bool Inside(POINT p, const ClipBox& clip) {
    // Not short-circuited: four comparisons cost less than a branch the processor may miss.
    return (p.x >= clip.left) & (p.x < clip.right) & (p.y >= clip.top) & (p.y < clip.bottom);
}

// For segments not wholly inside the clip box: the major range directly, the minor range from
// the offsets, which grow with k.
StepRange ClipSteps(const Segment& s, const ClipBox& clip) {
    // The steps whose distance from the first point along an axis, travelled with the sign,
    // lies in [lo, hi].
    auto along = [](std::int32_t sign, std::int64_t lo, std::int64_t hi) {
        return sign > 0 ? StepRange{lo, hi} : StepRange{-hi, -lo};
    };
    const std::int64_t majorLo = (s.xMajor ? clip.left : clip.top) - std::int64_t(s.FromMajor());
    const std::int64_t majorHi = (s.xMajor ? clip.right : clip.bottom) - 1 - std::int64_t(s.FromMajor());
    const std::int64_t minorLo = (s.xMajor ? clip.top : clip.left) - std::int64_t(s.FromMinor());
    const std::int64_t minorHi = (s.xMajor ? clip.bottom : clip.right) - 1 - std::int64_t(s.FromMinor());
    const StepRange majorSteps = along(s.MajorSign(), majorLo, majorHi);
    const StepRange offsets = along(s.MinorSign(), minorLo, minorHi);
    if (offsets.last < 0 || offsets.first > s.rise) return StepRange{};
    StepRange range{std::max<std::int64_t>(0, majorSteps.first), std::min<std::int64_t>(s.length - 1, majorSteps.last)};
    if (offsets.first > 0) range.first = std::max(range.first, s.FirstStepWithOffset(offsets.first));
    if (offsets.last < s.rise) range.last = std::min(range.last, s.FirstStepWithOffset(offsets.last + 1) - 1);
    return range;
}

// Where the walk of a segment starts: its first step in the clip box, that step's pixel, and the
// remainder of the rounding division there.
struct WalkStart {
    StepRange steps;
    POINT at;
    std::int64_t remainder = 0;
};

// For a segment not wholly inside the clip box; kept out of the walk, where the choices between
// the axes would cost branches.
[[gnu::noinline]] WalkStart ClippedStart(const Segment& s, const ClipBox& clip) {
    WalkStart start{ClipSteps(s, clip), s.from, s.base};
    const std::int64_t k = start.steps.first;
    if (k <= 0 || k > start.steps.last) return start;
    std::int32_t offset = 0;
    std::int64_t product = 0;
    if (!__builtin_mul_overflow(k, s.growth, &product) && product <= INT64_MAX - s.base) {
        offset = std::int32_t((product + s.base) / s.denominator);
        start.remainder = (product + s.base) % s.denominator;
    } else {  // a numerator past 64 bits
        const unsigned __int128 numerator =
            static_cast<unsigned __int128>(k) * std::uint64_t(s.growth) + std::uint64_t(s.base);
        offset = std::int32_t(numerator / std::uint64_t(s.denominator));
        start.remainder = std::int64_t(numerator % std::uint64_t(s.denominator));
    }
    const std::int32_t major = s.FromMajor() + s.MajorSign() * std::int32_t(k);
    const std::int32_t minor = s.FromMinor() + s.MinorSign() * offset;
    start.at = s.xMajor ? POINT{major, minor} : POINT{minor, major};
    return start;
}

// The dash pattern as the walk meets it: which entries to draw, and where it stands at the next
// pixel.
struct PatternCursor {
    std::span<const std::uint8_t> pattern;
    std::uint8_t wanted = 1;
    std::size_t index = 0;

    // Whether the pixel is drawn; moves on to the next one.
    bool Next() {
        const bool draw = pattern[index] == wanted;
        index = index + 1 == pattern.size() ? 0 : index + 1;
        return draw;
    }
};

// How the queued pixels are drawn. The plots are copied into the loops, so that their fields
// stay in registers while pixels (of the same type as the operation's masks) are written.
struct DrawDirect {
    std::uint32_t* bits;
    PenOperation operation;
    void operator()(std::ptrdiff_t index) const { operation.Apply(bits[index]); }
};

// For the operations that do not read the destination.
struct DrawColor {
    std::uint32_t* bits;
    std::uint32_t color;
    void operator()(std::ptrdiff_t index) const { bits[index] = color; }
};

struct DrawOnce {
    std::uint32_t* bits;
    PenOperation operation;
    TouchedPixels::Claims claims;
    void operator()(std::ptrdiff_t index) const {
        if (claims.Claim(index)) operation.Apply(bits[index]);
    }
};

// Pixels left in a full queue when it is drained.
constexpr std::size_t kQueueLead = 64;

// Draws the queued pixels but the last `keep`, which move to the front, so that those are not
// drawn the moment their cache lines were asked for. Returns the number left.
template <class Plot>
[[gnu::noinline]] std::size_t DrainQueue(PixelQueue& queue, std::size_t size, std::size_t keep, const Plot plot) {
    const std::size_t drawn = size - std::min(keep, size);
#pragma GCC unroll 4
    for (std::size_t i = 0; i < drawn; ++i) plot(queue.indices[i]);
    std::copy(queue.indices.begin() + drawn, queue.indices.begin() + size, queue.indices.begin());
    return size - drawn;
}

// What the walks of one polyline share: where they may draw, and the surface's steps for each of
// its images (one, or four with fourWays), as values that stay in registers while the queue is
// written.
template <int Images>
struct WalkFrame {
    std::uint32_t* bits;
    std::ptrdiff_t stride;
    ClipBox clip;
    PixelMirror mirror;
    bool flipX[Images];
    bool flipY[Images];
    std::ptrdiff_t stepX[Images];
    std::ptrdiff_t stepY[Images];

    WalkFrame(const Surface& surface, const ClipBox& clip, const PixelMirror& mirror)
        : bits(surface.bits), stride(surface.stride), clip(clip), mirror(mirror) {
        for (int image = 0; image < Images; ++image) {
            flipX[image] = Images == 4 ? (image & 1) != 0 : mirror.flipX;
            flipY[image] = Images == 4 ? (image & 2) != 0 : mirror.flipY;
            stepX[image] = flipX[image] ? -1 : 1;
            stepY[image] = flipY[image] ? -surface.stride : surface.stride;
        }
    }

    std::ptrdiff_t IndexOf(POINT p, int image) const {
        const std::int32_t x = flipX[image] ? mirror.twiceCentreX - p.x : p.x;
        const std::int32_t y = flipY[image] ? mirror.twiceCentreY - p.y : p.y;
        return std::ptrdiff_t(y) * stride + x;
    }
};

// Queues the segment's pixels in the clip box (those of the pattern's part) as Bresenham walks
// them: a step along the major axis every pixel, and one along the minor axis whenever the
// remainder of the rounding division overflows. Each pixel's cache line is asked for as it is
// found; a full queue is drained. Mirroring only turns the steps round, so a mirrored quarter of
// an ellipse walks as fast as a plain line. Returns the segment's length, by which the pattern
// moves on. Inlined into the loop over the segments, so that the queue's count and the walk's
// constants stay in registers from one segment to the next.
template <bool Dashed, int Images, class Plot>
[[gnu::always_inline]] inline std::int64_t QueueSegment(POINT from, POINT to, const WalkFrame<Images>& frame,
                                                        PatternCursor cursor, std::int64_t phase, PixelQueue& queue,
                                                        std::size_t& size, const Plot& plot) {
    const Segment s(from, to);
    if (s.length == 0) return 0;
    // The pixels lie between the end points, so a segment with both ends inside needs no clipping.
    WalkStart start{StepRange{0, s.length - 1}, from, s.base};
    if (!(Inside(from, frame.clip) && Inside(to, frame.clip))) {
        start = ClippedStart(s, frame.clip);
        if (start.steps.first > start.steps.last) return s.length;
    }
    const StepRange steps = start.steps;
    std::int64_t remainder = start.remainder;
    if constexpr (Dashed) cursor.index = std::size_t((phase + steps.first) % std::int64_t(cursor.pattern.size()));

    std::ptrdiff_t at[Images];
    std::ptrdiff_t diagonalStep[Images];
    std::ptrdiff_t minorStep[Images];
    const std::ptrdiff_t xMask = -std::ptrdiff_t(s.xMajor);
    for (int image = 0; image < Images; ++image) {
        at[image] = frame.IndexOf(start.at, image);
        const std::ptrdiff_t alongX = s.signX * frame.stepX[image];
        const std::ptrdiff_t alongY = s.signY * frame.stepY[image];
        const std::ptrdiff_t majorStep = (alongX & xMask) | (alongY & ~xMask);
        minorStep[image] = (alongY & xMask) | (alongX & ~xMask);
        diagonalStep[image] = majorStep + minorStep[image];
    }
    const std::int64_t growth = s.growth;
    const std::int64_t carried = s.growth - s.denominator;
    std::size_t n = size;
    std::int64_t count = steps.last - steps.first + 1;
    const std::uint32_t* const bits = frame.bits;
    // Queues the pixel (each image of it) and asks for its cache line, then steps on.
    auto walk = [&] {
        for (int image = 0; image < Images; ++image) {
            __builtin_prefetch(bits + at[image], 1);
            queue.indices[n + std::size_t(image)] = at[image];
        }
        // The minor steps follow the slope, not a pattern the processor could guess. One
        // conditional move carries the remainder, which keeps the chain from one pixel to the
        // next short; the step itself is masked in from the remainder's sign.
        const std::int64_t overflow = remainder + carried;
        const std::int64_t kept = remainder + growth;
        remainder = overflow >= 0 ? overflow : kept;
        const std::int64_t stay = overflow >> 63;  // all ones without a minor step
        for (int image = 0; image < Images; ++image) at[image] += diagonalStep[image] - (minorStep[image] & stay);
    };
    while (count > 0) {
        const std::int64_t chunk = std::min(count, std::int64_t(PixelQueue::kCapacity - n) / Images);
        if constexpr (Dashed) {
            for (std::int64_t i = 0; i < chunk; ++i) {
                const bool draw = cursor.Next();
                walk();
                n += Images * std::size_t(draw);
            }
        } else {
            for (const std::size_t end = n + std::size_t(chunk) * Images; n != end; n += Images) walk();
        }
        count -= chunk;
        if (n + Images > PixelQueue::kCapacity) n = DrainQueue(queue, n, kQueueLead, plot);
    }
    size = n;
    return s.length;
}

}  // namespace

void CosmeticLines::Begin(int penStyle) {
    pattern_ = CosmeticPattern(penStyle);
    phase_ = 0;
    points_.clear();
    polylines_.clear();
}

ClipBox CosmeticLines::Bounds(const ClipBox& clip) const {
    // Half-open, in 64 bits so that the empty box can start at the limits.
    std::int64_t left = INT64_MAX, top = INT64_MAX, right = INT64_MIN, bottom = INT64_MIN;
    auto add = [&](std::int64_t x, std::int64_t y) {
        left = std::min(left, x), top = std::min(top, y);
        right = std::max(right, x + 1), bottom = std::max(bottom, y + 1);
    };
    for (const Polyline& polyline : polylines_) {
        const PixelMirror& mirror = polyline.mirror;
        for (std::size_t i = polyline.first; i < polyline.first + polyline.count; ++i) {
            const POINT p = points_[i];
            const std::int64_t flippedX = mirror.twiceCentreX - std::int64_t(p.x);
            const std::int64_t flippedY = mirror.twiceCentreY - std::int64_t(p.y);
            if (mirror.fourWays) {  // the box of all four images
                add(p.x, p.y);
                add(flippedX, flippedY);
            } else {
                add(mirror.flipX ? flippedX : p.x, mirror.flipY ? flippedY : p.y);
            }
        }
    }
    const ClipBox bounds{std::int32_t(std::clamp<std::int64_t>(left, clip.left, clip.right)),
                         std::int32_t(std::clamp<std::int64_t>(top, clip.top, clip.bottom)),
                         std::int32_t(std::clamp<std::int64_t>(right, clip.left, clip.right)),
                         std::int32_t(std::clamp<std::int64_t>(bottom, clip.top, clip.bottom))};
    return bounds.IsEmpty() ? ClipBox{} : bounds;
}

void CosmeticLines::AddPolyline(std::span<const POINT> points, bool closed, const ClipBox& clip,
                                const PixelMirror* mirror, bool withEndPixel) {
    if (points.empty()) return;
    Polyline polyline;
    polyline.first = points_.size();
    polyline.count = points.size();
    polyline.closed = closed && points.size() > 2;
    polyline.withEndPixel = withEndPixel;
    if (mirror) polyline.mirror = *mirror;
    polyline.clip = clip;
    polyline.phase = phase_;
    points_.resize(polyline.first + polyline.count);
    POINT* added = points_.data() + polyline.first;
    for (std::size_t i = 0; i < points.size(); ++i) {
        added[i] = POINT{std::clamp(points[i].x, -kDeviceCoordinateLimit, kDeviceCoordinateLimit),
                         std::clamp(points[i].y, -kDeviceCoordinateLimit, kDeviceCoordinateLimit)};
    }
    polylines_.push_back(polyline);
    if (IsDashed()) {
        for (std::size_t i = 1; i < points.size(); ++i) phase_ += SegmentLength(added[i - 1], added[i]);
        if (polyline.closed) phase_ += SegmentLength(added[points.size() - 1], added[0]);
    }
}

void CosmeticLines::DrawDashes(const Surface& surface, PenOperation operation, TouchedPixels* touched) {
    Draw(true, surface, operation, touched);
}

void CosmeticLines::DrawGaps(const Surface& surface, PenOperation operation, TouchedPixels* touched) {
    if (IsDashed()) Draw(false, surface, operation, touched);
}

void CosmeticLines::Draw(bool dashes, const Surface& surface, PenOperation operation, TouchedPixels* touched) {
    auto drawWith = [&](const auto& plot) {
        IsDashed() ? DrawWith<true>(dashes, surface, plot) : DrawWith<false>(dashes, surface, plot);
    };
    if (touched) {
        drawWith(DrawOnce{surface.bits, operation, touched->StartClaims()});
    } else if (operation.keep == 0) {
        drawWith(DrawColor{surface.bits, operation.flip});
    } else {
        drawWith(DrawDirect{surface.bits, operation});
    }
}

template <bool Dashed, class Plot>
void CosmeticLines::DrawWith(bool dashes, const Surface& surface, const Plot& plot) {
    const PatternCursor cursor{pattern_, std::uint8_t(dashes ? 1 : 0), 0};
    std::size_t size = 0;  // pixels in the queue
    for (const Polyline& polyline : polylines_) {
        if (polyline.mirror.fourWays) {
            DrawPolyline<Dashed>(polyline, dashes, cursor, WalkFrame<4>(surface, polyline.clip, polyline.mirror), size,
                                 plot);
        } else {
            DrawPolyline<Dashed>(polyline, dashes, cursor, WalkFrame<1>(surface, polyline.clip, polyline.mirror), size,
                                 plot);
        }
    }
    DrainQueue(queue_, size, 0, plot);
}

template <bool Dashed, class Cursor, class Frame, class Plot>
void CosmeticLines::DrawPolyline(const Polyline& polyline, bool dashes, const Cursor& cursor, const Frame& frame,
                                 std::size_t& size, const Plot& plot) {
    const POINT* points = points_.data() + polyline.first;
    const std::size_t count = polyline.count;
    std::size_t n = size;
    std::int64_t phase = polyline.phase;
    for (std::size_t i = 1; i < count; ++i) {
        phase += QueueSegment<Dashed>(points[i - 1], points[i], frame, cursor, phase, queue_, n, plot);
    }
    if (polyline.closed) QueueSegment<Dashed>(points[count - 1], points[0], frame, cursor, phase, queue_, n, plot);
    const POINT end = points[count - 1];
    if (dashes && polyline.withEndPixel && Inside(end, frame.clip)) {
        // The end pixel as a segment of one step to the next pixel right; every pattern starts
        // with a dash.
        QueueSegment<Dashed>(end, POINT{end.x + 1, end.y}, frame, cursor, 0, queue_, n, plot);
    }
    size = n;
}

namespace {

// Rows of a band: with a full-HD surface's rows, about the processor's own cache.
constexpr std::int32_t kBandRows = 128;
constexpr std::size_t kLookAhead = 8;
// Polylines drawn in any order go by their top rows, in steps this fine.
constexpr std::int32_t kTopRows = 16;
// A batch of fewer points is drawn on the caller's thread alone: waking the others would cost
// more than they save.
constexpr std::size_t kSharedPoints = 4096;
// How far ahead of its end a batch being filled asks for its memory: some dozens of figures of a
// few points, as far as their stores run ahead of the filling.
constexpr std::size_t kPointsAhead = 512;
constexpr std::size_t kPolylinesAhead = 48;
// The fewest rows of a strip that one thread draws in any order.
constexpr std::int32_t kStripRows = 64;

// Draws the segment's pixels in the clip box straight away, for a surface whose part in the clip
// box is in the cache: the same walk as QueueSegment's, without the queue.
// The plot comes by value, so that its fields stay in registers while pixels (of the same type) are
// written.
// Without MayLeave, both ends lie in the clip box.
template <bool MayLeave = true, class Plot>
[[gnu::always_inline]] inline void WalkSegment(POINT from, POINT to, const ClipBox& clip, std::ptrdiff_t stride,
                                               const Plot plot) {
    const Segment s(from, to);
    if (s.length == 0) return;
    WalkStart start{StepRange{0, s.length - 1}, from, s.base};
    if (MayLeave && !(Inside(from, clip) && Inside(to, clip))) {
        start = ClippedStart(s, clip);
        if (start.steps.first > start.steps.last) return;
    }
    std::int64_t remainder = start.remainder;
    std::ptrdiff_t at = std::ptrdiff_t(start.at.y) * stride + start.at.x;
    const std::ptrdiff_t alongX = s.signX;
    const std::ptrdiff_t alongY = s.signY * stride;
    const std::ptrdiff_t xMask = -std::ptrdiff_t(s.xMajor);
    const std::ptrdiff_t majorStep = (alongX & xMask) | (alongY & ~xMask);
    const std::ptrdiff_t minorStep = (alongY & xMask) | (alongX & ~xMask);
    const std::ptrdiff_t diagonalStep = majorStep + minorStep;
    const std::int64_t growth = s.growth;
    const std::int64_t carried = s.growth - s.denominator;
    for (std::int64_t count = start.steps.last - start.steps.first + 1; count > 0; --count) {
        plot(at);
        std::int64_t overflow = remainder;
        remainder += growth;
        std::ptrdiff_t step = majorStep;
#if defined(__x86_64__)
        // Both choices are conditional moves on the sign of one sum: the minor steps follow the
        // slope, not a pattern the processor could guess, and the compiler would branch.
        asm("add %[carried], %[overflow]\n\t"
            "cmovns %[overflow], %[remainder]\n\t"
            "cmovns %[diagonal], %[step]"
            : [overflow] "+r"(overflow), [remainder] "+r"(remainder), [step] "+r"(step)
            : [carried] "r"(carried), [diagonal] "r"(diagonalStep)
            : "cc");
#else
        overflow += carried;
        if (overflow >= 0) remainder = overflow, step = diagonalStep;
#endif
        at += step;
    }
}

// The least and greatest coordinates of some points.
struct PointBox {
    std::int32_t left, top, right, bottom;
};

// Two points at a time: a batch's figures have a handful of points each, and the four running
// extremes of one at a time wait on each other.
PointBox BoxOf(std::span<const POINT> points) {
    using TwoPoints = std::int32_t __attribute__((vector_size(16)));  // x, y, x, y
    const auto load = [](const POINT& a, const POINT& b) { return TwoPoints{a.x, a.y, b.x, b.y}; };
    TwoPoints low = load(points[0], points[0]), high = low;
    std::size_t i = 0;
    for (; i + 1 < points.size(); i += 2) {
        const TwoPoints two = load(points[i], points[i + 1]);
        low = two < low ? two : low;
        high = two > high ? two : high;
    }
    if (i < points.size()) {
        const TwoPoints last = load(points[i], points[i]);
        low = last < low ? last : low;
        high = last > high ? last : high;
    }
    return {std::min(low[0], low[2]), std::min(low[1], low[3]), std::max(high[0], high[2]), std::max(high[1], high[3])};
}

// Deals the polylines that forEachInOrder(deal) names, in that order, into groups of `rows` rows:
// each to every group its rows meet. `members` holds the groups' polylines one group after
// another, and `starts[group]` ends up at the end of the group's (where the next group's begin).
template <class Polylines, class ForEachInOrder>
void DealIntoRows(const Polylines& polylines, const ForEachInOrder& forEachInOrder, std::int32_t rows,
                  std::size_t groups, std::vector<std::uint32_t>& starts, std::vector<std::uint32_t>& members) {
    starts.assign(groups + 1, 0);
    for (const auto& polyline : polylines) {
        for (std::int32_t group = polyline.top / rows; group <= (polyline.bottom - 1) / rows; ++group)
            ++starts[std::size_t(group) + 1];
    }
    for (std::size_t group = 0; group < groups; ++group) starts[group + 1] += starts[group];
    members.resize(starts[groups]);
    forEachInOrder([&](std::uint32_t index) {
        const auto& polyline = polylines[index];
        for (std::int32_t group = polyline.top / rows; group <= (polyline.bottom - 1) / rows; ++group)
            members[starts[std::size_t(group)]++] = index;
    });
}

#if defined(__x86_64__)
// Whether the processor has the prefetch for writing; the base instruction set lacks it.
const bool kPrefetchesToWrite = [] {
    unsigned a = 0, b = 0, c = 0, d = 0;
    return __get_cpuid(0x80000001, &a, &b, &c, &d) != 0 && (c & bit_PRFCHW) != 0;
}();
#endif

// Asks for the line of memory to be written soon, in the state a store needs: the band threads
// read it last, in their own caches, and a line only read in again would still have to be taken
// from them when it is written.
void PrefetchToWrite(const void* at) {
#if defined(__x86_64__)
    if (kPrefetchesToWrite) {
        asm volatile("prefetchw %0" : : "m"(*static_cast<const char*>(at)));
        return;
    }
#endif
    __builtin_prefetch(at, 1);
}

// Whether the segment's pixels, which lie in the box of its end points, may reach into the clip.
bool MayMeet(POINT a, POINT b, const ClipBox& clip) {
    return std::max(a.x, b.x) >= clip.left && std::min(a.x, b.x) < clip.right && std::max(a.y, b.y) >= clip.top &&
           std::min(a.y, b.y) < clip.bottom;
}

}  // namespace

void SolidLineBatch::Add(std::span<const POINT> points, ClipBox clip, PenOperation operation) {
    if (points.size() < 2 || clip.IsEmpty()) return;
    // Clamping keeps the order of the coordinates, so the box of the clamped points is the
    // clamped box; it decides whether the polyline is kept before any point is copied.
    const PointBox raw = BoxOf(points);
    const PointBox box{ClampCoordinate(raw.left), ClampCoordinate(raw.top), ClampCoordinate(raw.right),
                       ClampCoordinate(raw.bottom)};
    const std::int32_t top = std::max(box.top, clip.top);
    const std::int32_t bottom = std::min(box.bottom + 1, clip.bottom);
    // A polyline wholly outside its clip draws nothing.
    if (top >= bottom || box.left >= clip.right || box.right < clip.left) return;
    // The batch is filled while the band threads draw the last one and keep the memory busy: a
    // store that misses the cache then holds up the caller's next locked instruction (a reference
    // count) for as long as the line takes to come. Asked for well ahead, the lines are there.
    if (points_.size() + kPointsAhead + 16 <= points_.capacity()) {
        PrefetchToWrite(points_.data() + points_.size() + kPointsAhead);
        PrefetchToWrite(points_.data() + points_.size() + kPointsAhead + 8);
    }
    if (polylines_.size() + kPolylinesAhead + 2 <= polylines_.capacity())
        PrefetchToWrite(polylines_.data() + polylines_.size() + kPolylinesAhead);
    const std::uint32_t first = std::uint32_t(points_.size());
    points_.insert(points_.end(), points.begin(), points.end());
    if (raw.left != box.left || raw.top != box.top || raw.right != box.right || raw.bottom != box.bottom) {
        for (POINT& p : std::span(points_).subspan(first)) p = ClampPoint(p);
    }
    const bool inside =
        box.left >= clip.left && box.right < clip.right && box.top >= clip.top && box.bottom < clip.bottom;
    if (!polylines_.empty()) {
        const PenOperation firstOperation = polylines_.front().operation;
        oneOperation_ = oneOperation_ && operation.keep == firstOperation.keep && operation.flip == firstOperation.flip;
    }
    polylines_.push_back(Polyline{first, std::uint32_t(points.size()), inside, top, bottom, clip, operation});
}

// Draws the polylines of the band from `at` on while they share the first one's operation;
// returns where the run ends.
template <class Plot>
std::size_t SolidLineBatch::DrawRun(const Surface& surface, const ClipBox& band, std::span<const std::uint32_t> members,
                                    std::size_t at, const Plot& plot) {
    const PenOperation operation = polylines_[members[at]].operation;
    for (; at < members.size(); ++at) {
        // A band's polylines lie scattered through the batch: the ones a few places on are asked
        // for while this one is walked.
        if (at + kLookAhead < members.size()) {
            const Polyline& next = polylines_[members[at + kLookAhead]];
            __builtin_prefetch(&next);
            __builtin_prefetch(points_.data() + polylines_[members[at + kLookAhead / 2]].first);
        }
        const Polyline& polyline = polylines_[members[at]];
        if (polyline.operation.keep != operation.keep || polyline.operation.flip != operation.flip) break;
        const ClipBox clip{std::max(polyline.clip.left, band.left), std::max(polyline.clip.top, band.top),
                           std::min(polyline.clip.right, band.right), std::min(polyline.clip.bottom, band.bottom)};
        if (clip.IsEmpty()) continue;
        const POINT* points = points_.data() + polyline.first;
        for (std::uint32_t i = 1; i < polyline.count; ++i) {
            if (MayMeet(points[i - 1], points[i], clip))
                WalkSegment(points[i - 1], points[i], clip, surface.stride, plot);
        }
    }
    return at;
}

bool SolidLineBatch::SharesOut() const { return points_.size() >= kSharedPoints; }

void SolidLineBatch::Draw(const Surface& surface) {
    if (polylines_.empty()) return;
    // Drawn when the batch ends, often from a destructor: without the memory to sort them into
    // bands, the polylines are drawn as they lie, in one band the size of the surface.
    try {
        oneOperation_ ? DrawInAnyOrder(surface) : DrawInBands(surface);
    } catch (const std::bad_alloc&) {
        byBand_.clear();
        byBand_.shrink_to_fit();
        const ClipBox whole{0, 0, surface.width, surface.height};
        for (std::uint32_t index = 0; index < polylines_.size(); ++index) {
            const PenOperation operation = polylines_[index].operation;
            const std::uint32_t one[] = {index};
            if (operation.keep == 0) {
                DrawRun(surface, whole, one, 0, DrawColor{surface.bits, operation.flip});
            } else {
                DrawRun(surface, whole, one, 0, DrawDirect{surface.bits, operation});
            }
        }
    }
    points_.clear();
    polylines_.clear();
    oneOperation_ = true;
}

template <class Plot>
void SolidLineBatch::DrawStrip(const Surface& surface, const ClipBox& rows, std::span<const std::uint32_t> members,
                               const Plot& plot) {
    for (std::size_t at = 0; at < members.size(); ++at) {
        if (at + kLookAhead < members.size()) {
            __builtin_prefetch(&polylines_[members[at + kLookAhead]]);
            __builtin_prefetch(points_.data() + polylines_[members[at + kLookAhead / 2]].first);
        }
        const Polyline& polyline = polylines_[members[at]];
        if (polyline.bottom <= rows.top) continue;
        const POINT* points = points_.data() + polyline.first;
        if (polyline.inside && polyline.top >= rows.top && polyline.bottom <= rows.bottom) {
            for (std::uint32_t i = 1; i < polyline.count; ++i)
                WalkSegment<false>(points[i - 1], points[i], polyline.clip, surface.stride, plot);
            continue;
        }
        const ClipBox clip{polyline.clip.left, std::max(polyline.clip.top, rows.top), polyline.clip.right,
                           std::min(polyline.clip.bottom, rows.bottom)};
        for (std::uint32_t i = 1; i < polyline.count; ++i) {
            if (MayMeet(points[i - 1], points[i], clip))
                WalkSegment(points[i - 1], points[i], clip, surface.stride, plot);
        }
    }
}

// With one operation for all, a pixel comes out the same whichever polyline reaches it first, so
// each polyline is walked whole, once, without the cuts at the bands' edges: in the order of the
// bands their top rows lie in, which keeps the rows being drawn in the cache all the same. A large
// batch is cut into strips of rows that threads draw side by side, a polyline that crosses a
// strip's edge walked in each strip through that strip's rows alone.
void SolidLineBatch::DrawInAnyOrder(const Surface& surface) {
    const std::size_t bands = std::size_t((surface.height + kTopRows - 1) / kTopRows);
    bandStarts_.assign(bands + 1, 0);
    for (const Polyline& polyline : polylines_) ++bandStarts_[std::size_t(polyline.top / kTopRows) + 1];
    for (std::size_t band = 0; band < bands; ++band) bandStarts_[band + 1] += bandStarts_[band];
    byBand_.resize(polylines_.size());
    for (std::uint32_t index = 0; index < polylines_.size(); ++index)
        byBand_[bandStarts_[std::size_t(polylines_[index].top / kTopRows)]++] = index;
    const PenOperation operation = polylines_.front().operation;
    if (operation.keep == 0) {
        DrawInStrips(surface, DrawColor{surface.bits, operation.flip});
    } else {
        DrawInStrips(surface, DrawDirect{surface.bits, operation});
    }
}

template <class Plot>
void SolidLineBatch::DrawInStrips(const Surface& surface, const Plot& plot) {
    BandThreads* const shared = SharesOut() ? BandThreads::Shared() : nullptr;
    if (shared == nullptr) {
        DrawStrip(surface, ClipBox{0, 0, surface.width, surface.height}, byBand_, plot);
        return;
    }
    BandThreads& threads = *shared;
    // One strip a thread: with two, the walks of the polylines crossing the strips' edges cost
    // about a fifth more than the finer sharing gave back, and a thread that the machine holds up
    // before it starts still leaves its strip to the others. No thinner than a few bands of top
    // rows, as every polyline crossing a strip's edge is walked once more.
    const std::int32_t wanted = std::int32_t(threads.Helpers() + 1);
    const std::int32_t rows = std::max(kStripRows, (surface.height / wanted + kTopRows - 1) / kTopRows * kTopRows);
    const std::size_t strips = std::size_t((surface.height + rows - 1) / rows);
    // Each strip's thread picks its polylines itself from those whose top rows lie above the
    // strip's end, in the bands' order: dealt out here, they kept the others waiting. The bands'
    // starts moved on to their ends.
    threads.Run(strips, [&](std::size_t strip) {
        const std::int32_t top = std::int32_t(strip) * rows;
        const std::int32_t bottom = std::min(surface.height, top + rows);
        const std::uint32_t end = bandStarts_[std::size_t((bottom + kTopRows - 1) / kTopRows - 1)];
        DrawStrip(surface, ClipBox{0, top, surface.width, bottom}, std::span(byBand_.data(), end), plot);
    });
}

void SolidLineBatch::DrawInBands(const Surface& surface) {
    const std::size_t bands = std::size_t((surface.height + kBandRows - 1) / kBandRows);
    // Sorted into bands by counting, in their order within each.
    const auto inListOrder = [this](const auto& deal) {
        for (std::uint32_t index = 0; index < polylines_.size(); ++index) deal(index);
    };
    DealIntoRows(polylines_, inListOrder, kBandRows, bands, bandStarts_, byBand_);
    // The starts moved on to the ends: each band's members end where the next one's begin.
    const auto drawBand = [&](std::size_t band) {
        const std::uint32_t begin = band == 0 ? 0 : bandStarts_[band - 1];
        const std::span<const std::uint32_t> members(byBand_.data() + begin, bandStarts_[band] - begin);
        const std::int32_t top = std::int32_t(band) * kBandRows;
        const ClipBox box{0, top, surface.width, std::min(surface.height, top + kBandRows)};
        for (std::size_t at = 0; at < members.size();) {
            const PenOperation operation = polylines_[members[at]].operation;
            at = operation.keep == 0 ? DrawRun(surface, box, members, at, DrawColor{surface.bits, operation.flip})
                                     : DrawRun(surface, box, members, at, DrawDirect{surface.bits, operation});
        }
    };
    if (BandThreads* const threads = SharesOut() ? BandThreads::Shared() : nullptr) {
        threads->Run(bands, drawBand);
    } else {
        for (std::size_t band = 0; band < bands; ++band) drawBand(band);
    }
}

}  // namespace gdi
