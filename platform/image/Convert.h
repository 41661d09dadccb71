#pragma once
// Conversion between bit depths and reduction of the number of colours.
#include "platform/image/Image.h"

namespace image {

// The picture at another depth (1, 4, 8, 24 or 32 bits per pixel):
// - to 24 bits, transparent parts are laid over the background;
// - to 32 bits, transparency (alpha, transparent palette entries or colour) becomes alpha;
// - to a palette depth, a picture with no more colours than the depth holds keeps its exact
//   colours; one with more is reduced (ReduceColours), and to 1 bit it is thresholded at 128
//   into black (entry 0) and white (entry 1).
// An unsupported depth gives an InvalidArgument error.
Result<Image> ConvertBitDepth(const Image& picture, int bitsPerPixel, Colour background = Colour::Rgb(255, 255, 255));

// A palette picture of at most maxColours (2..256) colours chosen by median cut over the
// picture's colours, each pixel taking the nearest of them; the depth is the smallest of 1, 4
// and 8 bits that holds the palette. A picture that already has few enough colours keeps them
// exactly.
Result<Image> ReduceColours(const Image& picture, int maxColours);

}  // namespace image
