#pragma once
// One-pixel lines as the Windows drawing interface draws them: every segment covers its pixels
// from its first point up to, but not including, its last point, so that the segments of a
// polyline meet without drawing a shared point twice. A segment covers the same pixels whichever
// way it runs (the minor coordinate rounds half up along the major axis). Dashed styles run their
// pattern pixel by pixel and carry it on from one segment to the next. Only the part inside the
// clip box is walked, so a segment far longer than the surface costs no more than the surface.
#include <cstdint>
#include <span>
#include <vector>

#include "platform/gdi/Geometry.h"
#include "platform/gdi/Spans.h"

namespace gdi {

class CosmeticLines {
public:
    // The pixels go to the end of `pen`, and with collectGaps those of the pattern's gaps (an
    // opaque background fills them with the background colour) to the end of `gaps`. The clip
    // box may lie anywhere; keys of negative coordinates decode as they were made.
    CosmeticLines(const ClipBox& clip, int penStyle, bool collectGaps,
                  std::vector<PixelKey>& pen, std::vector<PixelKey>& gaps);

    void AddSegment(POINT from, POINT to);
    void AddPolyline(std::span<const POINT> points, bool closed);
    // One pixel in the pen colour, when it lies in the clip box.
    void AddPixel(POINT point);

private:
    ClipBox clip_;
    std::span<const std::uint8_t> pattern_;  // on (1) or off per pixel of one period; empty: solid
    bool collectGaps_;
    std::int64_t phase_ = 0;
    std::vector<PixelKey>& pen_;
    std::vector<PixelKey>& gaps_;
};

}  // namespace gdi
