/*
 * Maps an image format to its decoder and encoder, and holds the size checks and error texts the
 * codecs share. A caller either walks the table in order to probe unknown data or looks one format
 * up. A decoder passes the size from its header to CheckPictureSize, directly or through
 * NewPicture, before any pixels are allocated. Failures come back as Error values whose text
 * starts with the format's name.
 */
#include "platform/image/detail/Codecs.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace image::detail {

namespace {

// Formats with a signature first, so that trying every format on unknown data reaches the
// decoders that guess from header fields (TGA, WBMP) last.
constexpr std::array kCodecs{
    Codec{ImageFormat::Bmp, DecodeBmp, EncodeBmp},
    Codec{ImageFormat::Png, DecodePng, EncodePng},
    Codec{ImageFormat::Jpeg, DecodeJpeg, EncodeJpeg},
    Codec{ImageFormat::Gif, DecodeGif, EncodeGif},
    Codec{ImageFormat::Tiff, DecodeTiff, EncodeTiff},
    Codec{ImageFormat::Jp2, DecodeJpeg2000, EncodeJp2},
    Codec{ImageFormat::J2k, DecodeJpeg2000, EncodeJ2k},
    Codec{ImageFormat::Ico, DecodeIco, EncodeIco},
    Codec{ImageFormat::Pcx, DecodePcx, EncodePcx},
    Codec{ImageFormat::Pnm, DecodePnm, EncodePnm},
    Codec{ImageFormat::SunRaster, DecodeSunRaster, EncodeSunRaster},
    Codec{ImageFormat::Pgx, DecodePgx, EncodePgx},
    Codec{ImageFormat::Tga, DecodeTga, EncodeTga},
    Codec{ImageFormat::Wbmp, DecodeWbmp, EncodeWbmp},
};

}  // namespace

std::span<const Codec> AllCodecs() { return kCodecs; }

const Codec* CodecFor(ImageFormat format) {
    const auto it =
        std::find_if(kCodecs.begin(), kCodecs.end(), [format](const Codec& c) { return c.format == format; });
    // Null stands for a format without an entry. A found pointer refers into the constant table,
    // so it stays valid for the whole run.
    return it == kCodecs.end() ? nullptr : &*it;
}

Status CheckPictureSize(std::string_view format, std::int64_t width, std::int64_t height, const LoadOptions& options) {
    if (width < 1 || height < 1) return Corrupt(format, "the picture's size is empty or negative");
    // With both sides at most 2^31 - 1, the product stays below 2^62 and fits 64 bits, so the side
    // tests must come first. The lower of the caller's limit and kMaxPixels applies.
    if (width > INT32_MAX || height > INT32_MAX || width * height > std::min(options.maxPixels, kMaxPixels))
        return TooLarge(format, width, height);
    return {};
}

Result<Image> NewPicture(std::string_view format, std::int64_t width, std::int64_t height, int bitsPerPixel,
                         const LoadOptions& options, std::vector<Colour> palette) {
    if (auto size = CheckPictureSize(format, width, height, options); !size) return size.error();
    auto picture = Image::Create(static_cast<std::int32_t>(width), static_cast<std::int32_t>(height), bitsPerPixel,
                                 std::move(palette), options.maxPixels);
    // The kind is kept so that callers can still branch on it; only the text gains the format's
    // name.
    if (!picture) return Error{picture.error().kind, std::string(format) + ": " + picture.error().message};
    return picture;
}

Error Corrupt(std::string_view format, std::string_view what) {
    return MakeError(ErrorKind::Corrupt, std::string(format) + " file is damaged: " + std::string(what));
}

Error Unsupported(std::string_view format, std::string_view what) {
    return MakeError(ErrorKind::Unsupported,
                     std::string(format) + " file uses " + std::string(what) + ", which is not supported");
}

Error TooLarge(std::string_view format, std::int64_t width, std::int64_t height) {
    return MakeError(ErrorKind::TooLarge, std::string(format) + " picture of " + std::to_string(width) + " x " +
                                              std::to_string(height) + " pixels is too large");
}

double DpiFromPixelsPerMetre(double perMetre) { return perMetre > 0 ? perMetre * 0.0254 : 0; }

std::int32_t PixelsPerMetreFromDpi(double dpi) {
    // Written as a negation so that NaN also gives 0.
    if (!(dpi > 0)) return 0;
    // 96 dpi gives 3779.53, stored as 3780, which converts back to 96.012 rather than exactly 96.
    return static_cast<std::int32_t>(std::min(std::lround(dpi / 0.0254), long{INT32_MAX}));
}

}  // namespace image::detail
