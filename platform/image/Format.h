#pragma once
// The file formats the kit knows, numbered with the image type codes that the rest of the
// system passes around (0: none named, try every format).
#include <cstdint>
#include <span>
#include <string_view>

namespace image {

enum class ImageFormat : int {
    Unknown = 0,
    Bmp = 1,
    Gif = 2,
    Jpeg = 3,
    Png = 4,
    Ico = 5,
    Tiff = 6,
    Tga = 7,
    Pcx = 8,
    Wbmp = 9,
    Wmf = 10,  // Windows metafiles: vector pictures, not read by this kit
    Jp2 = 11,  // JPEG 2000 in its JP2 file box
    J2k = 12,  // a bare JPEG 2000 code stream
    Pgx = 13,
    Pnm = 14,
    SunRaster = 15,
};

// The format of a file extension, with or without its dot, in any case; Unknown when none.
ImageFormat FormatFromExtension(std::string_view extension);
// The format whose signature the bytes start with; Unknown when none matches. Formats without
// a signature (TGA, WBMP) are recognised by a header check that fits the data's size.
ImageFormat DetectFormat(std::span<const std::uint8_t> data);
// The usual extension of the format's files, without the dot ("bmp", "jpg", "tif", ...); empty
// for Unknown.
std::string_view FormatExtension(ImageFormat format);
// "BMP", "GIF", ... for messages.
std::string_view FormatName(ImageFormat format);
// Whether the kit reads and writes the format (every one but Unknown and Wmf).
bool IsSupportedFormat(ImageFormat format);

}  // namespace image
