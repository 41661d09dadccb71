#pragma once
// The pictures of the image manager: loading them through the image kit, and the processed copy
// that drawing and saving with changes use.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>

#include "core/model/entities/image/PackedDib.h"
#include "platform/image/Image.h"

namespace ux {

// How a picture is shown and engraved.
struct ImageSettings {
    std::int16_t bright = 0;
    std::int16_t contrast = 0;
    std::int16_t imageType = 0;  // 0 as read, 1 grey, 2 dithered, 3 thresholded at 128
    std::int16_t ditherMode = 0;
    std::int32_t dpi = 0;  // 0 or less: no resampling
    bool reverseColour = false;
    bool upsideDown = false;  // mirrored across the horizontal axis
    bool leftRight = false;   // mirrored across the vertical axis
    double rotateAngle = 0;   // degrees, counter-clockwise on screen
};

// A picture of the kit as the packed DIB the manager keeps: its own depth, except that a 32-bit
// picture becomes a 24-bit one laid over white, as the manager keeps no alpha.
image::Result<DibBlock> PictureFromImage(const image::Image& picture);
// A file or the bytes of one, by the hinted image type code first and then by every format.
image::Result<DibBlock> LoadPicture(const std::filesystem::path& file, int imageType);
image::Result<DibBlock> DecodePicture(std::span<const std::uint8_t> bytes);

struct PixelSize {
    std::int32_t width = 0;
    std::int32_t height = 0;
};
// The picture's size in pixels at `dpi` over widthMm x heightMm: trunc(dpi / 25.4 * size), at
// least 1 pixel. Nothing when no resampling is asked (dpi <= 0 or a size not above 0.001 mm);
// an InvalidArgument error when the result would exceed the image kit's limit.
image::Result<std::optional<PixelSize>> ResampledSize(std::int32_t dpi, double widthMm, double heightMm);

// The processed copy of the picture for a target of widthMm x heightMm.
image::Result<DibBlock> BuildWorkingCopy(DibBytes picture, const ImageSettings& settings, double widthMm,
                                         double heightMm);

}  // namespace ux
