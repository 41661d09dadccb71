#pragma once
// The exported C interface of halftone: one picture in, a 1-bit halftone bitmap "net.bmp" out,
// built from a rotated screen of round dots at the machine's dot pitch.
//
// Call HT_LoadImage, HT_Init and HT_HalfTone once each, in that order, for every picture. The
// bitmap lives in the data folder under the name "net.bmp"; it appears there only when
// HT_HalfTone answers 0, complete. Its rows are stored top line first, so the picture it holds is
// upside down. A caller reads it only after a result of 0.
//
// Results: 0 done, 1 failed (a message box has said why), 2 the operator cancelled (no net.bmp,
// and the next run starts again with HT_LoadImage). No exception leaves these functions. Every
// name is plain, as the Linux linker gives it.
#define HALFTONE_API __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

// Decodes a BMP, JPEG, GIF or Targa file, chosen by the extension in any letter case, and
// records the picture's size on the drawing in millimetres.
HALFTONE_API int HT_LoadImage(const char* path, double widthMm, double heightMm);
// Records the output resolution in dots per millimetre and the scan gap in millimetres, removes
// an old net.bmp and starts the new one.
HALFTONE_API int HT_Init(float dotsPerMmX, float dotsPerMmY, float scanGapMm);
// Screens the picture with a dot size of 1, 2 or 3 while the progress window shows.
HALFTONE_API int HT_HalfTone(int dotSize);

#ifdef __cplusplus
}
#endif
