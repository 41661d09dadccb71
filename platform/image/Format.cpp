/*
 * Works out a picture's file format from its extension or from its bytes, and gives the extension
 * and name that belong to a format. One table serves both directions between extension and format.
 * DetectFormat goes through signatures first and leaves the formats without one to header checks
 * at the end, where the fields must make sense together and fit the size of the data. The
 * functions keep no state, and input that matches nothing gives Unknown.
 */
#include "platform/image/Format.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <string>

#include "platform/image/detail/ByteReader.h"

namespace image {

namespace {

struct ExtensionRow {
    std::string_view extension;
    ImageFormat format;
};

// Extensions are in lower case because FormatFromExtension lowers its input before comparing. The
// order within a format matters: FormatExtension returns the first row, so "jpg" has to stay ahead
// of "jpeg".
constexpr std::array kExtensions{
    ExtensionRow{"bmp", ImageFormat::Bmp},       ExtensionRow{"dib", ImageFormat::Bmp},
    ExtensionRow{"gif", ImageFormat::Gif},       ExtensionRow{"jpg", ImageFormat::Jpeg},
    ExtensionRow{"jpeg", ImageFormat::Jpeg},     ExtensionRow{"jpe", ImageFormat::Jpeg},
    ExtensionRow{"jfif", ImageFormat::Jpeg},     ExtensionRow{"png", ImageFormat::Png},
    ExtensionRow{"ico", ImageFormat::Ico},       ExtensionRow{"cur", ImageFormat::Ico},
    ExtensionRow{"tif", ImageFormat::Tiff},      ExtensionRow{"tiff", ImageFormat::Tiff},
    ExtensionRow{"tga", ImageFormat::Tga},       ExtensionRow{"pcx", ImageFormat::Pcx},
    ExtensionRow{"wbmp", ImageFormat::Wbmp},     ExtensionRow{"wmf", ImageFormat::Wmf},
    ExtensionRow{"emf", ImageFormat::Wmf},       ExtensionRow{"jp2", ImageFormat::Jp2},
    ExtensionRow{"j2k", ImageFormat::J2k},       ExtensionRow{"jpc", ImageFormat::J2k},
    ExtensionRow{"j2c", ImageFormat::J2k},       ExtensionRow{"pgx", ImageFormat::Pgx},
    ExtensionRow{"pnm", ImageFormat::Pnm},       ExtensionRow{"pbm", ImageFormat::Pnm},
    ExtensionRow{"pgm", ImageFormat::Pnm},       ExtensionRow{"ppm", ImageFormat::Pnm},
    ExtensionRow{"ras", ImageFormat::SunRaster}, ExtensionRow{"sun", ImageFormat::SunRaster},
};

// A signature containing a zero byte must be passed with its length: built from a plain literal,
// the view ends at the first zero, and "MM\0*" would match anything starting with "MM".
bool StartsWith(std::span<const std::uint8_t> data, std::string_view signature) {
    return data.size() >= signature.size() && std::memcmp(data.data(), signature.data(), signature.size()) == 0;
}

// TGA has no signature: accept a header whose fields are all in range and whose pixels fit the
// file (a version 2 file is recognised by its footer).
bool LooksLikeTga(std::span<const std::uint8_t> data) {
    // The 18 bytes compared are the 17 characters and the literal's closing zero, which is part of
    // the footer.
    if (data.size() >= 44 && std::memcmp(data.data() + data.size() - 18, "TRUEVISION-XFILE.", 18) == 0) return true;
    if (data.size() < 18) return false;
    const std::uint8_t colourMapType = data[1];
    const std::uint8_t type = data[2];
    const std::uint8_t depth = data[16];
    const std::uint8_t descriptor = data[17];
    const bool typeOk = type == 1 || type == 2 || type == 3 || type == 9 || type == 10 || type == 11;
    const bool depthOk = depth == 8 || depth == 15 || depth == 16 || depth == 24 || depth == 32;
    if (colourMapType > 1 || !typeOk || !depthOk || (descriptor & 0xC0) != 0) return false;
    // Types 1 and 9 are the colour-mapped ones: they must come with a map, and the other types
    // without.
    if ((type == 1 || type == 9) != (colourMapType == 1)) return false;
    const unsigned width = data[12] | (data[13] << 8);
    const unsigned height = data[14] | (data[15] << 8);
    if (width == 0 || height == 0) return false;
    // Map size is the entry count times the bytes per entry, rounded up: 256 entries of 24 bits
    // take 768 bytes.
    const std::size_t mapBytes = colourMapType ? (data[5] | (data[6] << 8)) * ((data[7] + 7u) / 8) : 0;
    const std::size_t minimum = 18 + data[0] + mapBytes;
    // Types 9 to 11 are run-length coded, so their pixel size is not known from the header; at
    // least one byte after the map is all that can be asked.
    if (type >= 9) return data.size() > minimum;
    // A 10 x 10 picture of 24 bits without identification field or map needs 18 + 300 = 318 bytes.
    // More is accepted, as data may follow the pixels. The product is formed in std::size_t
    // because 65535 x 65535 pixels of 4 bytes exceed 32 bits.
    return data.size() >= minimum + std::size_t{width} * height * ((depth + 7u) / 8);
}

// ICO and CUR: a count of pictures and a first directory entry that lies inside the file
// (a TGA without colour map can start with the same four bytes).
bool LooksLikeIco(std::span<const std::uint8_t> data) {
    detail::ByteReader reader(data);
    // The caller has already compared these four bytes, which tell icon from cursor.
    reader.skip(4);
    const std::uint16_t count = reader.u16le();
    reader.skip(8);
    const std::uint32_t size = reader.u32le();
    const std::uint32_t offset = reader.u32le();
    // The failure test has to come first: it also guards data[9], the reserved byte of the first
    // entry, against data that is too short.
    if (reader.failed() || count == 0 || data[9] != 0) return false;
    // Picture data can start only after the directory of 6 + 16 * count bytes, at 38 for two
    // pictures. Testing the offset against the data size before subtracting keeps the difference
    // from wrapping around.
    return offset >= 6u + 16u * count && offset <= data.size() && size <= data.size() - offset && size > 0;
}

// WBMP type 0: two zero bytes, the width and height as multi-byte integers, then exactly the
// packed rows.
bool LooksLikeWbmp(std::span<const std::uint8_t> data) {
    if (data.size() < 4 || data[0] != 0 || data[1] != 0) return false;
    detail::ByteReader reader(data);
    reader.skip(2);
    const auto width = reader.multiByteInteger();
    const auto height = reader.multiByteInteger();
    if (!width || !height || *width == 0 || *height == 0) return false;
    // Two zero bytes prove little, so the size must match exactly: 10 x 5 pixels take 2 bytes a
    // row and leave 10 bytes after the header.
    return reader.remaining() == (*width + 7) / 8 * *height;
}

}  // namespace

ImageFormat FormatFromExtension(std::string_view extension) {
    if (!extension.empty() && extension.front() == '.') extension.remove_prefix(1);
    std::string lower(extension);
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char above 127 can have.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const auto& row : kExtensions)
        if (row.extension == lower) return row.format;
    return ImageFormat::Unknown;
}

// The order of the tests matters. An icon signature whose directory does not hold up falls through
// to the later tests, and TGA is tried before WBMP because both can begin with two zero bytes. No
// branch returns Wmf.
ImageFormat DetectFormat(std::span<const std::uint8_t> data) {
    if (StartsWith(data, "BM")) return ImageFormat::Bmp;
    if (StartsWith(data, "\x89PNG\r\n\x1a\n")) return ImageFormat::Png;
    if (StartsWith(data, "\xFF\xD8\xFF")) return ImageFormat::Jpeg;
    if (StartsWith(data, "GIF87a") || StartsWith(data, "GIF89a")) return ImageFormat::Gif;
    if (StartsWith(data, "II*") || StartsWith(data, std::string_view("MM\0*", 4))) return ImageFormat::Tiff;
    if (StartsWith(data, std::string_view("\0\0\0\x0CjP  \r\n\x87\n", 12))) return ImageFormat::Jp2;
    if (StartsWith(data, "\xFF\x4F\xFF\x51")) return ImageFormat::J2k;
    if ((StartsWith(data, std::string_view("\0\0\1\0", 4)) || StartsWith(data, std::string_view("\0\0\2\0", 4))) &&
        LooksLikeIco(data))
        return ImageFormat::Ico;
    if (StartsWith(data, "\x59\xA6\x6A\x95")) return ImageFormat::SunRaster;
    if (StartsWith(data, "PG ML") || StartsWith(data, "PG LM")) return ImageFormat::Pgx;
    // The digit alone would let ordinary text such as "P1x" through; white space must follow it.
    if (data.size() >= 3 && data[0] == 'P' && data[1] >= '1' && data[1] <= '6' && std::isspace(data[2]))
        return ImageFormat::Pnm;
    // PCX has only one fixed byte, so the full 128-byte header and plausible version, encoding and
    // bit-depth fields are required as well.
    if (data.size() >= 128 && data[0] == 0x0A && data[1] <= 5 && data[2] <= 1 &&
        (data[3] == 1 || data[3] == 2 || data[3] == 4 || data[3] == 8))
        return ImageFormat::Pcx;
    if (LooksLikeTga(data)) return ImageFormat::Tga;
    if (LooksLikeWbmp(data)) return ImageFormat::Wbmp;
    return ImageFormat::Unknown;
}

// The view points at a string literal in the table, so it stays valid for the whole run.
std::string_view FormatExtension(ImageFormat format) {
    if (format == ImageFormat::Unknown) return {};
    for (const auto& row : kExtensions)
        if (row.format == format) return row.extension;  // the first row of a format is its usual one
    return {};
}

std::string_view FormatName(ImageFormat format) {
    switch (format) {
    case ImageFormat::Bmp:
        return "BMP";
    case ImageFormat::Gif:
        return "GIF";
    case ImageFormat::Jpeg:
        return "JPEG";
    case ImageFormat::Png:
        return "PNG";
    case ImageFormat::Ico:
        return "ICO";
    case ImageFormat::Tiff:
        return "TIFF";
    case ImageFormat::Tga:
        return "TGA";
    case ImageFormat::Pcx:
        return "PCX";
    case ImageFormat::Wbmp:
        return "WBMP";
    case ImageFormat::Wmf:
        return "WMF";
    case ImageFormat::Jp2:
        return "JP2";
    case ImageFormat::J2k:
        return "J2K";
    case ImageFormat::Pgx:
        return "PGX";
    case ImageFormat::Pnm:
        return "PNM";
    case ImageFormat::SunRaster:
        return "Sun raster";
    case ImageFormat::Unknown:
        break;
    }
    // Also reached by numbers cast to ImageFormat that have no enumerator.
    return "unknown";
}

// Codes cast from outside the enum, such as -1 or 16, come out as unsupported. A format added
// after SunRaster needs the upper bound raised.
bool IsSupportedFormat(ImageFormat format) {
    const int code = static_cast<int>(format);
    return code >= 1 && code <= 15 && format != ImageFormat::Wmf;
}

}  // namespace image
