/*
 * Converts between map and device coordinates by stretching a requested map window to the shape of
 * the device frame. The frame, the visible window and the y-to-x scale feed Fit, which derives the
 * fitted window that the conversions use. Setters either refit at once or mark the fit stale, and
 * the public conversions refit before they read it. The data bounds affect only whether
 * SetVisibleBounds accepts a new window.
 */
#include "core/model/drawing/DisplayTransformation.h"

#include <algorithm>
#include <cmath>

#include "core/base/ResultHelpers.h"

namespace ux {

namespace {

// Zoom guards: the widest window in map units per millimetre of screen, the smallest on-screen size
// of the data (device units) and the smallest window (map units).
constexpr double kWidestZoom = 1e28;
constexpr double kSmallestDataOnScreen = 0.5;
constexpr double kSmallestWindow = 1e-8;
// Exclusive lower limit: 0.001 itself is refused. It keeps the scale positive, as Fit divides by
// it.
constexpr double kSmallestViewScale = 0.001;

bool AllFiniteValues(std::initializer_list<double> values) {
    return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

template <class T>
HRESULT ReportFour(const T& a, const T& b, const T& c, const T& d, T* pa, T* pb, T* pc, T* pd) {
    // All four pointers are checked before the first write, so a failed call leaves every output
    // untouched.
    if (!pa || !pb || !pc || !pd) return E_POINTER;
    *pa = a;
    *pb = b;
    *pc = c;
    *pd = d;
    return S_OK;
}

}  // namespace

MapRect MapRect::Sorted(double xa, double xb, double ya, double yb) {
    // Arguments come as x, x, y, y but the fields are ordered x1, y1, x2, y2, unlike the frame,
    // whose order is x1, x2, y1, y2.
    return {std::min(xa, xb), std::min(ya, yb), std::max(xa, xb), std::max(ya, yb)};
}

DisplayTransformation::DisplayTransformation() { Fit(); }

void DisplayTransformation::Fit() {
    fitStale_ = false;
    const double vw = std::fabs(visible_.Width()), vh = std::fabs(visible_.Height());
    const double w = frame_.Width(), h = frame_.Height();
    // An empty window or frame keeps the previous fitted window and scales, so later conversions
    // still have a usable one. Written as a negation so that NaN also ends here.
    if (!(vw > 0.0 && vh > 0.0 && w > 0.0 && h > 0.0)) return;
    const double g = yxViewScale_;
    double hx = 0.0, hy = 0.0;
    // At the scale that fills the frame's width, the window needs (w / vw) * g * vh pixels of
    // height. If that is too much, the window is widened: 100 by 100 units in 800 by 600 pixels
    // with g = 1 needs 800, so hx = (133.3 - 100) / 2 = 16.7 and both axes get 6 pixels per unit.
    if (h < (w / vw) * g * vh) {
        hx = (g * w * vh / h - vw) / 2.0;
    } else {
        // Spare height goes equally above and below: 200 by 100 units in 800 by 600 pixels at g =
        // 1 gives hy = (150 - 100) / 2 = 25.
        hy = (h / (w / vw) / g - vh) / 2.0;
    }
    fitted_ = {visible_.x1 - hx, visible_.y1 - hy, visible_.x2 + hx, visible_.y2 + hy};
    // Remembered with the frame width so that the resolution getters can still answer when the
    // frame later loses its width.
    devPerMap_ = w / vw;
    fittedFrameWidth_ = w;
}

HRESULT DisplayTransformation::SetFrame(LONG x1, LONG x2, LONG y1, LONG y2) {
    frame_ = {std::min(x1, x2), std::max(x1, x2), std::min(y1, y2), std::max(y1, y2)};
    Fit();
    return S_OK;
}

HRESULT DisplayTransformation::GetFrame(LONG* x1, LONG* x2, LONG* y1, LONG* y2) {
    return ReportFour<LONG>(frame_.x1, frame_.x2, frame_.y1, frame_.y2, x1, x2, y1, y2);
}

bool DisplayTransformation::DataStaysVisible() {
    double dataOnScreen = 0.0;
    // Data with no extent measures 0 pixels and fails the test, so the data bounds need to be set
    // before a window.
    ToPoints(std::max(bounds_.Width(), bounds_.Height()), &dataOnScreen);
    if (dataOnScreen < kSmallestDataOnScreen) return false;
    return std::max(std::fabs(visible_.Width()), std::fabs(visible_.Height())) >= kSmallestWindow;
}

HRESULT DisplayTransformation::SetVisibleBounds(double x1, double x2, double y1, double y2) {
    // A window that is not made of numbers would make every mapping meaningless.
    if (!AllFiniteValues({x1, x2, y1, y2})) return S_OK;
    // Every refusal returns S_OK, so a caller learns the outcome only from GetVisibleBounds. With
    // a frame of no width the quotient is infinite for x2 > x1, and the window is refused.
    if ((x2 - x1) / (frame_.Width() * mmPerDev_) > kWidestZoom) return S_OK;
    const MapRect remembered = visible_;
    visible_ = MapRect::Sorted(x1, x2, y1, y2);
    // The check below measures the data in the fitted window, so the new window has to be fitted
    // first and the old one refitted if it is refused.
    Fit();
    if (!DataStaysVisible()) {
        visible_ = remembered;
        Fit();
    }
    return S_OK;
}

HRESULT DisplayTransformation::GetVisibleBounds(double* x1, double* x2, double* y1, double* y2) {
    return ReportFour(visible_.x1, visible_.x2, visible_.y1, visible_.y2, x1, x2, y1, y2);
}

HRESULT DisplayTransformation::GetFittedBounds(double* x1, double* x2, double* y1, double* y2) {
    Fit();
    return ReportFour(fitted_.x1, fitted_.x2, fitted_.y1, fitted_.y2, x1, x2, y1, y2);
}

HRESULT DisplayTransformation::ToMapPoint(LONG nDevX, LONG nDevy, double* X, double* Y) {
    if (!X || !Y) return E_POINTER;
    Fit();
    // A frame without width or height shows everything at its first edge.
    const double w = frame_.Width(), h = frame_.Height();
    // The conversion to double comes before the subtraction, so distant device values cannot
    // overflow LONG.
    const double alongX = w > 0.0 ? (double(nDevX) - frame_.x1) / w : 0.0;
    const double upY = h > 0.0 ? (double(frame_.y2) - nDevy) / h : 0.0;
    const double fw = std::fabs(fitted_.Width()), fh = std::fabs(fitted_.Height());
    *X = xReverse_ ? fitted_.x2 - fw * alongX : fitted_.x1 + fw * alongX;
    *Y = fitted_.y1 + fh * upY;
    return S_OK;
}

// Reads fitted_ as it stands, so the caller has to run Fit first. The result keeps its fraction
// and may lie outside the frame.
double DisplayTransformation::MapToDeviceX(double xMap) const {
    const double fw = std::fabs(fitted_.Width());
    const double along = xReverse_ ? fitted_.x2 - xMap : xMap - fitted_.x1;
    return frame_.x1 + frame_.Width() * along / fw;
}

double DisplayTransformation::MapToDeviceY(double yMap) const {
    return frame_.y1 + frame_.Height() * (fitted_.y2 - yMap) / std::fabs(fitted_.Height());
}

HRESULT DisplayTransformation::FromMapPoint(double xMap, double yMap, double* xDev, double* yDev) {
    if (!xDev || !yDev) return E_POINTER;
    Fit();
    *xDev = MapToDeviceX(xMap);
    *yDev = MapToDeviceY(yMap);
    return S_OK;
}

// Uses the x scale: with a YX scale of 2, a vertical distance covers twice the pixels reported
// here.
HRESULT DisplayTransformation::ToPoints(double mapDis, double* DevDis) {
    if (!DevDis) return E_POINTER;
    Fit();
    *DevDis = frame_.Width() * mapDis / fitted_.Width();
    return S_OK;
}

HRESULT DisplayTransformation::SetBounds(double x1, double x2, double y1, double y2) {
    bounds_ = MapRect::Sorted(x1, x2, y1, y2);
    return S_OK;
}

HRESULT DisplayTransformation::GetBounds(double* x1, double* x2, double* y1, double* y2) {
    return ReportFour(bounds_.x1, bounds_.x2, bounds_.y1, bounds_.y2, x1, x2, y1, y2);
}

HRESULT DisplayTransformation::get_DevsPerInch(double* pVal) { return Report(devsPerInch_, pVal); }

HRESULT DisplayTransformation::put_DevsPerInch(double newVal) {
    // Kept at 25.4 / DevsPerInch; a resolution that is not a positive number has no millimetres.
    if (!(newVal > 0.0) || !std::isfinite(newVal)) return S_OK;
    // Has to precede the next line, as it needs the old resolution: going from 96 to 192 halves
    // the millimetres per device unit.
    mmPerDev_ = mmPerDev_ * devsPerInch_ / newVal;
    devsPerInch_ = newVal;
    return S_OK;
}

HRESULT DisplayTransformation::get_Resolution(double* pVal) {
    if (!pVal) return E_POINTER;
    Fit();
    const double w = frame_.Width();
    *pVal = w > 0.0 ? std::fabs(visible_.Width()) / w : 1.0 / devPerMap_;
    return S_OK;
}

HRESULT DisplayTransformation::get_ZoomResolution(double* pVal) {
    if (!pVal) return E_POINTER;
    Fit();
    const double w = frame_.Width() > 0.0 ? frame_.Width() : fittedFrameWidth_;
    *pVal = fitted_.Width() / (w * mmPerDev_);
    return S_OK;
}

HRESULT DisplayTransformation::put_ZoomResolution(double newVal) {
    // Map units per millimetre of screen: only a positive number describes a window.
    if (!(newVal > 0.0) || !std::isfinite(newVal)) return S_OK;
    const double cx = (visible_.x1 + visible_.x2) / 2.0, cy = (visible_.y1 + visible_.y2) / 2.0;
    // Pixels times millimetres per pixel times units per millimetre: 800 pixels of 0.25 mm at 2
    // units per mm make a window 400 units wide, around the old centre. With a YX scale above 1,
    // Fit widens it further and get_ZoomResolution reads back more than was put in.
    const double halfWidth = frame_.Width() * mmPerDev_ * newVal / 2.0;
    const double halfHeight = frame_.Height() * mmPerDev_ * newVal / 2.0;
    visible_ = MapRect::Sorted(cx - halfWidth, cx + halfWidth, cy - halfHeight, cy + halfHeight);
    Fit();
    return S_OK;
}

HRESULT DisplayTransformation::get_XReverseDirection(VARIANT_BOOL* pVal) { return Report(xReverse_, pVal); }

HRESULT DisplayTransformation::put_XReverseDirection(VARIANT_BOOL newVal) {
    // Needs no refit, because mirroring changes only the edge from which x is measured.
    xReverse_ = newVal;
    return S_OK;
}

HRESULT DisplayTransformation::get_YXViewScale(double* pVal) { return Report(yxViewScale_, pVal); }

HRESULT DisplayTransformation::put_YXViewScale(double newVal) {
    if (newVal > kSmallestViewScale && std::isfinite(newVal)) {
        yxViewScale_ = newVal;
        // fitted_ still reflects the old scale until the next Fit.
        fitStale_ = true;
    }
    return S_OK;
}

}  // namespace ux
