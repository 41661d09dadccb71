#pragma once
// A white image with a device context on it, and ways to read back what was drawn.
#include <QImage>

#include <set>
#include <utility>

#include "platform/gdi/DeviceContext.h"

namespace gdi_test {

inline constexpr gdi::COLORREF kWhite = gdi::RGB(255, 255, 255);
inline constexpr gdi::COLORREF kBlack = gdi::RGB(0, 0, 0);
inline constexpr gdi::COLORREF kRed = gdi::RGB(255, 0, 0);

using PixelSet = std::set<std::pair<int, int>>;

struct Canvas {
    explicit Canvas(int width = 100, int height = 100, gdi::COLORREF fill = gdi::RGB(255, 255, 255))
        : image(width, height, QImage::Format_RGB32), dc((image.fill(ToQRgb(fill)), image)) {}

    static QRgb ToQRgb(gdi::COLORREF c) { return qRgb(gdi::GetRValue(c), gdi::GetGValue(c), gdi::GetBValue(c)); }
    gdi::COLORREF At(int x, int y) const { return dc.GetPixel(x, y); }

    // The pixels that differ from the reference picture.
    PixelSet ChangedFrom(const QImage& reference) const {
        PixelSet changed;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (image.pixel(x, y) != reference.pixel(x, y)) changed.insert({x, y});
            }
        }
        return changed;
    }
    PixelSet WithColor(gdi::COLORREF color) const {
        PixelSet found;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (dc.GetPixel(x, y) == color) found.insert({x, y});
            }
        }
        return found;
    }

    QImage image;
    gdi::DeviceContext dc;
};

// A picture with a different colour in every pixel, so that a wrong pixel cannot hide.
inline void PaintGradient(QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            image.setPixel(x, y, qRgb((x * 7) & 0xFF, (y * 5) & 0xFF, (x * y) & 0xFF));
        }
    }
}

}  // namespace gdi_test
