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
    // Forgets the spans gathered before, and starts a figure drawn with this pen.
    void Begin(const ClipBox& clip, int width, int penStyle, bool collectGaps);

    void AddPolyline(std::span<const PointF> points, bool closed);

    // Sorts and merges the runs gathered, after which each pixel is in at most one of them.
    void Finish();
    std::span<const Span> PenSpans() const { return pen_; }
    std::span<const Span> GapSpans() const { return gaps_; }

private:
    void AddSegment(PointF from, PointF to);
    void AddCapsule(PointF from, PointF to, std::vector<Span>& out) const;

    ClipBox clip_;
    double radius_ = 0;
    std::vector<double> pattern_;  // on, off, on, ... lengths in pixels; empty: solid
    double period_ = 0;
    bool collectGaps_ = false;
    double travelled_ = 0;
    std::vector<Span> pen_;
    std::vector<Span> gaps_;
};

}  // namespace gdi
