/*
 * Benchmarks construct one object and then draw through Display() with Symbol(). The constructor
 * ties the chain together: the picture backs a device context, and the display receives that
 * context's handle along with a frame of the whole picture and the world bounds to show in it.
 * Pixels() then gives access to what was drawn.
 */
#pragma once
// The core's display drawing into a white picture in memory, with a symbol to draw with: what a
// view's redraw goes through, without a window.
#include <QImage>

#include <cstdlib>

#include "core/Ux.h"
#include "core/interfaces/DeviceHandles.h"
#include "platform/com/Runtime.h"
#include "platform/gdi/DeviceContext.h"

namespace bench_support {

struct VisibleBounds {
    double xMin, xMax, yMin, yMax;
};

class ImageDisplay {
public:
    ImageDisplay(int width, int height, VisibleBounds bounds) : image_(WhitePicture(width, height)), dc_(image_) {
        // Aborting here means no benchmark can run on with a null display or symbol.
        if (FAILED(com::CreateInstance(CLSID_Display, &display_)) ||
            FAILED(com::CreateInstance(CLSID_UxSymbol, &symbol_)))
            std::abort();
        com::ComPtr<IDisplayTransformation> transform;
        display_->get_DisplayTransform(transform.Put());
        transform->SetFrame(0, width, 0, height);
        transform->SetVisibleBounds(bounds.xMin, bounds.xMax, bounds.yMin, bounds.yMax);
        display_->put_hdc(ux::ToHandle(&dc_));
    }
    ImageDisplay(const ImageDisplay&) = delete;
    ImageDisplay& operator=(const ImageDisplay&) = delete;

    IDisplay* Display() const { return display_.Get(); }
    IUxSymbol* Symbol() const { return symbol_.Get(); }
    const uchar* Pixels() const { return image_.constBits(); }

private:
    static QImage WhitePicture(int width, int height) {
        QImage picture(width, height, QImage::Format_RGB32);
        picture.fill(Qt::white);
        return picture;
    }

    // Declaration order matters: dc_ is constructed on image_, and destruction in reverse releases
    // display_, which was given dc_'s handle, before dc_ and image_ go.
    QImage image_;
    gdi::DeviceContext dc_;
    com::ComPtr<IDisplay> display_;
    com::ComPtr<IUxSymbol> symbol_;
};

}  // namespace bench_support
