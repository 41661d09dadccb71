#include "platform/gdi/CosmeticLines.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>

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
        case PS_DASH: return dash;
        case PS_DOT: return dot;
        case PS_DASHDOT: return dashDot;
        case PS_DASHDOTDOT: return dashDotDot;
        default: return {};
    }
}

// The first k in [lo, hi] for which the monotone predicate (false, then true) holds; hi + 1 when
// it holds nowhere.
template <class Predicate>
std::int64_t FirstTrue(std::int64_t lo, std::int64_t hi, Predicate holds) {
    std::int64_t end = hi + 1;
    while (lo < end) {
        const std::int64_t mid = lo + (end - lo) / 2;
        if (holds(mid)) {
            end = mid;
        } else {
            lo = mid + 1;
        }
    }
    return end;
}

// The number of pixels a segment steps along its major axis, which the dash pattern advances by;
// the points are clamped.
std::int64_t SegmentLength(POINT from, POINT to) {
    return std::max(std::llabs(std::int64_t(to.x) - from.x), std::llabs(std::int64_t(to.y) - from.y));
}

// A segment in drawing order, its coordinates by axis (0: x, 1: y): pixel k (0 .. length - 1;
// the last point is left out) lies k steps from the first point along the major axis and
// offset(k) = k * rise / length, rounded, along the minor axis. A value exactly halfway rounds
// towards the nearer end point, which makes the line symmetric about its middle: it covers the
// same pixels whichever way it runs, and mirrored and turned figures come out mirrored and turned
// pixel for pixel. In the very middle it rounds towards the larger coordinate. So
// offset(k) = floor((2 k rise + length - bias) / (2 length)) with bias 1 (ties towards the first
// point) up to lastTowardsStart and 0 after.
struct Segment {
    int major = 0;
    int minor = 1;
    std::int64_t from[2] = {};
    std::int64_t sign[2] = {};  // of the travel along each axis, 1 where there is none
    std::int64_t length = 0;
    std::int64_t rise = 0;
    std::int64_t lastTowardsStart = 0;

    // Points already clamped. The choices go through the axis index rather than branches: which
    // way a line runs is as good as random.
    Segment(POINT a, POINT b) : from{a.x, a.y} {
        const std::int64_t delta[2] = {std::int64_t(b.x) - a.x, std::int64_t(b.y) - a.y};
        sign[0] = delta[0] < 0 ? -1 : 1;
        sign[1] = delta[1] < 0 ? -1 : 1;
        const std::int64_t size[2] = {delta[0] * sign[0], delta[1] * sign[1]};
        major = size[1] > size[0];
        minor = 1 - major;
        length = size[major];
        rise = size[minor];
        lastTowardsStart = (length - (delta[minor] > 0)) / 2;
    }

    std::int64_t Bias(std::int64_t k) const { return k <= lastTowardsStart; }
    std::int64_t OffsetAt(std::int64_t k) const { return (2 * k * rise + length - Bias(k)) / (2 * length); }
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

// Found exactly: the major range directly, the minor range by searching the offsets, which grow
// with k. For segments not wholly inside the clip box.
StepRange ClipSteps(const Segment& s, const ClipBox& clip) {
    const std::int64_t lo[2] = {clip.left, clip.top};
    const std::int64_t hi[2] = {clip.right - 1, clip.bottom - 1};
    // The steps whose distance from the first point along an axis lies in [near, far].
    auto along = [&](int axis, std::int64_t distanceLo, std::int64_t distanceHi) {
        return s.sign[axis] > 0 ? StepRange{distanceLo, distanceHi} : StepRange{-distanceHi, -distanceLo};
    };
    const int M = s.major;
    const StepRange majorSteps = along(M, lo[M] - s.from[M], hi[M] - s.from[M]);
    StepRange range{std::max<std::int64_t>(0, majorSteps.first), std::min(s.length - 1, majorSteps.last)};
    const int m = s.minor;
    const std::int64_t toMinor = s.from[m] + s.sign[m] * s.rise;
    const bool minorInside = std::min(s.from[m], toMinor) >= lo[m] && std::max(s.from[m], toMinor) <= hi[m];
    if (range.first > range.last || minorInside) return range;
    const StepRange offsets = along(m, lo[m] - s.from[m], hi[m] - s.from[m]);
    const StepRange searched = range;
    range.first =
        FirstTrue(searched.first, searched.last, [&](std::int64_t k) { return s.OffsetAt(k) >= offsets.first; });
    range.last =
        FirstTrue(searched.first, searched.last, [&](std::int64_t k) { return s.OffsetAt(k) > offsets.last; }) - 1;
    return range;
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

// Both coordinates in one number that a walk moves with one addition: y in the high half, x in
// the low half. A step back in x borrows from y only below x = 0, where no pixel is kept.
std::uint64_t PackPixel(std::int64_t x, std::int64_t y) { return (std::uint64_t(y) << 32) + std::uint32_t(x); }

// How the queued pixels are drawn. The plots are passed by value, so that their fields stay in
// registers while pixels (of the same type as the operation's masks) are written.
struct DrawDirect {
    static constexpr bool kNeedsCoordinates = false;
    std::uint32_t* bits;
    PenOperation operation;
    void operator()(std::ptrdiff_t index, std::uint64_t) const { operation.Apply(bits[index]); }
};

// For the operations that do not read the destination.
struct DrawColor {
    static constexpr bool kNeedsCoordinates = false;
    std::uint32_t* bits;
    std::uint32_t color;
    void operator()(std::ptrdiff_t index, std::uint64_t) const { bits[index] = color; }
};

struct DrawOnce {
    static constexpr bool kNeedsCoordinates = true;
    std::uint32_t* bits;
    PenOperation operation;
    TouchedPixels* touched;
    void operator()(std::ptrdiff_t index, std::uint64_t packed) const {
        if (touched->Claim(std::int32_t(std::uint32_t(packed)), std::int32_t(packed >> 32))) {
            operation.Apply(bits[index]);
        }
    }
};

// Where a walk puts its pixels: into the queue, to be drawn with the plot once their cache lines
// have had time to arrive. Copied into the walk, so that its count stays in a register.
template <class Plot>
class QueueSink {
public:
    static constexpr bool kNeedsCoordinates = Plot::kNeedsCoordinates;

    QueueSink(PixelQueue& queue, const std::uint32_t* bits, const Plot& plot)
        : queue_(&queue), bits_(bits), plot_(plot), size_(queue.size) {}

    std::int64_t Room() const { return std::int64_t(PixelQueue::kCapacity - size_); }
    void Take(std::ptrdiff_t index, std::uint64_t packed, bool draw) {
        __builtin_prefetch(bits_ + index, 1);
        queue_->indices[size_] = index;
        if constexpr (kNeedsCoordinates) queue_->packed[size_] = packed;
        size_ += draw;
    }
    // A full queue is drawn but its last pixels, so that those are not drawn the moment their
    // cache lines were asked for.
    void EndChunk() {
        queue_->size = size_;
        if (size_ == PixelQueue::kCapacity) Drain(kLead);
    }
    void Finish() {
        queue_->size = size_;
        Drain(0);
    }

private:
    static constexpr std::size_t kLead = 64;

    void Drain(std::size_t keep) {
        PixelQueue& queue = *queue_;
        const Plot plot = plot_;
        const std::size_t drawn = queue.size - std::min(keep, queue.size);
        for (std::size_t i = 0; i < drawn; ++i) plot(queue.indices[i], queue.packed[i]);
        std::copy(queue.indices.begin() + drawn, queue.indices.begin() + queue.size, queue.indices.begin());
        if constexpr (kNeedsCoordinates) {
            std::copy(queue.packed.begin() + drawn, queue.packed.begin() + queue.size, queue.packed.begin());
        }
        queue.size -= drawn;
        size_ = queue.size;
    }

    PixelQueue* queue_;
    const std::uint32_t* bits_;
    Plot plot_;
    std::size_t size_;
};

// Walks the pixels of the steps (those of the pattern's part) as Bresenham does: a step along
// the major axis every pixel, and one along the minor axis whenever the remainder of the rounding
// division overflows. Mirroring only turns the steps round, so a mirrored quarter of an ellipse
// walks as fast as a plain line. Nothing is checked per pixel but the pattern: the pixels walked
// lie in the clip box.
//
// The rounding's change at lastTowardsStart is folded into one division: scaled by
// w = length + 1, the numerator w (2 k rise + length) + (k - lastTowardsStart - 1) is below a
// multiple of the denominator exactly where a tie rounds towards the first point, and lands in
// the same quotient everywhere else, as |k - lastTowardsStart - 1| < w. The numerator grows by
// the same amount every step, so one loop walks the whole segment.
template <bool Dashed, class Sink>
void WalkSteps(const Segment& s, StepRange steps, PatternCursor cursor, const Surface& surface,
               const PixelMirror& mirror, Sink& sink) {
    const int M = s.major;
    const int m = s.minor;
    const std::int64_t scale = s.length + 1;
    const std::int64_t denominator = 2 * scale * s.length;
    const std::int64_t growth = 2 * scale * s.rise + 1;
    const std::int64_t base = scale * s.length - s.lastTowardsStart - 1;
    const std::int64_t k = steps.first;
    std::int64_t offset = 0;
    std::int64_t remainder = base;
    if (k > 0) {  // a clipped start: the numerator may pass 64 bits
        const unsigned __int128 numerator =
            static_cast<unsigned __int128>(k) * std::uint64_t(growth) + std::uint64_t(base);
        offset = std::int64_t(numerator / std::uint64_t(denominator));
        remainder = std::int64_t(numerator % std::uint64_t(denominator));
    }

    // The first pixel and the steps, as they land on the surface after the mirror.
    std::int64_t position[2];
    position[M] = s.from[M] + s.sign[M] * k;
    position[m] = s.from[m] + s.sign[m] * offset;
    const std::int64_t flip[2] = {mirror.flipX ? -1 : 1, mirror.flipY ? -1 : 1};
    if (mirror.flipX) position[0] = mirror.twiceCentreX - position[0];
    if (mirror.flipY) position[1] = mirror.twiceCentreY - position[1];
    const std::ptrdiff_t axisOffset[2] = {1, surface.stride};
    const std::uint64_t axisPacked[2] = {1, std::uint64_t{1} << 32};
    const std::int64_t majorSign = s.sign[M] * flip[M];
    const std::int64_t minorSign = s.sign[m] * flip[m];
    const std::ptrdiff_t majorOffset = majorSign * axisOffset[M];
    const std::ptrdiff_t minorOffset = minorSign * axisOffset[m];
    const std::uint64_t majorPacked = std::uint64_t(majorSign) * axisPacked[M];
    const std::uint64_t minorPacked = std::uint64_t(minorSign) * axisPacked[m];
    std::ptrdiff_t index = position[1] * surface.stride + position[0];
    std::uint64_t packed = PackPixel(position[0], position[1]);

    std::int64_t count = steps.last - steps.first + 1;
    Sink local = sink;
    while (count > 0) {
        const std::int64_t chunk = std::min(count, local.Room());
        for (std::int64_t i = 0; i < chunk; ++i) {
            local.Take(index, packed, !Dashed || cursor.Next());
            // The minor steps follow the slope, not a pattern the processor could guess. One
            // conditional move carries the remainder, which keeps the chain from one pixel to
            // the next short; the step itself is masked in from the remainder's sign.
            const std::int64_t overflow = remainder + (growth - denominator);
            const std::int64_t kept = remainder + growth;
            remainder = overflow >= 0 ? overflow : kept;
            const std::int64_t carry = ~(overflow >> 63);
            index += majorOffset + (minorOffset & carry);
            if constexpr (Sink::kNeedsCoordinates) packed += majorPacked + (minorPacked & carry);
        }
        local.EndChunk();
        count -= chunk;
    }
    sink = local;
}

}  // namespace

void CosmeticLines::Begin(int penStyle) {
    pattern_ = CosmeticPattern(penStyle);
    phase_ = 0;
    points_.clear();
    polylines_.clear();
}

void CosmeticLines::AddPolyline(std::span<const POINT> points, bool closed, const ClipBox& clip,
                                const PixelMirror* mirror, bool withEndPixel) {
    Polyline polyline;
    polyline.first = points_.size();
    polyline.count = points.size();
    polyline.closed = closed && points.size() > 2;
    polyline.withEndPixel = withEndPixel && !points.empty();
    if (mirror) polyline.mirror = *mirror;
    polyline.clip = clip;
    polyline.phase = phase_;
    for (POINT p : points) points_.push_back(ClampPoint(p));
    polylines_.push_back(polyline);
    if (IsDashed()) {
        const std::span<const POINT> added(points_.data() + polyline.first, polyline.count);
        for (std::size_t i = 1; i < added.size(); ++i) phase_ += SegmentLength(added[i - 1], added[i]);
        if (polyline.closed) phase_ += SegmentLength(added.back(), added.front());
    }
}

void CosmeticLines::DrawDashes(const Surface& surface, PenOperation operation, TouchedPixels* touched) {
    Draw(true, surface, operation, touched);
}

void CosmeticLines::DrawGaps(const Surface& surface, PenOperation operation, TouchedPixels* touched) {
    if (IsDashed()) Draw(false, surface, operation, touched);
}

void CosmeticLines::Draw(bool dashes, const Surface& surface, PenOperation operation, TouchedPixels* touched) {
    queue_.size = 0;
    if (touched) {
        QueueSink sink(queue_, surface.bits, DrawOnce{surface.bits, operation, touched});
        DrawWith(dashes, surface, sink);
    } else if (operation.keep == 0) {
        QueueSink sink(queue_, surface.bits, DrawColor{surface.bits, operation.flip});
        DrawWith(dashes, surface, sink);
    } else {
        QueueSink sink(queue_, surface.bits, DrawDirect{surface.bits, operation});
        DrawWith(dashes, surface, sink);
    }
}

template <class Sink>
void CosmeticLines::DrawWith(bool dashes, const Surface& surface, Sink& sink) {
    for (const Polyline& polyline : polylines_) {
        const std::span<const POINT> points(points_.data() + polyline.first, polyline.count);
        std::int64_t phase = polyline.phase;
        for (std::size_t i = 1; i < points.size(); ++i) {
            phase += DrawSegment(points[i - 1], points[i], polyline, phase, dashes, surface, sink);
        }
        if (polyline.closed) {
            DrawSegment(points.back(), points.front(), polyline, phase, dashes, surface, sink);
        }
        const POINT end = points.back();
        if (dashes && polyline.withEndPixel && Inside(end, polyline.clip)) {
            // The end pixel as a segment of one step, from it to the next pixel right.
            const POINT next{end.x + 1, end.y};
            DrawSegment(end, next, polyline, 0, dashes, surface, sink);
        }
    }
    sink.Finish();
}

template <class Sink>
std::int64_t CosmeticLines::DrawSegment(POINT from, POINT to, const Polyline& polyline, std::int64_t phase, bool dashes,
                                        const Surface& surface, Sink& sink) {
    const Segment s(from, to);
    if (s.length == 0) return 0;
    // The pixels lie between the end points, so a segment with both ends inside needs no clipping.
    StepRange steps{0, s.length - 1};
    if (!(Inside(from, polyline.clip) & Inside(to, polyline.clip))) {
        steps = ClipSteps(s, polyline.clip);
        if (steps.first > steps.last) return s.length;
    }
    PatternCursor cursor{pattern_, std::uint8_t(dashes ? 1 : 0), 0};
    if (pattern_.empty()) {
        WalkSteps<false>(s, steps, cursor, surface, polyline.mirror, sink);
    } else {
        cursor.index = std::size_t((phase + steps.first) % std::int64_t(pattern_.size()));
        WalkSteps<true>(s, steps, cursor, surface, polyline.mirror, sink);
    }
    return s.length;
}

}  // namespace gdi
