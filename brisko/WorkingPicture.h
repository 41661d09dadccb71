#pragma once
// The working picture: true colour (24 bits), as opened, as the sample, and cut to what the
// window holds.
#include <cstdint>
#include <filesystem>

#include "platform/image/Image.h"

namespace brisko {

// The window's picture area holds at most this many columns and rows; the rest of a larger
// picture is neither shown nor processed.
inline constexpr std::int32_t kMaxPictureWidth = 650;
inline constexpr std::int32_t kMaxPictureHeight = 550;

// The picture the window opens with: 640 x 480, a grey ramp from black at the left to white at
// the right.
image::Image MakeSamplePicture();

// A picture file (BMP, JPEG or any other the image kit reads) as a 24-bit picture.
image::Result<image::Image> LoadWorkingPicture(const std::filesystem::path& file);
// Any picture as a 24-bit one (transparent parts over white).
image::Result<image::Image> ToWorkingPicture(const image::Image& picture);

// The top-left part of a 24-bit picture, at most width x height pixels.
image::Image CutPicture(const image::Image& picture, std::int32_t width, std::int32_t height);

}  // namespace brisko
