/*
 * Moves pictures between files, memory and the codecs. Loading reads the whole file, then tries
 * decoders in order of likelihood until one succeeds; saving encodes completely in memory before
 * the target file is touched. The path functions settle an Unknown format from the extension and
 * then rely on DecodeImage or EncodeImage. Failures come back as errors with a kind, and those
 * raised here about a file quote its path.
 */
#include "platform/image/ImageFile.h"

#include <cstdio>
#include <fstream>
#include <optional>
#include <string_view>
#include <system_error>

#include "platform/image/detail/Codecs.h"
#include "platform/win/AtomicFile.h"

namespace image {

namespace {

std::string PathText(const std::filesystem::path& file) {
    std::string text(1, '"');
    text += file.string();
    text += '"';
    return text;
}

ImageFormat FormatOfPath(const std::filesystem::path& file) { return FormatFromExtension(file.extension().string()); }

}  // namespace

Result<Image> DecodeImage(std::span<const std::uint8_t> data, ImageFormat hint, const LoadOptions& options) {
    if (data.empty()) return MakeError(ErrorKind::UnknownFormat, "the file is empty");
    const detail::Codec* detected = detail::CodecFor(DetectFormat(data));
    std::vector<const detail::Codec*> order;
    const auto add = [&order](const detail::Codec* codec) {
        // Null stands for a format without a codec and is skipped, so callers can pass a lookup's
        // result straight in. Codecs that share a decode function count as one, which keeps the
        // same decoder from running twice on the same data.
        if (!codec) return;
        for (const detail::Codec* tried : order)
            if (tried->decode == codec->decode) return;
        order.push_back(codec);
    };
    // The order of the add calls is the order of the attempts: the hint, the detected format, then
    // the rest.
    add(detail::CodecFor(hint));
    if (options.hintedFormatOnly) {
        // Without a codec for the hint there is nothing to try, and falling through would break
        // the promise to stay with one format.
        if (order.empty()) return MakeError(ErrorKind::UnknownFormat, "no picture format was named");
        return order.front()->decode(data, options);
    }
    add(detected);
    for (const detail::Codec& codec : detail::AllCodecs()) add(&codec);

    std::optional<Error> reported;
    for (const detail::Codec* codec : order) {
        auto picture = codec->decode(data, options);
        // Errors from the remaining decoders are dropped, because a mismatch there says nothing
        // about what is wrong with the file.
        if (picture) return picture;
        // The error worth showing is that of the format the data looks like, else the hinted one.
        if (detected ? codec->decode == detected->decode : codec->format == hint) reported = picture.error();
    }
    if (reported) return *reported;
    return MakeError(ErrorKind::UnknownFormat, "the data is no picture in any format that can be read");
}

Result<Image> LoadImage(const std::filesystem::path& file, ImageFormat hint, const LoadOptions& options) {
    auto bytes = ReadFileBytes(file);
    if (!bytes) return bytes.error();
    // The extension is only a first guess, unless hintedFormatOnly is set: then it alone decides
    // which decoder runs.
    if (hint == ImageFormat::Unknown) hint = FormatOfPath(file);
    auto picture = DecodeImage(*bytes, hint, options);
    // The kind is kept so that callers can still tell the cases apart; only the text gains the
    // path. Errors from ReadFileBytes name the file already and pass through unchanged.
    if (!picture) return Error{picture.error().kind, PathText(file) + ": " + picture.error().message};
    return picture;
}

Result<std::vector<std::uint8_t>> EncodeImage(const Image& picture, ImageFormat format, const SaveOptions& options) {
    if (picture.isNull()) return MakeError(ErrorKind::InvalidArgument, "there is no picture to write");
    const detail::Codec* codec = detail::CodecFor(format);
    if (!codec)
        return MakeError(ErrorKind::Unsupported,
                         "pictures cannot be written in the " + std::string(FormatName(format)) + " format");
    return codec->encode(picture, options);
}

Status SaveImage(const Image& picture, const std::filesystem::path& file, ImageFormat format,
                 const SaveOptions& options) {
    if (format == ImageFormat::Unknown) format = FormatOfPath(file);
    if (format == ImageFormat::Unknown)
        return MakeError(ErrorKind::InvalidArgument, PathText(file) + ": the extension names no picture format");
    // An encoding error returns here, before anything is written.
    auto bytes = EncodeImage(picture, format, options);
    if (!bytes) return bytes.error();
    // Written beside the target and renamed over it, so that a failed write leaves an existing
    // file as it was.
    const std::string_view content(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    // content only borrows the encoded bytes, so they must stay alive until this call returns.
    if (const win::ReplaceResult replaced = win::ReplaceFileAtomically(file, content); !replaced)
        return MakeError(ErrorKind::FileError, replaced.message);
    return {};
}

Result<std::vector<std::uint8_t>> ReadFileBytes(const std::filesystem::path& file) {
    std::error_code error;
    // The error_code overload reports trouble as false instead of throwing, so a missing file and
    // a directory end here alike.
    if (!std::filesystem::is_regular_file(file, error))
        return MakeError(ErrorKind::FileError, PathText(file) + " is no readable file");
    std::ifstream in(file, std::ios::binary);
    if (!in) return MakeError(ErrorKind::FileError, PathText(file) + " could not be opened");
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    // tellg answers -1 when the stream has failed, which must be caught before the size is cast to
    // an unsigned count.
    if (size < 0) return MakeError(ErrorKind::FileError, PathText(file) + " could not be read");
    if (size > (std::streamoff{1} << 31)) return MakeError(ErrorKind::TooLarge, PathText(file) + " is too large");
    in.seekg(0, std::ios::beg);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    // A read that ends short of the measured size sets the fail state, so a file that shrank
    // meanwhile is reported, not returned half filled. An empty file passes and gives an empty
    // vector.
    if (!in.read(reinterpret_cast<char*>(bytes.data()), size))
        return MakeError(ErrorKind::FileError, PathText(file) + " could not be read");
    return bytes;
}

}  // namespace image
