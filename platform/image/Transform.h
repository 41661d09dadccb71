#pragma once
// Flipping, mirroring and rotating a picture.
#include "platform/image/Image.h"

namespace image {

// Turns the picture upside down (a mirror across the horizontal axis).
void FlipUpsideDown(Image& picture);
// Mirrors the picture left to right (across the vertical axis).
void MirrorLeftRight(Image& picture);

enum class RotateFilter { Nearest, Bilinear };

struct RotateOptions {
    // Bilinear applies to 8-bit grey, 24- and 32-bit pictures; other palette pictures always
    // take the nearest pixel, so that they keep their palette.
    RotateFilter filter = RotateFilter::Bilinear;
    // The colour of the corners outside the turned picture (for a palette picture, the nearest
    // palette entry).
    Colour background = Colour::Rgb(255, 255, 255);
};

// The picture turned about its centre by the angle in degrees, counter-clockwise as seen for a
// positive angle. The result holds the whole turned picture: its size is the turned picture's
// bounding box. An angle of less than one degree (after taking whole turns off) leaves the
// picture as it is; quarter turns move pixels exactly. Refused when the result would be larger
// than kMaxPixels.
Result<Image> Rotate(const Image& picture, double degrees, const RotateOptions& options = {});

}  // namespace image
