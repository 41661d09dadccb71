#pragma once
// Windows bitmaps (.bmp): one picture, sized by the resolution its file gives.
#include <filesystem>

#include "core/model/tools/DrawingContents.h"

namespace ux {

// 0.1 mm a pixel for files that give no resolution.
inline constexpr double kMillimetresPerPixelWithoutResolution = 0.1;

// One picture of the file, width pixels / horizontal pixels per metre x 1000 mm wide and likewise
// high; when either resolution is below 1 pixel per metre, 0.1 mm a pixel both ways. Fails when the
// file cannot be read or holds no picture that the bitmap reader takes.
DrawingRead ReadBmpFile(const std::filesystem::path& file);

}  // namespace ux
