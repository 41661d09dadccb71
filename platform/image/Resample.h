#pragma once
// Changing a picture's size in pixels.
#include "platform/image/Image.h"

namespace image {

enum class ResampleFilter {
    // Each target pixel (x, y) takes source pixel (trunc(x * w / W), trunc(y * h / H)); the
    // picture keeps its depth and palette.
    Nearest,
    // Linear interpolation, averaging over the covered source pixels when shrinking.
    Bilinear,
    // Catmull-Rom cubic interpolation, likewise averaging when shrinking.
    Bicubic,
};

// The picture at width x height pixels. The interpolating filters give an 8-bit grey picture
// for a grey one, a 32-bit picture for one with transparency, and a 24-bit picture otherwise.
// The resolution is scaled so that the printed size stays the same. Refused: a size below
// 1 x 1 or above kMaxPixels, or a null picture.
Result<Image> Resample(const Image& picture, std::int32_t width, std::int32_t height,
                       ResampleFilter filter = ResampleFilter::Bilinear);

}  // namespace image
