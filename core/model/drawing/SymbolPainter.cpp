#include "core/model/drawing/SymbolPainter.h"

#include <algorithm>
#include <cmath>

namespace ux {

namespace {

// Pens wider than this cover any window many times over; the limit keeps the width an integer
// the drawing layer handles quickly.
constexpr double kMaxPenWidth = 1 << 16;
// Markers larger than this cover any window; the limit keeps marker corners within integers.
constexpr double kMaxMarkerHalfSize = 1 << 24;

// Truncation toward zero into [low, high]; not-a-number gives 0.
int32_t TruncateInto(double value, double low, double high) {
    if (std::isnan(value)) return 0;
    return static_cast<int32_t>(std::trunc(std::clamp(value, low, high)));
}

bool AllSafe(std::span<const ge::Point2d> points) {
    return std::all_of(points.begin(), points.end(), IsSafeDevicePoint);
}

void ToDevicePoints(std::span<const ge::Point2d> points, std::vector<gdi::POINT>& out) {
    out.clear();
    for (const ge::Point2d& p : points) out.push_back(ToDevicePoint(p));
}

// The two arrow strokes lie at this angle (radians) on either side of the reverse direction.
constexpr double kArrowHalfAngle = 0.523598;
constexpr double kArrowStroke = 8.0;

}  // namespace

void SymbolPainter::Bind(gdi::DeviceContext* dc, const DeviceMapping& mapping, const SymbolPen& pen) {
    Release();
    mapping_ = mapping;
    dc_ = dc;
    if (!dc_) return;
    const int width = TruncateInto(pen.lineWidth, -1.0, kMaxPenWidth);
    previousPen_ = dc_->SelectObject(gdi::CreatePen(pen.lineType, width, pen.colour));
    previousBrush_ = dc_->SelectObject(gdi::CreateBrushIndirect({gdi::BS_SOLID, pen.colour, 0}));
    previousRasterMode_ = dc_->SetROP2(pen.rasterMode);
}

void SymbolPainter::Release() {
    if (!dc_) return;
    // A pen, brush or raster operation the context refused replaced nothing and is not put back.
    if (previousPen_) dc_->SelectObject(previousPen_);
    if (previousBrush_) dc_->SelectObject(previousBrush_);
    if (previousRasterMode_ != 0) dc_->SetROP2(previousRasterMode_);
    previousPen_ = {};
    previousBrush_ = {};
    previousRasterMode_ = 0;
    dc_ = nullptr;
}

void SymbolPainter::Polyline(std::span<const ge::Point2d> points) {
    if (!dc_ || points.size() < 2) return;
    if (AllSafe(points)) {
        ToDevicePoints(points, points_);
        dc_->Polyline(points_);
        return;
    }
    paths_.Clear();
    ClipPolyline(points, paths_);
    for (size_t i = 0; i < paths_.counts.size(); ++i) dc_->Polyline(paths_.Figure(i));
}

void SymbolPainter::MapAndPolyline(std::span<const ge::Point2d> mapPoints, ge::Point2d offset,
                                   std::vector<ge::Point2d>& devicePoints) {
    if (!dc_ || mapPoints.size() < 2) return;
    // A redraw maps thousands of small figures that lie well inside the range: one pass over
    // their points instead of one to map, one to check and one to convert.
    points_.resize(mapPoints.size());
    if (offset.x == 0 && offset.y == 0) {
        if (mapping_.ToSafePixels(mapPoints, points_.data())) {
            dc_->Polyline(points_);
            return;
        }
    } else if (MapSafe(mapPoints, offset)) {
        dc_->Polyline(points_);
        return;
    }
    devicePoints.clear();
    for (const ge::Point2d& p : mapPoints) devicePoints.push_back(ToDevice(p, offset));
    Polyline(devicePoints);
}

bool SymbolPainter::MapSafe(std::span<const ge::Point2d> mapPoints, ge::Point2d offset) {
    for (size_t i = 0; i < mapPoints.size(); ++i) {
        const ge::Point2d device = ToDevice(mapPoints[i], offset);
        if (!IsSafeDevicePoint(device)) return false;
        // A mapped point is whole, which is what rounding it to the nearest pixel gives.
        points_[i] = gdi::POINT{static_cast<int32_t>(device.x), static_cast<int32_t>(device.y)};
    }
    return true;
}

void SymbolPainter::PolyBezier(std::span<const ge::Point2d> control) {
    if (!dc_ || control.size() < 4) return;
    const auto used = control.first((control.size() - 1) / 3 * 3 + 1);
    if (AllSafe(used)) {
        ToDevicePoints(used, points_);
        dc_->PolyBezier(points_);
        return;
    }
    paths_.Clear();
    chords_.Clear();
    ClipBezierChain(used, paths_, chords_);
    for (size_t i = 0; i < paths_.counts.size(); ++i) dc_->PolyBezier(paths_.Figure(i));
    for (size_t i = 0; i < chords_.counts.size(); ++i) dc_->Polyline(chords_.Figure(i));
}

void SymbolPainter::PolyPolygon(std::span<const ge::Point2d> points, std::span<const int32_t> counts) {
    if (!dc_) return;
    paths_.Clear();
    size_t start = 0;
    for (const int32_t count : counts) {
        const auto ring = points.subspan(start, static_cast<size_t>(count));
        start += ring.size();
        if (AllSafe(ring)) {
            if (ring.size() < 2) continue;
            for (const ge::Point2d& p : ring) paths_.points.push_back(ToDevicePoint(p));
            paths_.counts.push_back(count);
        } else {
            ClipRing(ring, paths_);
        }
    }
    if (!paths_.Empty()) dc_->PolyPolygon(paths_.points, paths_.counts);
}

int32_t SymbolPainter::MarkerHalfSize(const MarkerStyle& style) const {
    if (!style.referenceScale) return TruncateInto(style.pointSize, -kMaxMarkerHalfSize, kMaxMarkerHalfSize);
    const double inDevice = std::trunc(style.pointSize / mapping_.xWorldPerDev);
    return TruncateInto(std::fabs(inDevice), 0.0, kMaxMarkerHalfSize);
}

void SymbolPainter::Marker(ge::Point2d centre, const MarkerStyle& style) {
    // A marker centred beyond the safe range lies far outside any window.
    if (!dc_ || !IsSafeDevicePoint(centre)) return;
    const gdi::POINT c = ToDevicePoint(centre);
    const int32_t s = MarkerHalfSize(style);
    switch (style.pointType) {
    case 1:
        return DrawSquare(c, s);
    case 2:
        dc_->Rectangle(c.x - s, c.y - s, c.x + s, c.y + s);
        return;
    case 3:
        dc_->Ellipse(c.x - s, c.y - s, c.x + s, c.y + s);
        return;
    case 4:
        return DrawCross(c, s);
    case 5:
        return DrawTriangle(c, s);
    case 6:
        return DrawArrowHead(c, style.angle, mapping_.xWorldPerDev <= 0.0);
    case 7:
        DrawArrowHead(c, style.angle, false);
        return DrawSmallCircle(c);
    default:
        return;
    }
}

void SymbolPainter::DrawSquare(gdi::POINT c, int32_t s) {
    dc_->MoveTo(c.x - s, c.y - s);
    dc_->LineTo(c.x - s, c.y - s);
    dc_->LineTo(c.x + s, c.y - s);
    dc_->LineTo(c.x + s, c.y + s);
    dc_->LineTo(c.x - s, c.y + s);
    dc_->LineTo(c.x - s, c.y - s);
}

void SymbolPainter::DrawCross(gdi::POINT c, int32_t s) {
    dc_->MoveTo(c.x - s, c.y);
    dc_->LineTo(c.x + s, c.y);
    dc_->MoveTo(c.x, c.y - s);
    dc_->LineTo(c.x, c.y + s);
}

void SymbolPainter::DrawTriangle(gdi::POINT c, int32_t s) {
    const gdi::POINT apex{c.x, c.y - 2 * s / 3};
    dc_->MoveTo(apex.x, apex.y);
    dc_->LineTo(c.x - s / 2, c.y + s / 3);
    dc_->LineTo(c.x + s / 2, c.y + s / 3);
    dc_->LineTo(apex.x, apex.y);
}

void SymbolPainter::DrawArrowHead(gdi::POINT c, double angle, bool mirrored) {
    // The tip is the centre; both strokes run back from it. On a mirrored x axis the strokes are
    // mirrored too, so that the arrow keeps pointing along the map direction.
    const auto stroke = [&](double a) {
        const double dx = kArrowStroke * std::cos(a), dy = kArrowStroke * std::sin(a);
        return mirrored ? gdi::POINT{static_cast<int32_t>(c.x + dx), static_cast<int32_t>(c.y - dy)}
                        : gdi::POINT{static_cast<int32_t>(c.x - dx), static_cast<int32_t>(c.y + dy)};
    };
    const gdi::POINT head[3] = {mirrored ? stroke(kArrowHalfAngle - angle) : stroke(angle - kArrowHalfAngle), c,
                                mirrored ? stroke(-angle - kArrowHalfAngle) : stroke(angle + kArrowHalfAngle)};
    dc_->Polyline(head);
}

void SymbolPainter::DrawSmallCircle(gdi::POINT c) {
    // The arc would otherwise be joined to the current position by a line.
    constexpr int32_t kRadius = 2;
    dc_->MoveTo(c.x + kRadius, c.y);
    dc_->AngleArc(c.x, c.y, kRadius, 0.0f, 360.0f);
}

}  // namespace ux
