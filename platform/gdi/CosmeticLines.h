#pragma once
// One-pixel lines as the Windows drawing interface draws them: every segment covers its pixels
// from its first point up to, but not including, its last point, so that the segments of a
// polyline meet without drawing a shared point twice. A segment covers the same pixels whichever
// way it runs (the minor coordinate rounds half up along the major axis). Dashed styles run their
// pattern pixel by pixel and carry it on from one segment to the next. Only the part inside the
// clip box is walked, so a segment far longer than the surface costs no more than the surface.
//
// A figure's polylines are gathered first and drawn afterwards, straight onto the surface: the
// dashes of all of them, then (for an opaque background) the gaps, so that a gap never paints
// over a dash of the same figure.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/gdi/Geometry.h"
#include "platform/gdi/RasterOps.h"

namespace gdi {

// Reflects pixels drawn in one quarter of a symmetric figure into another: x becomes
// twiceCentreX - x when flipX, and likewise for y.
struct PixelMirror {
    bool flipX = false;
    bool flipY = false;
    std::int32_t twiceCentreX = 0;
    std::int32_t twiceCentreY = 0;
    // All four images at once instead (as given, flipped in x, in y and in both), for a figure
    // whose quarters all lie in the clip box.
    bool fourWays = false;
};

// Pixels walked but not drawn yet. Lines wander over the image, so most pixels are a cache miss;
// a walk asks for each pixel's cache line as it finds the pixel and draws it a good many pixels
// later, so that the misses overlap instead of queueing one after another.
struct PixelQueue {
    static constexpr std::size_t kCapacity = 256;
    std::array<std::ptrdiff_t, kCapacity> indices;  // into the surface's bits
};

class CosmeticLines {
public:
    // Forgets the polylines gathered before, and starts a figure drawn in the pen style.
    void Begin(int penStyle);
    // The dash pattern starts again at the next polyline instead of carrying on.
    void RestartPattern() { phase_ = 0; }

    // A polyline seen through the clip box, which may lie anywhere. With a mirror, the clip box
    // is given before and the pixels are drawn after the reflection. withEndPixel adds the last
    // point in the pen colour, when it lies in the clip box.
    void AddPolyline(std::span<const POINT> points, bool closed, const ClipBox& clip,
                     const PixelMirror* mirror = nullptr, bool withEndPixel = false);

    bool IsDashed() const { return !pattern_.empty(); }
    // The part of the clip box that the points gathered span (after their mirrors), where all
    // the pixels drawn lie.
    ClipBox Bounds(const ClipBox& clip) const;

    // Draws the pixels of the pen's dashes (or of the gaps between them) of every polyline
    // gathered. Without `touched`, a pixel covered twice is drawn twice.
    void DrawDashes(const Surface& surface, PenOperation operation, TouchedPixels* touched);
    void DrawGaps(const Surface& surface, PenOperation operation, TouchedPixels* touched);

private:
    struct Polyline {
        std::size_t first = 0;  // into points_
        std::size_t count = 0;
        bool closed = false;
        bool withEndPixel = false;
        PixelMirror mirror;  // none unless given
        ClipBox clip;
        std::int64_t phase = 0;  // of the pattern at the first point
    };

    void Draw(bool dashes, const Surface& surface, PenOperation operation, TouchedPixels* touched);
    template <bool Dashed, class Plot>
    void DrawWith(bool dashes, const Surface& surface, const Plot& plot);
    template <bool Dashed, class Cursor, class Frame, class Plot>
    void DrawPolyline(const Polyline& polyline, bool dashes, const Cursor& cursor, const Frame& frame,
                      std::size_t& size, const Plot& plot);

    std::span<const std::uint8_t> pattern_;  // on (1) or off per pixel of one period; empty: solid
    std::int64_t phase_ = 0;
    std::vector<POINT> points_;  // clamped
    std::vector<Polyline> polylines_;
    PixelQueue queue_;
};

// Solid one-pixel polylines drawn with raster operations that a pixel drawn twice does not change,
// kept to be drawn together. A redraw's many small figures wander over a surface far larger than
// the processor's cache, so that drawing each where it lies waits on memory for almost every
// pixel; drawn one band of rows at a time instead, every polyline that reaches into a band walked
// there while the band stays in the cache, they cost a fraction of that. Each pixel still receives
// the same operations in the same order, and a polyline walked through a band covers exactly its
// own pixels there, so the picture is the same. A large batch's bands are drawn side by side on
// the process's band threads (BandThreads.h), each band by one thread.
class SolidLineBatch {
public:
    bool Empty() const { return polylines_.empty(); }
    std::size_t PointCount() const { return points_.size(); }
    // Whether the batch has storage from polylines kept before, which a new batch can reuse.
    bool HoldsStorage() const { return points_.capacity() != 0; }
    // A polyline as CosmeticLines::AddPolyline takes it (open, no end pixel), seen through the clip
    // box, which lies on the surface, and drawn with the operation.
    void Add(std::span<const POINT> points, ClipBox clip, PenOperation operation);
    // Draws the polylines kept, in their order, and forgets them.
    void Draw(const Surface& surface);

private:
    struct Polyline {
        std::uint32_t first = 0;       // into points_
        std::uint32_t count : 31 = 0;  // a polyline of 2^31 points would not fit in memory
        std::uint32_t inside : 1 = 0;  // all its points lie in the clip box
        std::int32_t top = 0;          // the rows the polyline can reach in its clip box
        std::int32_t bottom = 0;
        ClipBox clip;
        PenOperation operation;
    };
    void DrawInBands(const Surface& surface);
    void DrawInAnyOrder(const Surface& surface);
    template <class Plot>
    std::size_t DrawRun(const Surface& surface, const ClipBox& band, std::span<const std::uint32_t> members,
                        std::size_t at, const Plot& plot);
    // Whether the batch is large enough for the bands to be drawn on several threads.
    bool SharesOut() const;
    template <class Plot>
    void DrawInStrips(const Surface& surface, const Plot& plot);
    // The pixels in the rows of the box, whose sides are the surface's, of the members that reach
    // below its top; every member's top lies above its bottom.
    template <class Plot>
    void DrawStrip(const Surface& surface, const ClipBox& rows, std::span<const std::uint32_t> members,
                   const Plot& plot);

    std::vector<POINT> points_;  // clamped
    std::vector<Polyline> polylines_;
    std::vector<std::uint32_t> bandStarts_;
    std::vector<std::uint32_t> byBand_;  // the polylines of each band in their order
    // Whether every polyline kept has the first one's operation: then the order in which they are
    // drawn does not change a pixel.
    bool oneOperation_ = true;
};

}  // namespace gdi
