#pragma once
// The three steps of a run behind the exports. They may throw (std::bad_alloc); the exports
// catch. Results as in halftone.h.
namespace halftone {

constexpr int kDone = 0;
constexpr int kFailed = 1;
constexpr int kCancelled = 2;

int load_image(const char* path, double widthMm, double heightMm);
int init_halftone(float dotsPerMmX, float dotsPerMmY, float scanGapMm);
int run_halftone(int dotSize);

}  // namespace halftone
