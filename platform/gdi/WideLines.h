#pragma once
// Lines wider than one pixel: every segment or dash covers the pixels whose centre lies within
// half the pen width of it, which gives round caps and round joins. Dashed styles repeat their pattern in
// multiples of the width along the whole polyline. Only the part of a line near the clip box is
// rasterized, so far-away geometry costs nothing.
#include <span>
#include <vector>

#include "platform/gdi/Geometry.h"
#include "platform/gdi/Spans.h"

namespace gdi {

class WideLines {
public:
    WideLines(const ClipBox& clip, int width, int penStyle, bool collectGaps);

    void AddPolyline(std::span<const PointF> points, bool closed);

    // Normalized on return: sorted, merged runs.
    std::vector<Span> TakePenSpans();
    std::vector<Span> TakeGapSpans();

private:
    void AddSegment(PointF from, PointF to);
    void AddCapsule(PointF from, PointF to, std::vector<Span>& out) const;

    ClipBox clip_;
    double radius_;
    std::vector<double> pattern_;  // on, off, on, ... lengths in pixels; empty: solid
    double period_ = 0;
    bool collectGaps_;
    double travelled_ = 0;
    std::vector<Span> pen_;
    std::vector<Span> gaps_;
};

}  // namespace gdi
