/*
 * Supplies 24-bit pictures from three sources: a drawn grey ramp, a file, or a picture of another
 * depth. Loading goes through ToWorkingPicture, so a file of any depth the loader returns ends in
 * the same form. CutPicture relies on that form, since it copies three bytes per pixel.
 */
#include "brisko/WorkingPicture.h"

#include <algorithm>
#include <cstring>

#include "platform/image/Convert.h"
#include "platform/image/ImageFile.h"

namespace brisko {

image::Image MakeSamplePicture() {
    constexpr std::int32_t kWidth = 640, kHeight = 480;
    image::Image picture = image::Image::Create(kWidth, kHeight, 24).value();
    for (std::int32_t y = 0; y < kHeight; ++y) {
        std::uint8_t* pixel = picture.row(y);
        // Dividing by 639, not 640, lets the last column reach exactly 255; column 320 gives 127.
        for (std::int32_t x = 0; x < kWidth; ++x, pixel += 3)
            pixel[0] = pixel[1] = pixel[2] = static_cast<std::uint8_t>(x * 255 / (kWidth - 1));
    }
    return picture;
}

image::Result<image::Image> ToWorkingPicture(const image::Image& picture) {
    if (picture.bitsPerPixel() == 24) return picture;
    return image::ConvertBitDepth(picture, 24);
}

image::Result<image::Image> LoadWorkingPicture(const std::filesystem::path& file) {
    image::Result<image::Image> loaded = image::LoadImage(file);
    // A failed load is handed back as it came, with its error, before the result is dereferenced.
    if (!loaded) return loaded;
    return ToWorkingPicture(*loaded);
}

image::Image CutPicture(const image::Image& picture, std::int32_t width, std::int32_t height) {
    // Each side is limited on its own, so the cut never reads past the source: 800 x 300 cut to
    // 650 x 550 becomes 650 x 300.
    width = std::min(width, picture.width());
    height = std::min(height, picture.height());
    if (width == picture.width() && height == picture.height()) return picture;
    image::Image cut = image::Image::Create(width, height, 24).value();
    for (std::int32_t y = 0; y < height; ++y)
        std::memcpy(cut.row(y), picture.row(y), static_cast<std::size_t>(width) * 3);
    cut.copyAttributesFrom(picture);
    return cut;
}

}  // namespace brisko
