#pragma once
// Colour adjustments that keep a picture's size: brightness and contrast, inversion, grey.
#include "platform/image/Image.h"

namespace image {

// Every colour value v (the three channels of each pixel, or of each palette entry of a palette
// picture) becomes trunc((v - 128) * (100 + contrast) / 100 + brightness + 128), clamped to 0..255.
// Brightness 0 and contrast 0 leave the picture as it is.
void AdjustBrightnessContrast(Image& picture, int brightness, int contrast);

// Every colour value v becomes 255 - v (palette entries of a palette picture); alpha stays.
void Invert(Image& picture);

// Grey = (306 R + 601 G + 117 B) / 1024. A picture of more than 8 bits per pixel becomes an 8-bit
// grey picture; a palette picture keeps its pixels and gets grey entries. Transparent parts are
// laid over white first, so that a transparent background reads as white paper and not as the
// colour that happens to be stored under it.
Image ConvertToGrey(const Image& picture);

// An 8-bit picture with the 256-entry grey ramp whose bytes are the grey values of the pixels
// (transparent parts over white): the form in which grey pixels are written to files.
Image ToGreyLevels(const Image& picture);

// The grey value of every pixel, row after row from the top (transparent parts over white).
std::vector<std::uint8_t> GreyValues(const Image& picture);

}  // namespace image
