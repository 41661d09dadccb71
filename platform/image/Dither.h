#pragma once
// Turning a picture into black and white (1 bit per pixel, entry 0 black, entry 1 white): by a
// threshold or by one of the dithering methods. The picture is made grey first (ConvertToGrey);
// a picture that already has 1 bit per pixel is returned unchanged.
#include "platform/image/Image.h"

namespace image {

// Numbered as the image settings store them; any other number means Floyd-Steinberg.
enum class DitherMethod : int {
    FloydSteinberg = 0,
    Ordered = 1,  // ordered dithering, 4 x 4 matrix, grey quantised to 17 levels
    Burkes = 2,
    Stucki = 3,
    JarvisJudiceNinke = 4,
    Sierra = 5,
    StevensonArce = 6,
    Bayer = 7,  // ordered dithering against the 4 x 4 Bayer threshold map
};

DitherMethod DitherMethodFromCode(int code);

// Error diffusion: a grey value (with the error carried to it) of 128 or less becomes black,
// above it white, and the difference is spread over the neighbours by the method's weights.
Image Dither(const Image& picture, DitherMethod method = DitherMethod::FloydSteinberg);

// White where grey > level, else black.
Image Threshold(const Image& picture, std::uint8_t level = 128);

}  // namespace image
