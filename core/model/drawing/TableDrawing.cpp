#include "core/model/drawing/TableDrawing.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/model/drawing/DeviceMapping.h"

namespace ux {

namespace {

constexpr double kInchesPerMm = 0.03937007874015748;
// Labels are placed about this many pixels apart.
constexpr double kLabelSpacing = 40.0;
// Device margins: a grid line is a pixel wide; a label reaches this far from its anchor.
constexpr int32_t kLineMargin = 2;
constexpr int32_t kLabelMargin = 256;
// The labels read millimetres, the unit of every coordinate the program shows; the unit is written
// once, where the two rows of labels meet, this many pixels clear of the x axis's first label.
constexpr const char* kLabelUnit = "mm";
constexpr int32_t kUnitGap = 3;

// Device coordinates truncated toward zero to whole pixels. The table's lines are all parallel to
// the axes, so cutting their ends at the safe range keeps them exactly where they are on screen.
int32_t ToPixel(double device) {
    if (std::isnan(device)) return 0;
    return static_cast<int32_t>(std::trunc(std::clamp(device, -kSafeDeviceLimit, kSafeDeviceLimit)));
}

// The table's map-to-device conversion through the display's transformation.
class TableMapper {
public:
    explicit TableMapper(IDisplayTransformation* transform) : transform_(transform) {}

    ge::Point2d Device(double x, double y) const {
        ge::Point2d device{NAN, NAN};
        transform_->FromMapPoint(x, y, &device.x, &device.y);
        return device;
    }
    gdi::POINT Pixel(double x, double y) const {
        const ge::Point2d device = Device(x, y);
        return {ToPixel(device.x), ToPixel(device.y)};
    }

private:
    IDisplayTransformation* transform_;
};

struct Pens {
    gdi::Pen grid;
    gdi::Pen outline;
    gdi::Pen crossHair;
};

class TablePainter {
public:
    TablePainter(gdi::DeviceContext& dc, IDisplayTransformation* transform, const BackGroundSettings& s,
                 int gridLineType, double markerReach)
        : dc_(dc), map_(transform), s_(s), markerReach_(std::isfinite(markerReach) ? std::fabs(markerReach) : 0.0) {
        pens_.grid = gdi::CreatePen(gridLineType, 0, s.tableGridColor);
        pens_.outline = gdi::CreatePen(gdi::PS_SOLID, s.tableBoxLineWidth, s.tableBoxColor);
        pens_.crossHair = gdi::CreatePen(gridLineType, 0, static_cast<gdi::COLORREF>(s.centerLineColor));
        width_ = dc.GetDeviceCaps(gdi::HORZRES);
        height_ = dc.GetDeviceCaps(gdi::VERTRES);
    }

    void DrawNormal();
    void DrawCentred();

private:
    // With the pen selected; a pen the drawing layer refused draws nothing rather than drawing with
    // whatever pen the context holds.
    template <class Lines>
    void With(const gdi::Pen& pen, Lines&& lines) {
        if (!pen) return;
        dc_.SelectObject(pen);
        lines();
    }
    void Line(gdi::POINT from, gdi::POINT to) {
        dc_.MoveTo(from.x, from.y);
        dc_.LineTo(to.x, to.y);
    }
    void Stroke(std::initializer_list<gdi::POINT> points) {
        dc_.MoveTo(points.begin()->x, points.begin()->y);
        for (auto p = points.begin() + 1; p != points.end(); ++p) dc_.LineTo(p->x, p->y);
    }
    // Vertical lines at x = x0 + i * step for i = first .. last, from y1 to y2 (map units), only
    // those that reach the screen.
    void VerticalLines(double x0, double step, int64_t first, int64_t last, double y1, double y2);
    void HorizontalLines(double y0, double step, int64_t first, int64_t last, double x1, double x2);
    void Frame();
    void Labels();
    void LabelsAlongX(int32_t m);
    void LabelsAlongY(int32_t m);
    void UnitMark(int32_t m);
    // The device coordinate of the labels' anchor: the gap's own place, or the marker's reach off
    // the table's edge where the gap is narrower, on the gap's side.
    double OffTheEdge(double edge, double byGap) const;
    // The x labels' top, the y labels' right (their anchors).
    int32_t XLabelsTop(int32_t m) const;
    int32_t YLabelsRight(int32_t m) const;
    void ClosedRectangle(gdi::POINT a, gdi::POINT b) { Stroke({{a.x, b.y}, a, {b.x, a.y}, b, {a.x, b.y}}); }

    gdi::DeviceContext& dc_;
    TableMapper map_;
    const BackGroundSettings& s_;
    double markerReach_ = 0.0;
    Pens pens_;
    int32_t width_ = 0;
    int32_t height_ = 0;
};

// The number of grid steps that fit into a length, as whole steps; none for a step that is not
// positive (such a grid is not drawn).
int64_t StepsIn(double length, LONG step) {
    if (step <= 0) return -1;
    return static_cast<int64_t>(std::trunc((length + 0.0001) / step));
}

void TablePainter::VerticalLines(double x0, double step, int64_t first, int64_t last, double y1, double y2) {
    if (last < first) return;
    const double atFirst = map_.Device(x0 + first * step, y1).x;
    const double perStep = map_.Device(x0 + (first + 1) * step, y1).x - atFirst;
    for (const int64_t i : IndexesOnScreen(atFirst, perStep, last - first, width_, kLineMargin)) {
        const double x = x0 + (first + i) * step;
        Line(map_.Pixel(x, y1), map_.Pixel(x, y2));
    }
}

void TablePainter::HorizontalLines(double y0, double step, int64_t first, int64_t last, double x1, double x2) {
    if (last < first) return;
    const double atFirst = map_.Device(x1, y0 + first * step).y;
    const double perStep = map_.Device(x1, y0 + (first + 1) * step).y - atFirst;
    for (const int64_t i : IndexesOnScreen(atFirst, perStep, last - first, height_, kLineMargin)) {
        const double y = y0 + (first + i) * step;
        Line(map_.Pixel(x1, y), map_.Pixel(x2, y));
    }
}

void TablePainter::DrawNormal() {
    const double x = s_.originX, y = s_.originY;
    const double w = s_.backWidth, h = s_.backHeight;
    if (s_.drawGrid) {
        With(pens_.grid, [&] {
            VerticalLines(x, s_.gridWidth, 0, StepsIn(w, s_.gridWidth), y, y + h);
            HorizontalLines(y, s_.gridHeight, 0, StepsIn(h, s_.gridHeight), x, x + w);
        });
    }
    if (s_.drawFrameGrid) With(pens_.outline, [&] { Frame(); });
    if (s_.drawText) Labels();
}

void TablePainter::Frame() {
    const gdi::POINT p1 = map_.Pixel(s_.originX, s_.originY);
    const gdi::POINT p2 = map_.Pixel(s_.originX + s_.backWidth, s_.originY + s_.backHeight);
    const int32_t x1 = p1.x, y1 = p1.y, x2 = p2.x, y2 = p2.y;
    const int32_t m = static_cast<int32_t>(dc_.GetDeviceCaps(gdi::LOGPIXELSX) * kInchesPerMm);
    switch (s_.frameType) {
    case 0:
        return ClosedRectangle(p1, p2);
    case 1:
        Stroke({{x1, y2}, {x1, y1}, {x2, y1}});
        Stroke({{x1 - m, y2 + 2 * m}, {x1, y2}, {x1 + m, y2 + 2 * m}});
        Stroke({{x2 - 2 * m, y1 + m}, {x2, y1}, {x2 - 2 * m, y1 - m}});
        return;
    case 2:
        Stroke({{x1, y2}, {x2, y2}, {x2, y1}});
        Stroke({{x1 + 2 * m, y2 + m}, {x1, y2}, {x1 + 2 * m, y2 - m}});
        Stroke({{x2 - m, y1 - 2 * m}, {x2, y1}, {x2 + m, y1 - 2 * m}});
        return;
    default:
        return;
    }
}

void TablePainter::Labels() {
    const unsigned previousAlign = dc_.GetTextAlign();
    const int previousMode = dc_.SetBkMode(gdi::TRANSPARENT);
    const gdi::COLORREF previousColour = dc_.SetTextColor(s_.textColor);
    const int32_t m = static_cast<int32_t>(dc_.GetDeviceCaps(gdi::LOGPIXELSX) * kInchesPerMm);
    if (s_.gridWidth > 0) LabelsAlongX(m);
    if (s_.gridHeight > 0) LabelsAlongY(m);
    if (s_.gridWidth > 0 || s_.gridHeight > 0) UnitMark(m);
    dc_.SetTextAlign(previousAlign);
    dc_.SetBkMode(previousMode);
    dc_.SetTextColor(previousColour);
}

// The smallest whole number of grid steps that puts labels about 40 pixels apart, for a grid step
// that spans d pixels; none when a step spans no measurable distance.
int64_t LabelStep(double d, LONG gridStep) {
    if (!(d > 0.0) || !std::isfinite(d)) return 0;
    const double steps = std::trunc(kLabelSpacing / d + 1.0);
    return static_cast<int64_t>(std::min(steps * gridStep, double(INT64_C(1) << 40)));
}

void TablePainter::LabelsAlongX(int32_t m) {
    const double d = std::fabs(map_.Device(s_.gridWidth, 0).x - map_.Device(0, 0).x);
    const int64_t step = LabelStep(d, s_.gridWidth);
    if (step <= 0) return;
    dc_.SetTextAlign(gdi::TA_CENTER | gdi::TA_TOP);
    const double x = s_.originX, y = s_.originY - m;
    const int32_t top = XLabelsTop(m);
    const double atFirst = map_.Device(x, y).x;
    const double perLabel = map_.Device(x + double(step), y).x - atFirst;
    for (const int64_t k : IndexesOnScreen(atFirst, perLabel, s_.backWidth / step, width_, kLabelMargin)) {
        const int64_t a = k * step;
        dc_.TextOut(map_.Pixel(x + double(a), y).x, top, std::to_string(a));
    }
}

void TablePainter::LabelsAlongY(int32_t m) {
    const double d = std::fabs(map_.Device(0, s_.gridHeight).y - map_.Device(0, 0).y);
    const int64_t step = LabelStep(d, s_.gridHeight);
    if (step <= 0) return;
    dc_.SetTextAlign(gdi::TA_RIGHT | gdi::TA_BASELINE);
    const double x = s_.originX - m, y = s_.originY;
    const int32_t right = YLabelsRight(m);
    const double atFirst = map_.Device(x, y).y;
    const double perLabel = map_.Device(x, y + double(step)).y - atFirst;
    for (const int64_t k : IndexesOnScreen(atFirst, perLabel, s_.backHeight / step, height_, kLabelMargin)) {
        const int64_t a = k * step;
        dc_.TextOut(right, map_.Pixel(x, y + double(a)).y, std::to_string(a));
    }
}

// Beside the x axis's first label, on the side away from the table: right of it when the x axis
// runs right to left on screen.
void TablePainter::UnitMark(int32_t m) {
    gdi::SIZE zero{};
    if (!dc_.GetTextExtentPoint32("0", &zero)) return;
    const gdi::POINT corner{map_.Pixel(s_.originX, s_.originY - m).x, XLabelsTop(m)};
    const bool leftToRight = map_.Device(s_.originX + 1.0, s_.originY).x >= map_.Device(s_.originX, s_.originY).x;
    const int32_t clearance = zero.cx / 2 + kUnitGap;
    dc_.SetTextAlign((leftToRight ? gdi::TA_RIGHT : gdi::TA_LEFT) | gdi::TA_TOP);
    dc_.TextOut(leftToRight ? corner.x - clearance : corner.x + clearance, corner.y, kLabelUnit);
}

double TablePainter::OffTheEdge(double edge, double byGap) const {
    if (!(std::fabs(byGap - edge) < markerReach_)) return byGap;
    return byGap < edge ? edge - markerReach_ : edge + markerReach_;
}

int32_t TablePainter::XLabelsTop(int32_t m) const {
    return ToPixel(OffTheEdge(map_.Device(s_.originX, s_.originY).y, map_.Device(s_.originX, s_.originY - m).y));
}

int32_t TablePainter::YLabelsRight(int32_t m) const {
    return ToPixel(OffTheEdge(map_.Device(s_.originX, s_.originY).x, map_.Device(s_.originX - m, s_.originY).x));
}

void TablePainter::DrawCentred() {
    const double x = s_.originX, y = s_.originY;
    const double halfW = s_.backWidth / 2.0, halfH = s_.backHeight / 2.0;
    if (s_.drawGrid) {
        With(pens_.grid, [&] {
            const int64_t nx = StepsIn(s_.backWidth * 0.5, s_.gridWidth);
            const int64_t ny = StepsIn(s_.backHeight * 0.5, s_.gridHeight);
            VerticalLines(x, s_.gridWidth, 1, nx, y - halfH, y + halfH);
            VerticalLines(x, -double(s_.gridWidth), 1, nx, y - halfH, y + halfH);
            HorizontalLines(y, s_.gridHeight, 1, ny, x - halfW, x + halfW);
            HorizontalLines(y, -double(s_.gridHeight), 1, ny, x - halfW, x + halfW);
        });
        With(pens_.crossHair, [&] {
            Line(map_.Pixel(x - halfW, y), map_.Pixel(x + halfW, y));
            Line(map_.Pixel(x, y - halfH), map_.Pixel(x, y + halfH));
        });
    }
    With(pens_.outline, [&] { ClosedRectangle(map_.Pixel(x - halfW, y - halfH), map_.Pixel(x + halfW, y + halfH)); });
}

}  // namespace

std::vector<int64_t> IndexesOnScreen(double first, double perStep, int64_t last, int32_t extent, int32_t margin) {
    std::vector<int64_t> indexes;
    if (last < 0 || !std::isfinite(first)) return indexes;
    const double low = -double(margin), high = double(extent) + margin;
    if (perStep == 0.0 || !std::isfinite(perStep)) {
        // All lines fall together, or all but the first lie beyond any screen.
        if (first >= low && first <= high) indexes.push_back(0);
        return indexes;
    }
    const auto indexAt = [&](double device) {
        return std::clamp((device - first) / perStep, -1.0, double(last) + 1.0);
    };
    const double a = indexAt(low), b = indexAt(high);
    const int64_t from = std::max<int64_t>(0, static_cast<int64_t>(std::ceil(std::min(a, b))));
    const int64_t to = std::min<int64_t>(last, static_cast<int64_t>(std::floor(std::max(a, b))));
    if (std::fabs(perStep) >= 1.0) {
        for (int64_t i = from; i <= to; ++i) indexes.push_back(i);
        return indexes;
    }
    // Closer than a pixel: the line nearest the middle of each pixel stands for all in it.
    for (int32_t pixel = -margin; pixel <= extent + margin; ++pixel) {
        const int64_t i = std::clamp<int64_t>(std::llround(indexAt(pixel + 0.5)), from, to);
        if (from <= to && (indexes.empty() || indexes.back() != i)) indexes.push_back(i);
    }
    return indexes;
}

HRESULT DrawTable(gdi::DeviceContext& dc, IDisplayTransformation* transform, const BackGroundSettings& settings,
                  int gridLineType, double markerReach) {
    if (!transform) return E_POINTER;
    const gdi::Pen previousPen = dc.GetCurrentPen();
    TablePainter painter(dc, transform, settings, gridLineType, markerReach);
    if (settings.isCenterCoordinate) {
        painter.DrawCentred();
    } else {
        painter.DrawNormal();
    }
    dc.SelectObject(previousPen);
    return S_OK;
}

}  // namespace ux
