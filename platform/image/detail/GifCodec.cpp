// GIF through giflib: the first picture of the file, and single-picture files written.
#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/image/Convert.h"
#include "platform/image/detail/Codecs.h"

namespace image::detail {

namespace {

constexpr std::string_view kGif = "GIF";
// One LZW code of at least 2 bits gives at most 4096 pixels; a header
// that claims more pixels than the data could make is refused before the rows are allocated.
constexpr std::int64_t kMostGifPixelsPerByte = 4096;

// The cursor giflib reads through. It only views the caller's data, so both must outlive the
// GifFileType that points here through UserData.
struct GifInput {
    std::span<const std::uint8_t> data;
    std::size_t position = 0;
};

int ReadMemory(GifFileType* gif, GifByteType* out, int count) {
    auto* input = static_cast<GifInput*>(gif->UserData);
    // A negative count becomes 0, and position never passes the end, so the subtraction cannot
    // wrap. With 10 bytes, position 8 and a request for 5, 2 bytes are copied; giflib takes the
    // short count as a read failure.
    const std::size_t n = std::min(static_cast<std::size_t>(std::max(count, 0)), input->data.size() - input->position);
    std::memcpy(out, input->data.data() + input->position, n);
    input->position += n;
    return static_cast<int>(n);
}

// The mirror of ReadMemory: UserData is here the Bytes that EncodeGif passed to EGifOpen, and it
// grows with each call.
int WriteMemory(GifFileType* gif, const GifByteType* data, int count) {
    auto* output = static_cast<Bytes*>(gif->UserData);
    output->insert(output->end(), data, data + count);
    return count;
}

struct GifReadCloser {
    void operator()(GifFileType* gif) const {
        int error = 0;
        // The close result is dropped, because by then the picture or an earlier error has already
        // been decided.
        DGifCloseFile(gif, &error);
    }
};

Error GifError(std::string_view what, int code) {
    // giflib returns null for a code it has no text for, and then the message ends after what.
    const char* text = GifErrorString(code);
    return Corrupt(kGif, std::string(what) + (text ? std::string(": ") + text : std::string()));
}

// The transparent index of a graphic control block, or -1.
int TransparentIndexOf(const GifByteType* block) {
    // giflib puts the block's length in byte 0, so the block's own fields start at byte 1. The
    // bytes 4, 1, 0, 0, 7 have the transparency bit set and give index 7.
    if (!block || block[0] < 4) return -1;
    return (block[1] & 1) ? block[4] : -1;
}

Status ReadRows(GifFileType* gif, Image& picture) {
    const GifImageDesc& desc = gif->Image;
    // The picture was made from this same descriptor at 8 bits a pixel, so desc.Width bytes fill
    // one row exactly.
    auto readRow = [&](std::int32_t y) { return DGifGetLine(gif, picture.row(y), desc.Width) == GIF_OK; };
    if (!desc.Interlace) {
        for (std::int32_t y = 0; y < picture.height(); ++y)
            if (!readRow(y)) return GifError("the picture data is cut off", gif->Error);
        return {};
    }
    // Interlaced rows arrive in four passes and are put straight into their final places. For a
    // height of 10 the passes fill rows 0 and 8, then 4, then 2 and 6, then 1, 3, 5, 7 and 9, so
    // each row is read once.
    constexpr int kStart[] = {0, 4, 2, 1};
    constexpr int kStep[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
        for (std::int32_t y = kStart[pass]; y < picture.height(); y += kStep[pass])
            if (!readRow(y)) return GifError("the picture data is cut off", gif->Error);
    return {};
}

Result<Image> ReadFirstPicture(GifFileType* gif, std::size_t dataSize, int transparentIndex,
                               const LoadOptions& options) {
    // Valid only right after DGifGetRecordType has reported an image record, since giflib reads
    // the descriptor from the current position.
    if (DGifGetImageDesc(gif) != GIF_OK) return GifError("the picture header cannot be read", gif->Error);
    const GifImageDesc& desc = gif->Image;
    if (auto size = CheckPictureSize(kGif, desc.Width, desc.Height, options); !size) return size.error();
    // A 1000 x 1000 picture divides to 244, so a file of 243 bytes is refused and one of 244 goes
    // on to decoding.
    if (std::int64_t{desc.Width} * desc.Height / kMostGifPixelsPerByte > static_cast<std::int64_t>(dataSize))
        return Corrupt(kGif, "the header claims more pixels than the file can hold");
    // The picture's own colour map takes precedence over the one shared by the whole file.
    const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
    std::vector<Colour> palette;
    if (map && map->Colors)
        for (int i = 0; i < std::min(map->ColorCount, 256); ++i)
            palette.push_back(Colour::Rgb(map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue));
    // Without any map the indices are shown as grey levels.
    if (palette.empty()) palette = GreyPalette(256);
    // The index comes from the file and may lie beyond the palette; it is then ignored. Otherwise
    // transparency becomes alpha 0 in that palette entry, and the pixels keep their indices.
    if (transparentIndex >= 0 && static_cast<std::size_t>(transparentIndex) < palette.size())
        palette[static_cast<std::size_t>(transparentIndex)].alpha = 0;
    auto made = NewPicture(kGif, desc.Width, desc.Height, 8, options, std::move(palette));
    if (!made) return made;
    if (auto status = ReadRows(gif, *made); !status) return status.error();
    return made;
}

struct GifWriteCloser {
    void operator()(GifFileType* gif) const {
        int error = 0;
        EGifCloseFile(gif, &error);
    }
};

struct ColourMapDeleter {
    void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};

// 2 to 256 indices: the palette picture the file holds.
Image IndexedForGif(const Image& picture) {
    if (picture.hasPalette()) return picture;
    return ReduceColours(picture, 256).value();
}

}  // namespace

Result<Image> DecodeGif(std::span<const std::uint8_t> data, const LoadOptions& options) {
    if (data.size() < 6 || std::memcmp(data.data(), "GIF8", 4) != 0)
        return MakeError(ErrorKind::UnknownFormat, "not a GIF file");
    // Declared before the handle, so that it is destroyed after giflib has closed.
    GifInput input{data, 0};
    int error = 0;
    std::unique_ptr<GifFileType, GifReadCloser> gif(DGifOpen(&input, ReadMemory, &error));
    if (!gif) return GifError("the header cannot be read", error);
    int transparentIndex = -1;
    // Records are taken in file order until the first picture ends the loop. A graphic control
    // extension stands before the picture it applies to, so its index has to be carried across
    // turns; a later one replaces an earlier one.
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif.get(), &type) != GIF_OK) return GifError("the file is cut off", gif->Error);
        if (type == IMAGE_DESC_RECORD_TYPE) return ReadFirstPicture(gif.get(), data.size(), transparentIndex, options);
        if (type == TERMINATE_RECORD_TYPE) return Corrupt(kGif, "the file holds no picture");
        if (type != EXTENSION_RECORD_TYPE) return Corrupt(kGif, "an unknown record");
        int code = 0;
        GifByteType* block = nullptr;
        if (DGifGetExtension(gif.get(), &code, &block) != GIF_OK)
            return GifError("an extension is cut off", gif->Error);
        if (code == GRAPHICS_EXT_FUNC_CODE) transparentIndex = TransparentIndexOf(block);
        // The extension's remaining sub-blocks must be read up to the null that ends them, or the
        // next record type would be read from the middle of extension data.
        while (block)
            if (DGifGetExtensionNext(gif.get(), &block) != GIF_OK)
                return GifError("an extension is cut off", gif->Error);
    }
}

Result<Bytes> EncodeGif(const Image& picture, const SaveOptions&) {
    // A palette picture keeps its indices and colours as they are; others are first reduced to at
    // most 256 colours.
    const Image indexed = IndexedForGif(picture);
    // The colour map holds a power of two entries, 2 at least.
    int mapSize = 2;
    while (mapSize < static_cast<int>(indexed.palette().size())) mapSize *= 2;
    // Entries beyond the palette stay black: 5 colours make a map of 8 with 3 black entries that
    // no pixel uses.
    std::vector<GifColorType> colours(static_cast<std::size_t>(mapSize), GifColorType{0, 0, 0});
    int transparentIndex = -1;
    for (std::size_t i = 0; i < indexed.palette().size(); ++i) {
        const Colour c = indexed.palette()[i];
        colours[i] = GifColorType{c.red, c.green, c.blue};
        // GIF can mark one index as transparent, so the first entry with alpha below 128 gets it,
        // and later ones are written as opaque colours.
        if (c.alpha < 128 && transparentIndex < 0) transparentIndex = static_cast<int>(i);
    }
    std::unique_ptr<ColorMapObject, ColourMapDeleter> map(GifMakeMapObject(mapSize, colours.data()));
    Bytes out;
    int error = 0;
    {
        // The handle is confined to this block, so it is closed on an early return while out,
        // which its callback writes to, still exists.
        std::unique_ptr<GifFileType, GifWriteCloser> gif(EGifOpen(&out, WriteMemory, &error));
        if (!gif || !map) return GifError("the file cannot be started", error);
        auto failed = [&]() { return GifError("the picture could not be written", gif->Error); };
        // The graphic control extension belongs to GIF89a. The version must be chosen before
        // EGifPutScreenDesc, which writes it into the file's first bytes.
        EGifSetGifVersion(gif.get(), transparentIndex >= 0);
        if (EGifPutScreenDesc(gif.get(), indexed.width(), indexed.height(), 8, 0, map.get()) != GIF_OK) return failed();
        if (transparentIndex >= 0) {
            // The flag byte with its transparency bit set, a two-byte delay of 0, then the index.
            const GifByteType control[4] = {1, 0, 0, static_cast<GifByteType>(transparentIndex)};
            if (EGifPutExtension(gif.get(), GRAPHICS_EXT_FUNC_CODE, 4, control) != GIF_OK) return failed();
        }
        if (EGifPutImageDesc(gif.get(), 0, 0, indexed.width(), indexed.height(), false, nullptr) != GIF_OK)
            return failed();
        // giflib wants one byte per pixel and a line it may modify, so the indices are unpacked
        // into a buffer instead of handing over the picture's row.
        std::vector<GifPixelType> line(static_cast<std::size_t>(indexed.width()));
        for (std::int32_t y = 0; y < indexed.height(); ++y) {
            for (std::int32_t x = 0; x < indexed.width(); ++x)
                line[static_cast<std::size_t>(x)] = indexed.indexAt(x, y);
            if (EGifPutLine(gif.get(), line.data(), indexed.width()) != GIF_OK) return failed();
        }
        int closeError = 0;
        // Closing writes the end of the file and can fail, so it is done here where the result can
        // be reported. release() keeps the deleter from closing the handle a second time.
        if (EGifCloseFile(gif.release(), &closeError) != GIF_OK)
            return GifError("the file could not be finished", closeError);
    }
    return out;
}

}  // namespace image::detail
