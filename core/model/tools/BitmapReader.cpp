/*
 * Turns a BMP file into a drawing with one picture item, which carries the file's path and its
 * size in millimetres. The bitmap is decoded for its dimensions and resolution; its pixels are not
 * passed on.
 */
#include "core/model/tools/BitmapReader.h"

#include <cstdint>
#include <span>

#include "core/model/entities/image/DibFile.h"
#include "core/model/entities/image/PackedDib.h"
#include "core/model/tools/TextFileReader.h"

namespace ux {

namespace {

// Metres become millimetres in floating point: 300 pixels at 3000 per metre give 100. The divisor
// must not be zero, which the caller ensures.
double PictureLength(std::int32_t pixels, std::int32_t pixelsPerMetre) { return pixels * 1000.0 / pixelsPerMetre; }

}  // namespace

DrawingRead ReadBmpFile(const std::filesystem::path& file) {
    TextFileReader reader;
    if (!reader.Open(file)) return DrawingRead::CannotRead(file);
    const std::string_view contents = reader.Contents();
    const auto dib =
        ReadDIBFromFile(std::span(reinterpret_cast<const std::uint8_t*>(contents.data()), contents.size()));
    if (!dib) return DrawingRead::Damaged(file, dib.error().message);
    const std::int32_t width = DIBWidth(*dib);
    const std::int32_t height = DIBHeight(*dib);
    const gdi::BITMAPINFOHEADER header = InfoHeaderOf(*dib);

    PictureFile picture{file, width * kMillimetresPerPixelWithoutResolution,
                        height * kMillimetresPerPixelWithoutResolution};
    // Both resolutions must be usable: 3000 across with 0 down keeps the default scale on both
    // sides, so the picture is not distorted.
    if (header.biXPelsPerMeter >= 1 && header.biYPelsPerMeter >= 1) {
        picture.width = PictureLength(width, header.biXPelsPerMeter);
        picture.height = PictureLength(height, header.biYPelsPerMeter);
    }
    DrawingRead read;
    read.items.emplace_back(std::move(picture));
    return read;
}

}  // namespace ux
