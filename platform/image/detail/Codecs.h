#pragma once
// The decoder and encoder of each format, and helpers they share.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/image/ImageFile.h"

namespace image::detail {

using Bytes = std::vector<std::uint8_t>;
using DecodeFunction = Result<Image> (*)(std::span<const std::uint8_t>, const LoadOptions&);
using EncodeFunction = Result<Bytes> (*)(const Image&, const SaveOptions&);

struct Codec {
    ImageFormat format;
    DecodeFunction decode;
    EncodeFunction encode;
};

// Every codec, in the order in which unknown data is tried.
std::span<const Codec> AllCodecs();
const Codec* CodecFor(ImageFormat format);

// A zero-filled picture for a decoder, refused with a message naming the format when the size
// is empty or beyond the options' limit.
Result<Image> NewPicture(std::string_view format, std::int64_t width, std::int64_t height, int bitsPerPixel,
                         const LoadOptions& options, std::vector<Colour> palette = {});
// Refuses an empty size or one beyond the options' limit before anything is read or allocated.
Status CheckPictureSize(std::string_view format, std::int64_t width, std::int64_t height, const LoadOptions& options);
// A sample of 0..largest scaled to 0..255, rounded.
inline std::uint8_t ScaleToByte(std::uint64_t value, std::uint64_t largest) {
    return static_cast<std::uint8_t>((value * 255 + largest / 2) / largest);
}
Error Corrupt(std::string_view format, std::string_view what);
Error Unsupported(std::string_view format, std::string_view what);
Error TooLarge(std::string_view format, std::int64_t width, std::int64_t height);

// Dots per inch from pixels per metre and back.
double DpiFromPixelsPerMetre(double perMetre);
std::int32_t PixelsPerMetreFromDpi(double dpi);

Result<Image> DecodeBmp(std::span<const std::uint8_t> data, const LoadOptions& options);
Result<Bytes> EncodeBmp(const Image& picture, const SaveOptions& options);
// A DIB block: header, colour masks and table, and pixels at pixelOffset from the block's start
// (nothing: right after the colour table). andMaskFollows: the ICO form, whose height counts
// the colour rows and the transparency mask rows that follow them.
Result<Image> DecodeDib(std::span<const std::uint8_t> block, std::optional<std::size_t> pixelOffset,
                        const LoadOptions& options, bool andMaskFollows = false);
// The packed DIB's header and colour table.
Bytes DibHeaderAndPalette(const Image& picture, std::int32_t storedHeight);

Result<Image> DecodePng(std::span<const std::uint8_t> data, const LoadOptions& options);
Result<Bytes> EncodePng(const Image& picture, const SaveOptions& options);
Result<Image> DecodeJpeg(std::span<const std::uint8_t> data, const LoadOptions& options);
Result<Bytes> EncodeJpeg(const Image& picture, const SaveOptions& options);
Result<Image> DecodeTiff(std::span<const std::uint8_t> data, const LoadOptions& options);
Result<Bytes> EncodeTiff(const Image& picture, const SaveOptions& options);
Result<Image> DecodeGif(std::span<const std::uint8_t> data, const LoadOptions& options);
Result<Bytes> EncodeGif(const Image& picture, const SaveOptions& options);
Result<Image> DecodeJpeg2000(std::span<const std::uint8_t> data, const LoadOptions& options);
Result<Bytes> EncodeJp2(const Image& picture, const SaveOptions& options);
Result<Bytes> EncodeJ2k(const Image& picture, const SaveOptions& options);
Result<Image> DecodeIco(std::span<const std::uint8_t> data, const LoadOptions& options);
Result<Bytes> EncodeIco(const Image& picture, const SaveOptions& options);
Result<Image> DecodeTga(std::span<const std::uint8_t> data, const LoadOptions& options);
Result<Bytes> EncodeTga(const Image& picture, const SaveOptions& options);
Result<Image> DecodePcx(std::span<const std::uint8_t> data, const LoadOptions& options);
Result<Bytes> EncodePcx(const Image& picture, const SaveOptions& options);
Result<Image> DecodeWbmp(std::span<const std::uint8_t> data, const LoadOptions& options);
Result<Bytes> EncodeWbmp(const Image& picture, const SaveOptions& options);
Result<Image> DecodePnm(std::span<const std::uint8_t> data, const LoadOptions& options);
Result<Bytes> EncodePnm(const Image& picture, const SaveOptions& options);
Result<Image> DecodeSunRaster(std::span<const std::uint8_t> data, const LoadOptions& options);
Result<Bytes> EncodeSunRaster(const Image& picture, const SaveOptions& options);
Result<Image> DecodePgx(std::span<const std::uint8_t> data, const LoadOptions& options);
Result<Bytes> EncodePgx(const Image& picture, const SaveOptions& options);

}  // namespace image::detail
