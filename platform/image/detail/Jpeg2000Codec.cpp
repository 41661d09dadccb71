// JPEG 2000 code streams and JP2 files through OpenJPEG, over memory.
#include <openjpeg.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "platform/image/Adjust.h"
#include "platform/image/Convert.h"
#include "platform/image/detail/ByteReader.h"
#include "platform/image/detail/Codecs.h"

namespace image::detail {

namespace {

constexpr std::string_view kJpeg2000 = "JPEG 2000";
constexpr std::uint8_t kJp2Signature[] = {0, 0, 0, 0x0C, 'j', 'P', ' ', ' ', 0x0D, 0x0A, 0x87, 0x0A};
constexpr std::uint8_t kCodeStreamSignature[] = {0xFF, 0x4F, 0xFF, 0x51};
// The arithmetic coder can make a picture of one colour from next to nothing, so the format
// bounds no expansion; as for JPEG, a file must hold a byte for every this many pixels, which
// keeps a small file from making the decoder allocate for a huge picture.
constexpr std::int64_t kMostPixelsPerByte = 8192;

// The state OpenJPEG's callbacks share through their user pointer. A set output means writing,
// otherwise input is read. Neither buffer is owned, and the object must stay in place until the
// stream and codec using it are destroyed.
struct Stream {
    std::span<const std::uint8_t> input;
    Bytes* output = nullptr;
    std::uint64_t position = 0;
    std::string message;

    std::uint64_t size() const { return output ? output->size() : input.size(); }
};

OPJ_SIZE_T ReadStream(void* buffer, OPJ_SIZE_T count, void* user) {
    auto* s = static_cast<Stream*>(user);
    // OpenJPEG's sign for the end of the data is -1 rather than 0.
    if (s->position >= s->input.size()) return static_cast<OPJ_SIZE_T>(-1);
    const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(count, s->input.size() - s->position));
    std::memcpy(buffer, s->input.data() + s->position, n);
    s->position += n;
    return n;
}

OPJ_SIZE_T WriteStream(void* buffer, OPJ_SIZE_T count, void* user) {
    auto* s = static_cast<Stream*>(user);
    // Grows only when the write passes the end, since OpenJPEG goes back to fill in box lengths.
    // Writing 4 bytes at position 40 of 100 leaves the size at 100; after a skip past the end,
    // resize fills the gap with zeros.
    if (s->output->size() < s->position + count) s->output->resize(s->position + count);
    std::memcpy(s->output->data() + s->position, buffer, count);
    s->position += count;
    return count;
}

OPJ_OFF_T SkipStream(OPJ_OFF_T count, void* user) {
    auto* s = static_cast<Stream*>(user);
    // Moving back past the start is refused with -1, and the position stays as it was.
    if (count < 0 && static_cast<std::uint64_t>(-count) > s->position) return -1;
    // A reader may go up to the end but not beyond it, while a writer may, because WriteStream
    // fills the gap.
    if (!s->output && count > 0 && s->position + static_cast<std::uint64_t>(count) > s->size()) return -1;
    // A negative count wraps when made unsigned, and the addition wraps back: from position 10, a
    // count of -4 gives 6.
    s->position += static_cast<std::uint64_t>(count);
    return count;
}

OPJ_BOOL SeekStream(OPJ_OFF_T position, void* user) {
    auto* s = static_cast<Stream*>(user);
    // The same limits as in SkipStream, but for an absolute position; the end itself is allowed.
    if (position < 0 || (!s->output && static_cast<std::uint64_t>(position) > s->size())) return OPJ_FALSE;
    s->position = static_cast<std::uint64_t>(position);
    return OPJ_TRUE;
}

void KeepMessage(const char* text, void* user) {
    auto* s = static_cast<Stream*>(user);
    // Keeps the first error reported and ignores those after it. Trailing newlines are cut so that
    // the text fits into a one-line message.
    if (s->message.empty() && text) {
        s->message = text;
        while (!s->message.empty() && s->message.back() == '\n') s->message.pop_back();
    }
}

void IgnoreMessage(const char*, void*) {}

struct CodecCloser {
    void operator()(opj_codec_t* codec) const { opj_destroy_codec(codec); }
};
struct StreamCloser {
    void operator()(opj_stream_t* stream) const { opj_stream_destroy(stream); }
};
struct ImageCloser {
    void operator()(opj_image_t* image) const { opj_image_destroy(image); }
};
using CodecHandle = std::unique_ptr<opj_codec_t, CodecCloser>;
using StreamHandle = std::unique_ptr<opj_stream_t, StreamCloser>;
using ImageHandle = std::unique_ptr<opj_image_t, ImageCloser>;

// Connects the callbacks above to a new OpenJPEG stream. The result may be null, which both
// callers test before use.
StreamHandle MakeStream(Stream& s, bool reading) {
    StreamHandle stream(opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, reading ? OPJ_TRUE : OPJ_FALSE));
    if (!stream) return stream;
    // The null is the function for freeing the user data: s belongs to the caller, and OpenJPEG
    // must not release it.
    opj_stream_set_user_data(stream.get(), &s, nullptr);
    if (reading) {
        // OpenJPEG needs the total length to know how many bytes are left, as it cannot ask the
        // callbacks for it.
        opj_stream_set_user_data_length(stream.get(), s.input.size());
        opj_stream_set_read_function(stream.get(), ReadStream);
    } else {
        opj_stream_set_write_function(stream.get(), WriteStream);
    }
    opj_stream_set_skip_function(stream.get(), SkipStream);
    opj_stream_set_seek_function(stream.get(), SeekStream);
    return stream;
}

void SetHandlers(opj_codec_t* codec, Stream& s) {
    opj_set_error_handler(codec, KeepMessage, &s);
    opj_set_warning_handler(codec, IgnoreMessage, &s);
    opj_set_info_handler(codec, IgnoreMessage, &s);
}

Error Failure(const Stream& s, std::string_view what) {
    // The library's own message is preferred as the more precise one; what is used when no message
    // was kept.
    return Corrupt(kJpeg2000, s.message.empty() ? what : std::string_view(s.message));
}

// A component's sample at a picture position, scaled to 0..255 (components may be subsampled).
class ComponentReader {
public:
    // Keeps a reference to the component, so the decoded image must outlive the reader. Width and
    // height are those of the whole picture, not of the component.
    ComponentReader(const opj_image_comp_t& c, std::uint32_t width, std::uint32_t height)
        : c_(c), width_(width), height_(height) {
        // The clamp keeps the shifts below in range. 12 bits give a largest value of 4095.
        const std::uint32_t precision = std::clamp<std::uint32_t>(c.prec, 1, 16);
        max_ = (std::int64_t{1} << precision) - 1;
        // Signed samples are moved up to start at 0: with 8 bits, -128..127 plus 128 becomes
        // 0..255.
        offset_ = c.sgnd ? std::int64_t{1} << (precision - 1) : 0;
    }
    std::uint8_t operator()(std::uint32_t x, std::uint32_t y) const {
        // Picks the nearest stored sample at or before the position. With a picture width of 8 and
        // a component width of 4, x = 5 reads column 2. The product is taken in 64 bits, and c_.w
        // must not be 0.
        const std::uint64_t cx = std::min<std::uint64_t>(std::uint64_t{x} * c_.w / width_, c_.w - 1);
        const std::uint64_t cy = std::min<std::uint64_t>(std::uint64_t{y} * c_.h / height_, c_.h - 1);
        // Decoded values can fall slightly outside their range after lossy compression, so they
        // are clamped before scaling.
        const std::int64_t v = std::clamp<std::int64_t>(c_.data[cy * c_.w + cx] + offset_, 0, max_);
        return ScaleToByte(static_cast<std::uint64_t>(v), static_cast<std::uint64_t>(max_));
    }

private:
    const opj_image_comp_t& c_;
    std::uint32_t width_, height_;
    std::int64_t max_ = 255, offset_ = 0;
};

Result<Image> ToPicture(const opj_image_t& decoded, const LoadOptions& options) {
    const std::uint32_t width = decoded.x1 - decoded.x0;
    const std::uint32_t height = decoded.y1 - decoded.y0;
    // Components beyond the fourth are ignored.
    const std::uint32_t count = std::min<std::uint32_t>(decoded.numcomps, 4);
    // ComponentReader relies on these conditions: it reads data unchecked, subtracts 1 from both
    // sizes and handles at most 16 bits.
    for (std::uint32_t i = 0; i < count; ++i)
        if (!decoded.comps[i].data || decoded.comps[i].w == 0 || decoded.comps[i].h == 0 || decoded.comps[i].prec > 16)
            return Corrupt(kJpeg2000, "a colour component is missing or invalid");
    // The count alone decides the layout: 1 is grey in 8 bits, 2 grey with alpha in 32, 3 colour
    // in 24 and 4 colour with alpha in 32.
    const bool grey = count <= 2;
    const bool alpha = count == 2 || count == 4;
    auto made = NewPicture(kJpeg2000, width, height, grey && !alpha ? 8 : alpha ? 32 : 24, options);
    if (!made) return made;
    Image& picture = *made;
    std::vector<ComponentReader> readers;
    for (std::uint32_t i = 0; i < count; ++i) readers.emplace_back(decoded.comps[i], width, height);
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x) {
            const auto px = static_cast<std::int32_t>(x);
            const auto py = static_cast<std::int32_t>(y);
            // Opaque grey has one byte per pixel, so the level is stored directly in the row.
            if (grey && !alpha) {
                picture.row(py)[x] = readers[0](x, y);
                continue;
            }
            // Grey with alpha repeats its level in red, green and blue. Alpha is the last
            // component, number 1 of 2 or 3 of 4.
            const std::uint8_t r = readers[0](x, y);
            const std::uint8_t g = grey ? r : readers[1](x, y);
            const std::uint8_t b = grey ? r : readers[2](x, y);
            picture.setPixelAt(px, py, Colour::Rgb(r, g, b, alpha ? readers[count - 1](x, y) : 255));
        }
    picture.setHasAlpha(alpha);
    return made;
}

// The picture as OpenJPEG components: grey, RGB or RGBA, 8 bits each.
ImageHandle ToComponents(const Image& picture) {
    // Grey with transparency is not written as two components but as RGBA.
    const bool grey = picture.isGrey() && !picture.hasTransparency();
    const Image pixels =
        grey ? ToGreyLevels(picture) : ConvertBitDepth(picture, picture.hasTransparency() ? 32 : 24).value();
    // After the conversion, 24 bits give 3 components and 32 bits give 4, which is also the byte
    // step from pixel to pixel below.
    const std::uint32_t count = grey ? 1 : pixels.bitsPerPixel() / 8;
    opj_image_cmptparm_t parameters[4] = {};
    for (std::uint32_t i = 0; i < count; ++i) {
        // A step of 1 in both directions means no subsampling, so each component has the picture's
        // full size.
        parameters[i].dx = parameters[i].dy = 1;
        parameters[i].w = static_cast<OPJ_UINT32>(pixels.width());
        parameters[i].h = static_cast<OPJ_UINT32>(pixels.height());
        parameters[i].prec = 8;
        parameters[i].sgnd = 0;
    }
    ImageHandle image(opj_image_create(count, parameters, grey ? OPJ_CLRSPC_GRAY : OPJ_CLRSPC_SRGB));
    if (!image) return image;
    // opj_image_create leaves the image area to the caller; without it the encoder would see an
    // empty picture.
    image->x0 = image->y0 = 0;
    image->x1 = static_cast<OPJ_UINT32>(pixels.width());
    image->y1 = static_cast<OPJ_UINT32>(pixels.height());
    // Marks the fourth component as opacity, so that a JP2 reader does not take it for another
    // colour.
    if (count == 4) image->comps[3].alpha = 1;
    // Components red, green, blue, alpha from the stored blue, green, red, alpha bytes.
    constexpr int kByteOf[] = {2, 1, 0, 3};
    for (std::int32_t y = 0; y < pixels.height(); ++y) {
        const std::uint8_t* row = pixels.row(y);
        for (std::int32_t x = 0; x < pixels.width(); ++x) {
            // Component planes have no padding between rows, so the index runs on: at width 10,
            // pixel (2, 1) is sample 12. With 3 components its red comes from row byte 2 * 3 + 2 =
            // 8.
            const std::size_t at = static_cast<std::size_t>(y) * pixels.width() + x;
            for (std::uint32_t i = 0; i < count; ++i)
                image->comps[i].data[at] = grey ? row[x] : row[static_cast<std::size_t>(x) * count + kByteOf[i]];
        }
    }
    return image;
}

Result<Bytes> Encode(const Image& picture, const SaveOptions& options, OPJ_CODEC_FORMAT format) {
    ImageHandle image = ToComponents(picture);
    if (!image) return MakeError(ErrorKind::Corrupt, "JPEG 2000: out of memory");
    opj_cparameters_t parameters;
    // The default of 6 resolutions is lowered further down for small pictures. With a smaller side
    // of 20, 20 >> 5 is 0 and leaves 5, and 20 >> 4 is 1 and ends the loop.
    opj_set_default_encoder_parameters(&parameters);
    parameters.tcp_numlayers = 1;
    parameters.cp_disto_alloc = 1;
    // The rate is a compression ratio, so 20 aims at a twentieth of the raw size. 0 or less
    // becomes 0, which sets no limit and, with the reversible transform chosen below, keeps the
    // picture lossless.
    parameters.tcp_rates[0] = static_cast<float>(std::max(options.jpeg2000Ratio, 0));
    parameters.irreversible = options.jpeg2000Ratio > 0 ? 1 : 0;
    // The colour transform mixes the first three components, so it is off for grey; alpha is not
    // part of it.
    parameters.tcp_mct = image->numcomps >= 3 ? 1 : 0;
    // Each resolution level halves the picture; a small picture has fewer levels.
    const int smaller = std::min(picture.width(), picture.height());
    while (parameters.numresolution > 1 && (smaller >> (parameters.numresolution - 1)) == 0) --parameters.numresolution;
    // The output and its Stream are declared before the codec and stream handles, which point to
    // them, and so are destroyed after them.
    Bytes out;
    Stream s;
    s.output = &out;
    CodecHandle codec(opj_create_compress(format));
    if (!codec) return MakeError(ErrorKind::Corrupt, "JPEG 2000: out of memory");
    SetHandlers(codec.get(), s);
    StreamHandle stream = MakeStream(s, false);
    // OpenJPEG requires this order, and the chain stops at the first step that fails. The last
    // step finishes the code stream and, for JP2, the box around it.
    if (!stream || !opj_setup_encoder(codec.get(), &parameters, image.get()) ||
        !opj_start_compress(codec.get(), image.get(), stream.get()) || !opj_encode(codec.get(), stream.get()) ||
        !opj_end_compress(codec.get(), stream.get()))
        return MakeError(ErrorKind::Corrupt, "JPEG 2000: the picture could not be written: " + s.message);
    return out;
}

// Where the code stream starts: at once in a J2K file, in the contiguous code stream box of a
// JP2 file. Nothing when the boxes do not lead to one (OpenJPEG then says what is wrong).
std::optional<std::size_t> CodeStreamStart(std::span<const std::uint8_t> data, OPJ_CODEC_FORMAT format) {
    if (format == OPJ_CODEC_J2K) return 0;
    ByteReader r(data);
    // A box header takes at least 8 bytes; fewer left over cannot start another box.
    while (r.remaining() >= 8) {
        // A box's length counts from its own first byte, header included, so that position is
        // kept.
        const std::size_t box = r.position();
        std::uint64_t length = r.u32be();
        const std::uint32_t type = r.u32be();
        if (length == 1) length = (std::uint64_t{r.u32be()} << 32) | r.u32be();
        if (r.failed()) return std::nullopt;
        // Tested before the length, because a last box may give 0 for "up to the end of the file",
        // which would be refused below.
        if (type == 0x6A703263) return r.position();  // 'jp2c'
        // The length must cover the header just read and stay inside the data. Each step therefore
        // moves forward, and the loop ends.
        if (length == 0 || length < r.position() - box || length > data.size() - box) return std::nullopt;
        r.seek(box + static_cast<std::size_t>(length));
    }
    return std::nullopt;
}

// OpenJPEG sets up every tile, and every component of each, while it reads the main header,
// before the picture's size can be checked: a few hundred bytes declaring 65535 tiles made it
// allocate and clear gigabytes. A code stream holds every tile, each with a tile-part header of
// at least 14 bytes (SOT and SOD) and a packet of at least a byte for each of its components,
// so the declared tiles must fit the data before OpenJPEG is given the header.
Status CheckTilesFitData(std::span<const std::uint8_t> data, OPJ_CODEC_FORMAT format) {
    const auto start = CodeStreamStart(data, format);
    // Passing here is not a verdict on the file: without a start there is nothing to count, and
    // OpenJPEG reports the fault.
    if (!start) return {};
    ByteReader r(data);
    r.seek(*start);
    // The start marker must be followed directly by the size marker, whose fields come next.
    if (r.u16be() != 0xFF4F || r.u16be() != 0xFF51) return {};
    r.u16be();  // length
    r.u16be();  // capabilities
    // The variables are initialised from left to right, so the reads follow the order in the file.
    // Width and height are the far edges on the reference grid; the picture itself starts at x0,
    // y0.
    const std::uint64_t width = r.u32be(), height = r.u32be(), x0 = r.u32be(), y0 = r.u32be();
    const std::uint64_t tileWidth = r.u32be(), tileHeight = r.u32be(), tileX0 = r.u32be(), tileY0 = r.u32be();
    const std::uint64_t components = r.u16be();
    // Sizes OpenJPEG refuses itself are left to it.
    if (r.failed() || tileWidth == 0 || tileHeight == 0 || width <= x0 || height <= y0 || tileX0 > x0 || tileY0 > y0)
        return {};
    // Tiles per direction, rounded up. A grid of 1000 x 600 with tiles of 256 and no offsets gives
    // 1255 / 256 = 4 by 855 / 256 = 3, so 12. The tests above keep the subtractions from wrapping,
    // and the product fits 64 bits.
    const std::uint64_t tiles =
        (width - tileX0 + tileWidth - 1) / tileWidth * ((height - tileY0 + tileHeight - 1) / tileHeight);
    const std::uint64_t bytes = data.size() - *start;
    // 12 tiles of 3 components need at least 168 bytes for the tile headers, and at least 36 for
    // the packets.
    if (tiles > bytes / 14 || tiles * components > bytes)
        return Corrupt(kJpeg2000, "the header declares " + std::to_string(tiles) + " tiles of " +
                                      std::to_string(components) + " components, more than the file can hold");
    return {};
}

}  // namespace

Result<Image> DecodeJpeg2000(std::span<const std::uint8_t> data, const LoadOptions& options) {
    OPJ_CODEC_FORMAT format;
    if (data.size() >= sizeof kJp2Signature && std::memcmp(data.data(), kJp2Signature, sizeof kJp2Signature) == 0)
        format = OPJ_CODEC_JP2;
    else if (data.size() >= sizeof kCodeStreamSignature &&
             std::memcmp(data.data(), kCodeStreamSignature, sizeof kCodeStreamSignature) == 0)
        format = OPJ_CODEC_J2K;
    else
        return MakeError(ErrorKind::UnknownFormat, "not a JPEG 2000 file");
    if (auto tiles = CheckTilesFitData(data, format); !tiles) return tiles.error();
    Stream s;
    s.input = data;
    CodecHandle codec(opj_create_decompress(format));
    StreamHandle stream = MakeStream(s, true);
    if (!codec || !stream) return MakeError(ErrorKind::Corrupt, "JPEG 2000: out of memory");
    // Set before the decoder is configured, so that an error from any later step leaves its text
    // for Failure.
    SetHandlers(codec.get(), s);
    opj_dparameters_t parameters;
    opj_set_default_decoder_parameters(&parameters);
    if (!opj_setup_decoder(codec.get(), &parameters)) return Failure(s, "the decoder cannot be set up");
    // A cut-off code stream is an error, not a blurred picture.
    opj_decoder_set_strict_mode(codec.get(), OPJ_TRUE);
    opj_image_t* header = nullptr;
    const bool read = opj_read_header(stream.get(), codec.get(), &header);
    // Ownership is taken before the result is tested, so an image made by a failed header read is
    // freed too.
    ImageHandle image(header);
    if (!read || !image) return Failure(s, "the header cannot be read");
    // Widened before subtracting: edges in the wrong order give a negative size, which
    // CheckPictureSize refuses, instead of a huge unsigned one.
    const std::int64_t width = std::int64_t{image->x1} - image->x0;
    const std::int64_t height = std::int64_t{image->y1} - image->y0;
    if (image->numcomps < 1) return Corrupt(kJpeg2000, "the picture has no colour components");
    if (auto size = CheckPictureSize(kJpeg2000, width, height, options); !size) return size.error();
    // The decoder keeps a 32-bit value per sample of every component.
    if (width * height * image->numcomps > std::min(options.maxPixels, kMaxPixels))
        return TooLarge(kJpeg2000, width, height);
    // A 4000 x 3000 picture divides to 1464, so a file of fewer bytes than that is refused before
    // decoding.
    if (width * height / kMostPixelsPerByte > static_cast<std::int64_t>(data.size()))
        return Corrupt(kJpeg2000, "the header claims more pixels than the file can hold");
    // opj_decode fills the sample arrays of the image from the header, which ToPicture then reads;
    // opj_end_decompress must also succeed.
    if (!opj_decode(codec.get(), stream.get(), image.get()) || !opj_end_decompress(codec.get(), stream.get()))
        return Failure(s, "the picture data cannot be decoded");
    return ToPicture(*image, options);
}

// JP2 wraps the code stream in boxes that also describe the colour space; EncodeJ2k writes the
// bare code stream.
Result<Bytes> EncodeJp2(const Image& picture, const SaveOptions& options) {
    return Encode(picture, options, OPJ_CODEC_JP2);
}

Result<Bytes> EncodeJ2k(const Image& picture, const SaveOptions& options) {
    return Encode(picture, options, OPJ_CODEC_J2K);
}

}  // namespace image::detail
