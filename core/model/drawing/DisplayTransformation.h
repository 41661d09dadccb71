#pragma once
#include "core/base/UxModule.h"
#include "core/interfaces/DisplayInterfaces.h"

namespace ux {

// A map rectangle, x1 <= x2 and y1 <= y2.
struct MapRect {
    double x1 = 0.0;
    double y1 = 0.0;
    double x2 = 0.0;
    double y2 = 0.0;

    double Width() const { return x2 - x1; }
    double Height() const { return y2 - y1; }
    // The rectangle of the two corners, each pair sorted.
    static MapRect Sorted(double xa, double xb, double ya, double yb);
};

// A device rectangle, x1 <= x2 and y1 <= y2; y1 is the top.
struct DeviceFrame {
    int32_t x1 = 0;
    int32_t x2 = 800;
    int32_t y1 = 0;
    int32_t y2 = 600;

    double Width() const { return double(x2) - double(x1); }
    double Height() const { return double(y2) - double(y1); }
};

class DisplayTransformation : public UxObject<IDisplayTransformation> {
public:
    DisplayTransformation();

    // IDisplayTransformation
    HRESULT SetFrame(LONG x1, LONG x2, LONG y1, LONG y2) override;
    HRESULT GetFrame(LONG* x1, LONG* x2, LONG* y1, LONG* y2) override;
    HRESULT SetVisibleBounds(double x1, double x2, double y1, double y2) override;
    HRESULT GetVisibleBounds(double* x1, double* x2, double* y1, double* y2) override;
    HRESULT GetFittedBounds(double* x1, double* x2, double* y1, double* y2) override;
    HRESULT ToMapPoint(LONG nDevX, LONG nDevy, double* X, double* Y) override;
    HRESULT FromMapPoint(double xMap, double yMap, double* xDev, double* yDev) override;
    HRESULT ToPoints(double mapDis, double* DevDis) override;
    HRESULT SetBounds(double x1, double x2, double y1, double y2) override;
    HRESULT GetBounds(double* x1, double* x2, double* y1, double* y2) override;
    HRESULT get_DevsPerInch(double* pVal) override;
    HRESULT put_DevsPerInch(double newVal) override;
    HRESULT get_Resolution(double* pVal) override;
    HRESULT get_ZoomResolution(double* pVal) override;
    HRESULT put_ZoomResolution(double newVal) override;
    HRESULT get_XReverseDirection(VARIANT_BOOL* pVal) override;
    HRESULT put_XReverseDirection(VARIANT_BOOL newVal) override;
    HRESULT get_YXViewScale(double* pVal) override;
    HRESULT put_YXViewScale(double newVal) override;

    // For the display in this library: the frame and the fitted bounds after a refit.
    const DeviceFrame& Frame() const { return frame_; }
    const MapRect& Fitted() {
        // Asked for each figure a redraw binds: refitted only after a change that did not refit.
        if (fitStale_) Fit();
        return fitted_;
    }
    bool IsXReversed() const { return xReverse_ != 0; }

private:
    // Widens the visible window to the frame's proportions; a degenerate window or frame keeps the
    // last fit.
    void Fit();
    double MapToDeviceX(double xMap) const;
    double MapToDeviceY(double yMap) const;
    // The zoom guards: whether the window, now stored and fitted, is usable.
    bool DataStaysVisible();

    MapRect bounds_{0.0, 0.0, 1000.0, 800.0};
    MapRect visible_{-100.0, -100.0, 1100.0, 700.0};
    DeviceFrame frame_;
    MapRect fitted_;
    double devPerMap_ = 0.0;
    // The frame width of the last fit, for the scales reported while the frame is degenerate.
    double fittedFrameWidth_ = 0.0;
    double devsPerInch_ = 72.0;
    double mmPerDev_ = 25.4 / 72.0;
    VARIANT_BOOL xReverse_ = VARIANT_FALSE;
    double yxViewScale_ = 1.0;
    // Whether a change since the last fit (the view scale's) has not been fitted yet; every other
    // change refits at once.
    bool fitStale_ = true;
};

}  // namespace ux
