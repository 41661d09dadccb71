#include "shell/widgets/CDibPicture.h"

#include <algorithm>

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Dib.h"

namespace shell {

namespace {

// The rectangle where a picture of the given size lands when not stretched: centred where it is
// smaller than the target, at the smaller of the two sizes.
void FitUnstretched(int picture, int& origin, int& extent) {
    if (picture < extent) origin += (extent - picture) / 2;
    extent = std::min(picture, extent);
}

}  // namespace

void CDibPicture::SetPicture(std::vector<std::uint8_t> memory, std::optional<LogicalPalette> palette,
                             std::uint16_t colorCount) {
    const auto reader = gdi::DibReader::OpenPacked(memory);
    if (!reader) {
        memory.clear();
        palette.reset();
        colorCount = 0;
    }
    memory_ = std::move(memory);
    palette_ = std::move(palette);
    colorCount_ = colorCount;
    width_ = reader ? reader->Width() : 0;
    height_ = reader ? reader->Height() : 0;
}

void CDibPicture::Draw(gdi::DeviceContext& dc, int x, int y, int width, int height, bool stretch) const {
    if (!IsLoaded()) return;
    if (width == -1) width = width_;
    if (height == -1) height = height_;
    if (!stretch) {
        FitUnstretched(width_, x, width);
        FitUnstretched(height_, y, height);
    }
    dc.StretchPackedDIB(x, y, width, height, 0, 0, width_, height_, memory_, gdi::SRCCOPY);
}

}  // namespace shell
