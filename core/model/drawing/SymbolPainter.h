#pragma once
// What a bound symbol does on the device context: the binding of its pen, brush and raster
// operation, and the primitives and point markers, on device points from the symbol's mapping.
#include <cstdint>
#include <span>
#include <vector>

#include "core/model/drawing/DeviceMapping.h"
#include "platform/gdi/DeviceContext.h"

namespace ux {

// The pen and brush of a binding.
struct SymbolPen {
    int32_t lineType = gdi::PS_SOLID;
    double lineWidth = 1.0;
    gdi::COLORREF colour = 0;
    int32_t rasterMode = gdi::R2_COPYPEN;
};

// The marker of DrawPoint, read when the marker is drawn.
struct MarkerStyle {
    int32_t pointType = 3;
    double pointSize = 2.0;  // half-size: device units, or map units with referenceScale
    double angle = 0.0;      // arrow direction, radians counter-clockwise from the map x axis
    bool referenceScale = false;
};

class SymbolPainter {
public:
    // Keeps the context and the mapping, and selects a new pen (style, width truncated, colour)
    // and a solid brush of the colour and sets the raster operation, remembering what they
    // replace. A binding still in place is released first. A null context only keeps the mapping:
    // nothing is drawn until a context is bound.
    void Bind(gdi::DeviceContext* dc, const DeviceMapping& mapping, const SymbolPen& pen);
    // Puts back the pen, brush and raster operation the binding replaced and forgets the context.
    void Release();
    bool IsBound() const { return dc_ != nullptr; }
    const DeviceMapping& Mapping() const { return mapping_; }

    ge::Point2d ToDevice(ge::Point2d map, ge::Point2d offset) const { return mapping_.ToDevice(map, offset); }

    // Each takes device points from ToDevice and draws them in one call when they lie in the safe
    // range, cut to it otherwise.
    void Polyline(std::span<const ge::Point2d> points);
    // Polyline of the map points mapped with ToDevice: mapped into `devicePoints` only when one
    // of them leaves the safe range, straight into the context's points otherwise.
    void MapAndPolyline(std::span<const ge::Point2d> mapPoints, ge::Point2d offset,
                        std::vector<ge::Point2d>& devicePoints);
    // Fewer than 4 points draw nothing; points after the last whole segment are ignored.
    void PolyBezier(std::span<const ge::Point2d> control);
    // One filled polygon per ring, under the context's polygon fill mode.
    void PolyPolygon(std::span<const ge::Point2d> points, std::span<const int32_t> counts);
    // The marker centred on the device point.
    void Marker(ge::Point2d centre, const MarkerStyle& style);

    // The marker half-size in device units: trunc(size), or |trunc(size / xWorldPerDev)| for a
    // size in map units; kept within a range the drawing layer draws quickly.
    int32_t MarkerHalfSize(const MarkerStyle& style) const;

private:
    // The map points mapped with ToDevice into points_ (sized to them); false when one leaves the
    // safe range.
    bool MapSafe(std::span<const ge::Point2d> mapPoints, ge::Point2d offset);
    void DrawSquare(gdi::POINT c, int32_t s);
    void DrawCross(gdi::POINT c, int32_t s);
    void DrawTriangle(gdi::POINT c, int32_t s);
    void DrawArrowHead(gdi::POINT c, double angle, bool mirrored);
    void DrawSmallCircle(gdi::POINT c);

    gdi::DeviceContext* dc_ = nullptr;
    DeviceMapping mapping_;
    gdi::Pen previousPen_;
    gdi::Brush previousBrush_;
    int previousRasterMode_ = 0;
    // Reused from call to call, so that drawing allocates little.
    std::vector<gdi::POINT> points_;
    DevicePaths paths_;
    DevicePaths chords_;
};

}  // namespace ux
