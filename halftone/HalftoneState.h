#pragma once
// The library's one working state, shared by the three exports of a run: the loaded picture,
// the layout and grey plane of HT_Init, and the bitmap being written.
#include <cstdint>
#include <memory>
#include <vector>

#include "halftone/NetBitmap.h"
#include "halftone/OutputLayout.h"
#include "platform/image/Image.h"

namespace halftone {

struct HalftoneState {
    // 24 bits per pixel, rows bottom-up; null when nothing is loaded (or after a cancel).
    image::Image picture;
    double widthMm = 0;    // Wmm
    double heightMm = 0;   // Hmm
    float dotsPerMmX = 0;  // Dx
    float dotsPerMmY = 0;  // Dy
    float scanGapMm = 0;   // G
    int dotSize = 0;
    OutputLayout layout;
    // trunc((B + G + R) / 3) of every pixel, in stored row order (bottom line first). The values
    // are whole numbers 0 to 255, so bytes hold them exactly.
    std::vector<std::uint8_t> greyPlane;
    // Set by HT_Init, taken by HT_HalfTone: a run is ready while it is there.
    std::unique_ptr<NetBitmapFile> output;
};

HalftoneState& State();

// Forgets the picture and everything derived from it; a partial bitmap is removed.
void ForgetRun();

}  // namespace halftone
