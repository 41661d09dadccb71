// PNG through libpng. libpng reports errors by longjmp: the functions that call it keep every
// object with a destructor in their callers, so that a jump back skips no destructor.
#include <png.h>

#include <csetjmp>
#include <cstring>

#include "platform/image/detail/ByteReader.h"
#include "platform/image/detail/Codecs.h"

namespace image::detail {

namespace {

// Decodes PNG data in memory and encodes pictures to PNG, with libpng reading and writing through
// callbacks. Decoding goes in stages: header, size checks, transformations, allocation, rows, then
// the transparent colour and resolution. Encoding collects palette, alphas and row pointers first
// and hands them to WritePng. One PngIo carries the data, the position and the error text between
// the callbacks and their callers; libpng keeps its address, so it must outlive the handle. Each
// function that reads or writes through libpng sets its own jump target, since an earlier one ends
// with the function that set it.
constexpr std::string_view kPng = "PNG";
// Deflate cannot expand data by more than this factor; a header that claims more pixels than
// the file could hold is refused before the rows are allocated.
constexpr std::int64_t kMostInflation = 1032;

struct PngIo {
    std::span<const std::uint8_t> input;
    // Never passes input.size(), which keeps the subtraction in ReadFromMemory from wrapping.
    // After the header is read it also tells DecodePng how much data is left.
    std::size_t position = 0;
    // Set for writing only; the caller owns the buffer.
    Bytes* output = nullptr;
    char message[256] = {};
};

void OnPngError(png_structp png, png_const_charp message) {
    auto* io = static_cast<PngIo*>(png_get_error_ptr(png));
    // The text is copied because it may lie in a stack frame that the jump abandons. A longer
    // message is cut to 255 characters and still ends in a zero.
    std::snprintf(io->message, sizeof io->message, "%s", message);
    png_longjmp(png, 1);
}

// Takes the place of libpng's default handler, which prints to stderr; the work goes on after a
// warning.
void OnPngWarning(png_structp, png_const_charp) {}

void ReadFromMemory(png_structp png, png_bytep out, png_size_t count) {
    auto* io = static_cast<PngIo*>(png_get_io_ptr(png));
    // png_error does not return, so the copy below runs only when count bytes are left. Comparing
    // with the rest avoids a sum of position and count that could overflow.
    if (io->input.size() - io->position < count) png_error(png, "the file is cut off");
    std::memcpy(out, io->input.data() + io->position, count);
    io->position += count;
}

void WriteToMemory(png_structp png, png_bytep data, png_size_t count) {
    auto* io = static_cast<PngIo*>(png_get_io_ptr(png));
    io->output->insert(io->output->end(), data, data + count);
}

// Must be given although there is nothing to flush: for a null pointer libpng puts in its own
// function, which would treat the PngIo as a FILE.
void FlushNothing(png_structp) {}

// Owns libpng's two read structs. Either creation can yield null, so ok() must be asked before the
// pointers are used.
class PngReadHandle {
public:
    explicit PngReadHandle(PngIo& io) {
        png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, &io, OnPngError, OnPngWarning);
        if (png_) info_ = png_create_info_struct(png_);
    }
    // libpng does nothing when the main struct is null, so this also fits a handle whose creation
    // failed.
    ~PngReadHandle() { png_destroy_read_struct(&png_, info_ ? &info_ : nullptr, nullptr); }
    PngReadHandle(const PngReadHandle&) = delete;
    PngReadHandle& operator=(const PngReadHandle&) = delete;
    bool ok() const { return png_ && info_; }
    png_structp png() const { return png_; }
    png_infop info() const { return info_; }

private:
    png_structp png_ = nullptr;
    png_infop info_ = nullptr;
};

// The same ownership for writing: creation may fail halfway, ok() reports it, and the destructor
// releases whatever was made.
class PngWriteHandle {
public:
    explicit PngWriteHandle(PngIo& io) {
        png_ = png_create_write_struct(PNG_LIBPNG_VER_STRING, &io, OnPngError, OnPngWarning);
        if (png_) info_ = png_create_info_struct(png_);
    }
    ~PngWriteHandle() { png_destroy_write_struct(&png_, info_ ? &info_ : nullptr); }
    PngWriteHandle(const PngWriteHandle&) = delete;
    PngWriteHandle& operator=(const PngWriteHandle&) = delete;
    bool ok() const { return png_ && info_; }
    png_structp png() const { return png_; }
    png_infop info() const { return info_; }

private:
    png_structp png_ = nullptr;
    png_infop info_ = nullptr;
};

// What the header says and how the rows arrive after libpng's transformations.
struct PngLayout {
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    // The depth in the file. It stays 16 even though the rows then arrive with 8 bits, and the
    // code for transparent values relies on that to scale them.
    int bitDepth = 0;
    int colourType = 0;
    int targetBits = 0;          // depth of the picture made
    bool packedIndices = false;  // rows arrive one byte per index, to be packed
};

std::vector<Colour> PaletteOf(png_structp png, png_infop info, const PngLayout& layout) {
    std::vector<Colour> palette;
    if (layout.colourType == PNG_COLOR_TYPE_PALETTE) {
        png_colorp entries = nullptr;
        int count = 0;
        png_get_PLTE(png, info, &entries, &count);
        for (int i = 0; i < count; ++i)
            palette.push_back(Colour::Rgb(entries[i].red, entries[i].green, entries[i].blue));
        png_bytep alpha = nullptr;
        // There may be fewer alphas than colours; the entries after them keep the alpha that
        // Colour::Rgb gave.
        int alphaCount = 0;
        png_color_16p unused = nullptr;
        if (png_get_tRNS(png, info, &alpha, &alphaCount, &unused))
            for (int i = 0; i < alphaCount && i < count; ++i) palette[static_cast<std::size_t>(i)].alpha = alpha[i];
    } else {
        // 16-bit samples arrive as 8 bits, so grey has at most 256 levels; 2-bit grey has 1 << 2 =
        // 4.
        const int levels = 1 << std::min(layout.bitDepth, 8);
        palette = GreyPalette(levels);
        png_bytep unused = nullptr;
        int count = 0;
        png_color_16p grey = nullptr;
        if (png_get_tRNS(png, info, &unused, &count, &grey) && grey) {
            // The transparent level is reduced the way the samples are, to its high byte: 0x8000
            // becomes level 128. All 16-bit levels with that high byte become transparent
            // together.
            const int level = layout.bitDepth == 16 ? grey->gray >> 8 : grey->gray;
            if (level < levels) palette[static_cast<std::size_t>(level)].alpha = 0;
        }
    }
    if (static_cast<int>(palette.size()) > (1 << layout.targetBits))
        palette.resize(std::size_t{1} << layout.targetBits);
    return palette;
}

// Sets libpng's transformations so that rows arrive as the picture stores them.
void ChooseLayout(png_structp png, png_infop info, PngLayout& layout) {
    png_get_IHDR(png, info, &layout.width, &layout.height, &layout.bitDepth, &layout.colourType, nullptr, nullptr,
                 nullptr);
    // Keeps the high byte of each 16-bit sample.
    if (layout.bitDepth == 16) png_set_strip_16(png);
    switch (layout.colourType) {
    case PNG_COLOR_TYPE_PALETTE:
    case PNG_COLOR_TYPE_GRAY:
        // There is no 2-bit picture here, so 2-bit samples go into a 4-bit one, and their values
        // stay valid indices.
        layout.targetBits = layout.bitDepth == 1 ? 1 : layout.bitDepth <= 4 ? 4 : 8;
        layout.packedIndices = layout.bitDepth < 8;
        // Unpacks to one byte per sample without scaling the value, so a 2-bit 3 stays index 3 and
        // matches the palette built in PaletteOf.
        if (layout.packedIndices) png_set_packing(png);
        break;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        // Repeats the grey as three colours, which with alpha makes the four bytes of a 32-bit
        // pixel.
        png_set_gray_to_rgb(png);
        png_set_bgr(png);
        layout.targetBits = 32;
        break;
    case PNG_COLOR_TYPE_RGB_ALPHA:
        png_set_bgr(png);
        layout.targetBits = 32;
        break;
    // Only RGB without alpha is left. Its transparent colour is not expanded to an alpha channel,
    // so the pixels stay at three bytes.
    default:
        png_set_bgr(png);
        layout.targetBits = 24;
        break;
    }
    // Has to be requested before the update below, so that png_read_image runs all passes of an
    // interlaced file.
    png_set_interlace_handling(png);
    // Must follow every transformation: it puts them into effect and settles the row format.
    png_read_update_info(png, info);
}

void SetTransparentColour(png_structp png, png_infop info, const PngLayout& layout, Image& picture) {
    // Palette and grey pictures carry their transparency in the palette, and RGB with alpha has
    // its own channel.
    if (layout.colourType != PNG_COLOR_TYPE_RGB) return;
    png_bytep unused = nullptr;
    int count = 0;
    png_color_16p colour = nullptr;
    if (!png_get_tRNS(png, info, &unused, &count, &colour) || !colour) return;
    // A 16-bit key is cut to its high byte to match the stripped samples: 0xFF80 becomes 255.
    const int shift = layout.bitDepth == 16 ? 8 : 0;
    picture.setTransparentColour(Colour::Rgb(static_cast<std::uint8_t>(colour->red >> shift),
                                             static_cast<std::uint8_t>(colour->green >> shift),
                                             static_cast<std::uint8_t>(colour->blue >> shift)));
}

void SetResolution(png_structp png, png_infop info, Image& picture) {
    png_uint_32 x = 0, y = 0;
    int unit = 0;
    // With an unknown unit the chunk gives only the pixels' proportions, so the resolution is left
    // alone.
    if (png_get_pHYs(png, info, &x, &y, &unit) && unit == PNG_RESOLUTION_METER)
        picture.setResolution(DpiFromPixelsPerMetre(x), DpiFromPixelsPerMetre(y));
}

// The parts that libpng may jump out of hold no object with a destructor. The header is read
// apart from the transformations: choosing them makes libpng allocate its row buffers, which
// waits until the header's size has been checked against the data.
bool ReadPngHeader(const PngReadHandle& handle, PngIo& io) {
    png_structp png = handle.png();
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_read_fn(png, &io, ReadFromMemory);
    // Lifts libpng's own default limits on width and height, so that CheckPictureSize and the
    // caller's options decide.
    png_set_user_limits(png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
    // Reads up to the first image data, so a palette, transparency or resolution that stands
    // before the pixels is known afterwards.
    png_read_info(png, handle.info());
    return true;
}

bool PrepareRows(const PngReadHandle& handle, PngLayout& layout) {
    png_structp png = handle.png();
    if (setjmp(png_jmpbuf(png))) return false;
    ChooseLayout(png, handle.info(), layout);
    return true;
}

// The size of the filtered rows the compressed data inflates to (interlacing adds a little).
std::int64_t RawBytes(png_structp png, png_infop info) {
    const std::int64_t width = png_get_image_width(png, info);
    const std::int64_t height = png_get_image_height(png, info);
    // Channels and depth must be those of the file, so this is called before PrepareRows changes
    // them.
    const std::int64_t bitsPerPixel = std::int64_t{png_get_channels(png, info)} * png_get_bit_depth(png, info);
    // The 1 is the filter byte before each row: ten 8-bit RGB pixels give 30 + 1 = 31 bytes, ten
    // 1-bit pixels 2 + 1 = 3.
    return height * ((width * bitsPerPixel + 7) / 8 + 1);
}

bool ReadPngRows(const PngReadHandle& handle, std::vector<png_bytep>& rows) {
    png_structp png = handle.png();
    if (setjmp(png_jmpbuf(png))) return false;
    // Interlaced passes come back to the same rows, which is why pointers to all rows are needed
    // at once.
    png_read_image(png, rows.data());
    // Reads on to the closing chunk, so a file cut off after its pixels fails as well.
    png_read_end(png, nullptr);
    return true;
}

// Expects one byte per index in rows of exactly the picture's width, as DecodePng lays them out.
void PackIndices(const Bytes& indices, Image& picture) {
    for (std::int32_t y = 0; y < picture.height(); ++y)
        for (std::int32_t x = 0; x < picture.width(); ++x)
            picture.setIndexAt(x, y, indices[static_cast<std::size_t>(y) * picture.width() + x]);
}

// How a picture is written: its PNG colour type and depth.
struct PngTarget {
    int colourType = PNG_COLOR_TYPE_RGB;
    int bitDepth = 8;
};

// The palette must be the full ramp for the depth: PNG grey has no table, so a shorter or
// reordered grey palette would change its shades when read back.
bool IsExactGreyRamp(const Image& picture) {
    const auto& palette = picture.palette();
    return palette == GreyPalette(1 << picture.bitsPerPixel());
}

PngTarget TargetFor(const Image& picture) {
    if (picture.hasPalette()) {
        // A grey ramp with transparent entries stays a palette picture, because its alphas are
        // written beside the palette.
        const bool grey = IsExactGreyRamp(picture) && !picture.hasTransparency();
        return {grey ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_PALETTE, picture.bitsPerPixel()};
    }
    return {picture.bitsPerPixel() == 32 && picture.hasAlpha() ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, 8};
}

// Expects one pointer in rows for each line and, for a palette picture, at least one entry in
// plte. The header comes first, then the chunks that describe the pixels, then the pixels;
// everything set on info has to be there before png_write_info sends it.
bool WritePng(const PngWriteHandle& handle, PngIo& io, const Image& picture, const std::vector<png_color>& plte,
              const std::vector<png_byte>& alphas, std::vector<png_bytep>& rows) {
    png_structp png = handle.png();
    png_infop info = handle.info();
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_write_fn(png, &io, WriteToMemory, FlushNothing);
    const PngTarget target = TargetFor(picture);
    png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width()), static_cast<png_uint_32>(picture.height()),
                 target.bitDepth, target.colourType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (target.colourType == PNG_COLOR_TYPE_PALETTE) {
        png_set_PLTE(png, info, plte.data(), static_cast<int>(plte.size()));
        if (!alphas.empty()) png_set_tRNS(png, info, alphas.data(), static_cast<int>(alphas.size()), nullptr);
    }
    // Only RGB without alpha can name a transparent colour here; a palette has its alphas, and the
    // PNG standard allows no tRNS beside an alpha channel.
    if (const auto& t = picture.transparentColour(); t && target.colourType == PNG_COLOR_TYPE_RGB) {
        png_color_16 colour{0, t->red, t->green, t->blue, 0};
        png_set_tRNS(png, info, nullptr, 0, &colour);
    }
    if (picture.dpiX() > 0 && picture.dpiY() > 0)
        png_set_pHYs(png, info, static_cast<png_uint_32>(PixelsPerMetreFromDpi(picture.dpiX())),
                     static_cast<png_uint_32>(PixelsPerMetreFromDpi(picture.dpiY())), PNG_RESOLUTION_METER);
    png_write_info(png, info);
    if (!picture.hasPalette()) png_set_bgr(png);
    // A 32-bit picture without alpha still has four bytes per pixel in memory; this makes libpng
    // drop the fourth one.
    if (picture.bitsPerPixel() == 32 && target.colourType == PNG_COLOR_TYPE_RGB)
        png_set_filler(png, 0, PNG_FILLER_AFTER);
    png_write_image(png, rows.data());
    png_write_end(png, info);
    return true;
}

}  // namespace

Result<Image> DecodePng(std::span<const std::uint8_t> data, const LoadOptions& options) {
    // The size is tested first because the comparison reads 8 bytes. They are not consumed: libpng
    // reads the signature again from position 0.
    if (data.size() < 8 || png_sig_cmp(data.data(), 0, 8) != 0)
        return MakeError(ErrorKind::UnknownFormat, "not a PNG file");
    PngIo io;
    io.input = data;
    PngReadHandle handle(io);
    if (!handle.ok()) return MakeError(ErrorKind::Corrupt, "PNG: out of memory");
    if (!ReadPngHeader(handle, io)) return Corrupt(kPng, io.message);
    if (auto size = CheckPictureSize(kPng, png_get_image_width(handle.png(), handle.info()),
                                     png_get_image_height(handle.png(), handle.info()), options);
        !size)
        return size.error();
    // With 1000 bytes left after the header, 1001 * 1032 = 1,033,032 raw bytes is the first size
    // refused.
    if (RawBytes(handle.png(), handle.info()) / kMostInflation > static_cast<std::int64_t>(data.size() - io.position))
        return Corrupt(kPng, "the header claims more pixels than the file can hold");
    PngLayout layout;
    if (!PrepareRows(handle, layout)) return Corrupt(kPng, io.message);
    auto made =
        NewPicture(kPng, layout.width, layout.height, layout.targetBits, options,
                   layout.targetBits <= 8 ? PaletteOf(handle.png(), handle.info(), layout) : std::vector<Colour>{});
    if (!made) return made;
    Image& picture = *made;
    picture.setHasAlpha(layout.targetBits == 32);
    // Indices of less than 8 bits arrive one to a byte, to be packed afterwards.
    Bytes indices(layout.packedIndices ? std::size_t{layout.width} * layout.height : 0);
    // Buffers and row pointers are made here, so that a jump out of ReadPngRows passes over none
    // of their destructors. The rows lead either into the index buffer or straight into the
    // picture.
    std::vector<png_bytep> rows(layout.height);
    for (png_uint_32 y = 0; y < layout.height; ++y)
        rows[y] = layout.packedIndices ? indices.data() + std::size_t{y} * layout.width
                                       : picture.row(static_cast<std::int32_t>(y));
    if (!ReadPngRows(handle, rows)) return Corrupt(kPng, io.message);
    // Packing waits until all rows are in, since an interlaced file completes them only in its
    // last pass.
    if (layout.packedIndices) PackIndices(indices, picture);
    SetTransparentColour(handle.png(), handle.info(), layout, picture);
    SetResolution(handle.png(), handle.info(), picture);
    return made;
}

Result<Bytes> EncodePng(const Image& picture, const SaveOptions&) {
    Bytes out;
    PngIo io;
    io.output = &out;
    PngWriteHandle handle(io);
    if (!handle.ok()) return MakeError(ErrorKind::Corrupt, "PNG: out of memory");
    std::vector<png_color> plte;
    std::vector<png_byte> alphas;
    for (const Colour& c : picture.palette()) {
        plte.push_back(png_color{c.red, c.green, c.blue});
        // The opaque entries at the end are then dropped, as PNG takes absent alphas for opaque:
        // 0, 255, 128, 255 becomes 0, 255, 128, and a fully opaque palette leaves none, so no tRNS
        // is written.
        alphas.push_back(c.alpha);
    }
    while (!alphas.empty() && alphas.back() == 255) alphas.pop_back();
    // PNG does not allow an empty palette, so one black entry stands in.
    if (plte.empty() && picture.hasPalette()) plte.push_back(png_color{0, 0, 0});
    std::vector<png_bytep> rows(static_cast<std::size_t>(picture.height()));
    for (std::int32_t y = 0; y < picture.height(); ++y)
        rows[static_cast<std::size_t>(y)] = const_cast<png_bytep>(picture.row(y));
    if (!WritePng(handle, io, picture, plte, alphas, rows))
        return MakeError(ErrorKind::Corrupt, std::string("PNG: the picture could not be written: ") + io.message);
    return out;
}

}  // namespace image::detail
