// TIFF through libtiff, over memory. Plain strips of 1, 4 and 8 bits and of 8-bit RGB(A) are
// read row by row into the picture's own depth; everything else libtiff can read (tiles,
// separate planes, 16-bit samples, CMYK, YCbCr, LAB...) goes through its RGBA reader.
#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/image/Adjust.h"
#include "platform/image/Convert.h"
#include "platform/image/detail/Codecs.h"

namespace image::detail {

namespace {

constexpr std::string_view kTiff = "TIFF";

// A file in memory: read from the input, or written into the output.
struct MemoryFile {
    // Exactly one side is in use: with output null the file reads from input, otherwise it reads
    // and writes output and input is ignored. The span does not own its bytes, so the caller's
    // buffer must outlive the open TIFF.
    std::span<const std::uint8_t> input;
    Bytes* output = nullptr;
    // Shared by reads, writes and seeks. It may lie beyond the end: a read there returns 0 bytes,
    // and a write first grows the output up to it.
    std::uint64_t position = 0;
    // The first libtiff error, or the first warning about a failed read. It stays empty as long as
    // nothing went wrong, which is how the decoder and encoder notice damage that libtiff's return
    // values do not report.
    std::string message;

    std::uint64_t size() const { return output ? output->size() : input.size(); }
};

tmsize_t ReadMemory(thandle_t handle, void* buffer, tmsize_t count) {
    auto* file = static_cast<MemoryFile*>(handle);
    // A file opened for writing refuses reads, just as WriteMemory refuses a file that has no
    // output.
    if (count < 0 || file->output) return -1;
    // The test comes before the subtraction because both sides are unsigned: at position 12 in a
    // 10-byte input the difference would wrap to a huge number instead of giving 0. Near the end
    // the read is shortened, so position 6 with a count of 8 returns 4, and libtiff takes a short
    // count as a failed read.
    const std::uint64_t available = file->position < file->input.size() ? file->input.size() - file->position : 0;
    const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(available, static_cast<std::uint64_t>(count)));
    std::memcpy(buffer, file->input.data() + file->position, n);
    file->position += n;
    return static_cast<tmsize_t>(n);
}

tmsize_t WriteMemory(thandle_t handle, void* buffer, tmsize_t count) {
    auto* file = static_cast<MemoryFile*>(handle);
    if (count < 0 || !file->output) return -1;
    const auto n = static_cast<std::size_t>(count);
    // Only grows, because libtiff seeks back to patch offsets in data it has already written. With
    // 100 bytes written, 4 bytes at position 4 overwrite in place, while 10 bytes at position 95
    // extend the output to 105.
    if (file->output->size() < file->position + n) file->output->resize(file->position + n);
    std::memcpy(file->output->data() + file->position, buffer, n);
    file->position += n;
    return count;
}

toff_t SeekMemory(thandle_t handle, toff_t offset, int whence) {
    auto* file = static_cast<MemoryFile*>(handle);
    std::uint64_t base = whence == SEEK_CUR ? file->position : whence == SEEK_END ? file->size() : 0;
    // toff_t is unsigned, so a negative offset arrives as a huge number and the sum wraps round to
    // the right place: base 100 with an offset of -8 gives 92.
    file->position = base + offset;
    return file->position;
}

int CloseMemory(thandle_t) { return 0; }
toff_t SizeOfMemory(thandle_t handle) { return static_cast<MemoryFile*>(handle)->size(); }
// Returning 0 tells libtiff that the file cannot be mapped, so it goes through ReadMemory and
// SeekMemory instead.
int MapNothing(thandle_t, void**, toff_t*) { return 0; }
void UnmapNothing(thandle_t, void*, toff_t) {}

int KeepError(TIFF*, void* user, const char*, const char* format, va_list arguments) {
    auto* file = static_cast<MemoryFile*>(user);
    // Keeps the first error, since later ones are often consequences of it. The text is cut at 511
    // characters and a terminating zero.
    if (file->message.empty()) {
        char text[512];
        std::vsnprintf(text, sizeof text, format, arguments);
        file->message = text;
    }
    // A non-zero result marks the message as handled, so libtiff does not pass it on to its global
    // handler, which would print to stderr.
    return 1;
}

// Warnings are quiet, except the one libtiff gives for a tag it could not read from a cut-off
// file: the tag is then dropped, and with it, say, the colour map.
int KeepReadFailure(TIFF*, void* user, const char*, const char* format, va_list arguments) {
    auto* file = static_cast<MemoryFile*>(user);
    char text[512];
    std::vsnprintf(text, sizeof text, format, arguments);
    // Shares message with KeepError, so whichever comes first wins. A stored warning makes
    // DecodeTiff refuse the file even if each later call succeeds; other warnings leave no trace.
    if (file->message.empty() && std::strstr(text, "IO error")) file->message = text;
    return 1;
}

struct TiffCloser {
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};
using TiffHandle = std::unique_ptr<TIFF, TiffCloser>;

// Opens a TIFF whose reads, writes and messages all go through the given MemoryFile. libtiff keeps
// the address of file, so file must stay in place and outlive the handle; callers therefore
// declare it first. A failed open gives an empty handle, for which the deleter is not run, and the
// reason is in file.message.
TiffHandle OpenMemory(MemoryFile& file, const char* mode) {
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options, KeepError, &file);
    TIFFOpenOptionsSetWarningHandlerExtR(options, KeepReadFailure, &file);
    // Caps a single libtiff allocation at 1 GiB, so that a count taken from a damaged tag fails
    // with an error instead of asking for all the memory there is.
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, tmsize_t{1} << 30);
    TiffHandle tiff(TIFFClientOpenExt("memory", mode, &file, ReadMemory, WriteMemory, SeekMemory, CloseMemory,
                                      SizeOfMemory, MapNothing, UnmapNothing, options));
    // libtiff copies what it needs from the options while opening, so they are freed here whether
    // the open succeeded or not.
    TIFFOpenOptionsFree(options);
    return tiff;
}

struct TiffLayout {
    // The initial values stand when a tag is absent. A missing width or height thus stays 0 and
    // goes to CheckPictureSize like any other size.
    std::uint32_t width = 0, height = 0;
    std::uint16_t bitsPerSample = 1, samples = 1, photometric = PHOTOMETRIC_MINISBLACK, planar = PLANARCONFIG_CONTIG;
    std::uint16_t compression = COMPRESSION_NONE;
    bool alphaSample = false;  // an unassociated alpha as the fourth sample
    bool tiled = false;
};

TiffLayout ReadLayout(TIFF* tiff) {
    TiffLayout l;
    // TIFFGetField leaves the variable alone when the tag is absent, while the Defaulted form
    // fills in the default of the TIFF standard. Width and height have no such default.
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &l.width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &l.height);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &l.bitsPerSample);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &l.samples);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &l.planar);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &l.compression);
    // Photometric has no default in libtiff either, so a missing tag is settled by the sample
    // count: 3 or more samples are taken as RGB, fewer as grey with 0 as black.
    if (!TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &l.photometric))
        l.photometric = l.samples >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK;
    std::uint16_t extraCount = 0;
    std::uint16_t* extra = nullptr;
    // The array belongs to libtiff and must not be freed. The flag is set for any sample count,
    // grey with alpha included, which is why ScanlineDepth also asks for 4 samples before it reads
    // 32-bit rows.
    if (TIFFGetField(tiff, TIFFTAG_EXTRASAMPLES, &extraCount, &extra) && extraCount == 1)
        l.alphaSample = extra[0] == EXTRASAMPLE_UNASSALPHA;
    l.tiled = TIFFIsTiled(tiff) != 0;
    return l;
}

// The most bytes of picture one stored byte can decode to under a compression. Each row of a
// fax-coded strip takes at least one bit. JPEG is held to the bound the JPEG reader uses; the
// compressions without a known bound (LZMA, Zstandard, ...) to one no blank picture reaches.
std::uint64_t MostDecodedPerByte(TIFF* tiff, const TiffLayout& l) {
    // An upper bound, used as a divisor by CheckStripsHoldPicture, so it must never be 0. Too low
    // a value would refuse good files; too high a value only weakens the check.
    switch (l.compression) {
    case COMPRESSION_NONE:
        return 1;
    case COMPRESSION_PACKBITS:
        return 64;  // a run of 2 bytes makes at most 128
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_DEFLATE:
        // The longest deflate match makes 258 bytes and costs at least 2 bits, so one byte yields
        // at most 258 * 4 = 1032.
        return 1032;
    case COMPRESSION_LZW:
        return 4096;  // a code of at least 9 bits makes at most 4096 bytes
    case COMPRESSION_JPEG:
    case COMPRESSION_OJPEG:
        return 8192 * std::uint64_t{std::max<std::uint16_t>(l.samples, 1)};
    case COMPRESSION_CCITTRLE:
    case COMPRESSION_CCITTRLEW:
    case COMPRESSION_CCITTFAX3:
    case COMPRESSION_CCITTFAX4:
        // One byte holds at most 8 rows of one bit each. For a 1728-pixel fax row of 216 bytes
        // that gives 8 * 216 = 1728. The inner maximum keeps the result above 0 when libtiff
        // reports a row size of 0.
        return 8 * std::max<std::uint64_t>(TIFFScanlineSize64(tiff), 1);
    default:
        return std::uint64_t{1} << 16;
    }
}

// Whether the strips or tiles that lie in the file can hold the picture the directory declares;
// asked before anything of the picture's size is allocated, so that a small file claiming a huge
// picture is refused at once. The picture's size has been checked, so the decoded size stays
// far below 2^64.
Status CheckStripsHoldPicture(TIFF* tiff, const TiffLayout& l, std::uint64_t fileSize) {
    const std::uint32_t count = l.tiled ? TIFFNumberOfTiles(tiff) : TIFFNumberOfStrips(tiff);
    std::uint64_t stored = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint64_t offset = TIFFGetStrileOffset(tiff, i);
        // Only the part of a strip that lies inside the file counts: in a 1000-byte file, a strip
        // at offset 900 that claims 500 bytes adds 100. Strips that start beyond the end add
        // nothing.
        if (offset < fileSize) stored += std::min<std::uint64_t>(TIFFGetStrileByteCount(tiff, i), fileSize - offset);
    }
    // With separate planes libtiff's scanline covers a single sample, so the size is multiplied by
    // the number of planes.
    const std::uint64_t planes = l.planar == PLANARCONFIG_SEPARATE ? l.samples : 1;
    const std::uint64_t decoded = static_cast<std::uint64_t>(TIFFScanlineSize64(tiff)) * l.height * planes;
    const std::uint64_t most = MostDecodedPerByte(tiff, l);
    // Divides rounding up, so that a partly used byte counts whole. A deflated 1000 x 1000 RGB
    // picture decodes to 3,000,000 bytes and needs at least 2907 stored bytes (3,000,000 / 1032 =
    // 2906.98); with 2906 it is refused.
    if ((decoded + most - 1) / most > stored)
        return Corrupt(kTiff, "the picture data in the file (" + std::to_string(stored) +
                                  " bytes) cannot make a picture of " + std::to_string(l.width) + " x " +
                                  std::to_string(l.height) + " pixels");
    return {};
}

// Whether the rows can be read as they are stored, and into which depth.
int ScanlineDepth(TIFF* tiff, TiffLayout& l) {
    // A result of 0 sends the picture through ReadThroughRgba; 1, 4, 8, 24 and 32 are the
    // picture's own depth for ReadScanlines. TIFFReadScanline cannot read tiles, so they are ruled
    // out first.
    if (l.tiled) return 0;
    if (l.photometric == PHOTOMETRIC_YCBCR && l.compression == COMPRESSION_JPEG) {
        // Makes the JPEG decoder hand out full-size RGB rows instead of subsampled YCbCr. This
        // also changes libtiff's scanline size, so it has to happen before CheckStripsHoldPicture
        // and ReadScanlines ask for that size. The layout is updated to match, which is why it is
        // passed by reference.
        TIFFSetField(tiff, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
        l.photometric = PHOTOMETRIC_RGB;
    }
    // With one sample per pixel the contiguous and separate arrangements are the same, so planar
    // is not looked at here.
    const bool single = l.samples == 1;
    if (single &&
        (l.photometric == PHOTOMETRIC_MINISWHITE || l.photometric == PHOTOMETRIC_MINISBLACK ||
         l.photometric == PHOTOMETRIC_PALETTE) &&
        (l.bitsPerSample == 1 || l.bitsPerSample == 4 || l.bitsPerSample == 8))
        return l.bitsPerSample;
    if (l.photometric == PHOTOMETRIC_RGB && l.bitsPerSample == 8 && l.planar == PLANARCONFIG_CONTIG) {
        if (l.samples == 3) return 24;
        // Four samples without an unassociated alpha, such as associated alpha or an extra sample
        // of another kind, fall through to the RGBA reader.
        if (l.samples == 4 && l.alphaSample) return 32;
    }
    return 0;
}

// Lets DecodeTiff refuse a palette picture without a colour map. TiffPalette cannot report that:
// it falls back to greys.
bool HasColourMap(TIFF* tiff) {
    std::uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
    return TIFFGetField(tiff, TIFFTAG_COLORMAP, &red, &green, &blue) != 0;
}

std::vector<Colour> TiffPalette(TIFF* tiff, const TiffLayout& l) {
    // One entry for each value a pixel can hold (2, 16 or 256), so no stored index can point past
    // the palette. ScanlineDepth has limited the depth to 8 bits by now.
    const int entries = 1 << l.bitsPerSample;
    if (l.photometric == PHOTOMETRIC_MINISBLACK) return GreyPalette(entries);
    if (l.photometric == PHOTOMETRIC_MINISWHITE) {
        // Turning the ramp round makes index 0 white, so the stored bits can be copied as they are
        // instead of being inverted.
        auto palette = GreyPalette(entries);
        std::reverse(palette.begin(), palette.end());
        return palette;
    }
    std::uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
    if (!TIFFGetField(tiff, TIFFTAG_COLORMAP, &red, &green, &blue)) return GreyPalette(entries);
    // Some writers put 8-bit values into the 16-bit colour map.
    bool eightBit = true;
    // One value of 256 or more anywhere proves a true 16-bit map, so all three channels are
    // searched before a shift is chosen. 65535 then becomes 65535 >> 8 = 255, while in an 8-bit
    // map 255 is kept unshifted.
    for (int i = 0; i < entries; ++i) eightBit = eightBit && red[i] < 256 && green[i] < 256 && blue[i] < 256;
    const int shift = eightBit ? 0 : 8;
    std::vector<Colour> palette;
    for (int i = 0; i < entries; ++i)
        palette.push_back(Colour::Rgb(static_cast<std::uint8_t>(red[i] >> shift),
                                      static_cast<std::uint8_t>(green[i] >> shift),
                                      static_cast<std::uint8_t>(blue[i] >> shift)));
    return palette;
}

Status ReadScanlines(TIFF* tiff, MemoryFile& file, Image& picture) {
    // Sized by libtiff, which writes whole scanlines by its own reckoning, and that may be more
    // than the picture's row needs.
    Bytes line(static_cast<std::size_t>(TIFFScanlineSize64(tiff)));
    const int bits = picture.bitsPerPixel();
    // Bytes that carry pixels, without any padding of the picture's row: 10 pixels at 1 bit take
    // (10 + 7) / 8 = 2 bytes.
    const std::size_t rowBytes = (static_cast<std::size_t>(picture.width()) * bits + 7) / 8;
    // Without this check the copies below could read past the end of line.
    if (line.size() < rowBytes) return Corrupt(kTiff, "the row size does not fit the picture");
    for (std::int32_t y = 0; y < picture.height(); ++y) {
        // Rows are asked for from the top down, because compressed strips can only be decoded in
        // sequence.
        if (TIFFReadScanline(tiff, line.data(), static_cast<std::uint32_t>(y), 0) < 0)
            return Corrupt(kTiff, file.message.empty() ? "a row cannot be read" : file.message);
        std::uint8_t* row = picture.row(y);
        if (bits <= 8) {
            std::memcpy(row, line.data(), rowBytes);
            const std::size_t usedBits = static_cast<std::size_t>(picture.width()) * bits;
            // Clears the unused bits of the last byte, so that equal pictures have equal bytes
            // whatever the file left there. For 10 pixels at 1 bit, 0xFF00 >> 2 is 0x3FC0, whose
            // low byte 0xC0 keeps the top two bits.
            if (usedBits % 8) row[usedBits / 8] &= static_cast<std::uint8_t>(0xFF00 >> (usedBits % 8));
            continue;
        }
        const int step = bits / 8;
        for (std::int32_t x = 0; x < picture.width(); ++x) {
            const std::uint8_t* from = line.data() + static_cast<std::size_t>(x) * step;
            std::uint8_t* to = row + static_cast<std::size_t>(x) * step;
            // TIFF stores red, green, blue; the picture stores blue, green, red. Alpha is the
            // fourth byte in both.
            to[0] = from[2];
            to[1] = from[1];
            to[2] = from[0];
            if (step == 4) to[3] = from[3];
        }
    }
    return {};
}

Status ReadThroughRgba(TIFF* tiff, MemoryFile& file, Image& picture) {
    char message[1024] = {};
    if (!TIFFRGBAImageOK(tiff, message)) return Unsupported(kTiff, message[0] ? message : "this sample layout");
    // The cast to size_t comes before the multiplication, so the pixel count is not worked out in
    // 32 bits.
    std::vector<std::uint32_t> raster(static_cast<std::size_t>(picture.width()) * picture.height());
    // The last argument, 0, lets libtiff carry on after a bad strip or tile. Such damage shows
    // only in file.message, which DecodeTiff checks afterwards. The top-left orientation makes
    // raster row 0 the top row; libtiff's default starts at the bottom.
    if (!TIFFReadRGBAImageOriented(tiff, static_cast<std::uint32_t>(picture.width()),
                                   static_cast<std::uint32_t>(picture.height()), raster.data(), ORIENTATION_TOPLEFT, 0))
        return Corrupt(kTiff, file.message.empty() ? "the pixels cannot be read" : file.message);
    bool anyAlpha = false;
    for (std::int32_t y = 0; y < picture.height(); ++y)
        for (std::int32_t x = 0; x < picture.width(); ++x) {
            const std::uint32_t p = raster[static_cast<std::size_t>(y) * picture.width() + x];
            const auto alpha = static_cast<std::uint8_t>(TIFFGetA(p));
            // One pixel that is not fully opaque is enough. An opaque picture ends up without the
            // alpha flag even if it was made with 32 bits.
            anyAlpha = anyAlpha || alpha != 255;
            picture.setPixelAt(
                x, y,
                Colour::Rgb(static_cast<std::uint8_t>(TIFFGetR(p)), static_cast<std::uint8_t>(TIFFGetG(p)),
                            static_cast<std::uint8_t>(TIFFGetB(p)), alpha));
        }
    picture.setHasAlpha(anyAlpha);
    return {};
}

void ReadResolution(TIFF* tiff, Image& picture) {
    float x = 0, y = 0;
    std::uint16_t unit = RESUNIT_INCH;
    // Both directions are needed; if either is missing, the picture's resolution is left as it
    // was.
    if (!TIFFGetField(tiff, TIFFTAG_XRESOLUTION, &x) || !TIFFGetField(tiff, TIFFTAG_YRESOLUTION, &y)) return;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_RESOLUTIONUNIT, &unit);
    // Turns the stored value into dots per inch: 100 per centimetre becomes 254. A unit of none
    // gives only a pixel ratio, so the factor 0 passes on 0 x 0, which WriteTags does not write as
    // a resolution.
    const double factor = unit == RESUNIT_CENTIMETER ? 2.54 : unit == RESUNIT_INCH ? 1.0 : 0.0;
    if (std::isfinite(x) && std::isfinite(y) && x > 0 && y > 0) picture.setResolution(x * factor, y * factor);
}

// The picture as written, and the photometric interpretation that describes it.
struct TiffOutput {
    Image pixels;
    std::uint16_t photometric = PHOTOMETRIC_RGB;
};

// Whether the palette is the full grey ramp for this depth, in order or reversed. Such a picture
// can be written as plain grey without a colour map. A palette with another number of entries does
// not match.
bool IsGreyRamp(const Image& picture, bool reversed) {
    auto ramp = GreyPalette(1 << picture.bitsPerPixel());
    if (reversed) std::reverse(ramp.begin(), ramp.end());
    return picture.palette() == ramp;
}

// Settles what the file will hold before it is opened: the pixels, converted where the compression
// or format needs it, and the matching photometric value. WriteTags and WriteRows then use only
// this result, never the caller's picture.
Result<TiffOutput> PrepareOutput(const Image& picture, TiffCompression compression) {
    const bool fax = compression == TiffCompression::CcittGroup3 || compression == TiffCompression::CcittGroup4;
    if (fax && picture.bitsPerPixel() != 1)
        return MakeError(ErrorKind::InvalidArgument, "TIFF: CCITT fax compression holds only 1-bit pictures");
    if (compression == TiffCompression::Jpeg) {
        // JPEG stores levels and not palette indexes, so this branch comes before the palette one:
        // grey pictures become grey levels, all others 24-bit colour, which leaves out any alpha.
        if (picture.isGrey()) return TiffOutput{ToGreyLevels(picture), PHOTOMETRIC_MINISBLACK};
        return TiffOutput{ConvertBitDepth(picture, 24).value(), PHOTOMETRIC_RGB};
    }
    if (picture.hasPalette()) {
        if (IsGreyRamp(picture, false) && !picture.hasTransparency())
            return TiffOutput{picture, PHOTOMETRIC_MINISBLACK};
        if (IsGreyRamp(picture, true) && !picture.hasTransparency()) return TiffOutput{picture, PHOTOMETRIC_MINISWHITE};
        if (fax) {
            // Fax pages are black and white: the lighter of the two entries becomes white.
            const auto& palette = picture.palette();
            // Only the tag is chosen and the pixel bits stay as they are. If entry 0 is the
            // lighter one, 0 is declared white. With equal greys, or a palette that does not have
            // two entries, 0 is black.
            const bool zeroIsWhite = palette.size() == 2 && GreyOf(palette[0]) > GreyOf(palette[1]);
            return TiffOutput{
                picture, static_cast<std::uint16_t>(zeroIsWhite ? PHOTOMETRIC_MINISWHITE : PHOTOMETRIC_MINISBLACK)};
        }
        return TiffOutput{picture, PHOTOMETRIC_PALETTE};
    }
    if (picture.bitsPerPixel() == 32 && picture.hasAlpha()) return TiffOutput{picture, PHOTOMETRIC_RGB};
    // Whatever is left, including 32-bit pixels without the alpha flag, is written with three
    // samples.
    return TiffOutput{ConvertBitDepth(picture, 24).value(), PHOTOMETRIC_RGB};
}

std::uint16_t CompressionTag(TiffCompression compression) {
    switch (compression) {
    case TiffCompression::Lzw:
        return COMPRESSION_LZW;
    case TiffCompression::PackBits:
        return COMPRESSION_PACKBITS;
    case TiffCompression::Deflate:
        // Written under the Adobe tag, the one in common use; when reading, MostDecodedPerByte
        // accepts the older deflate tag as well.
        return COMPRESSION_ADOBE_DEFLATE;
    case TiffCompression::Jpeg:
        return COMPRESSION_JPEG;
    case TiffCompression::CcittGroup3:
        return COMPRESSION_CCITTFAX3;
    case TiffCompression::CcittGroup4:
        return COMPRESSION_CCITTFAX4;
    case TiffCompression::None:
        break;
    }
    return COMPRESSION_NONE;
}

// Describes the picture to libtiff before the first row is written. The order matters: the
// compression must be set before the quality and predictor tags, which exist only once their codec
// is active, and the size, depth and samples before the colour map and the strip size, which are
// worked out from them.
void WriteTags(TIFF* tiff, const TiffOutput& out, const SaveOptions& options) {
    const Image& p = out.pixels;
    const int bits = p.bitsPerPixel();
    const std::uint16_t samples = bits == 32 ? 4 : bits == 24 ? 3 : 1;
    const std::uint16_t compression = CompressionTag(options.tiffCompression);
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(p.width()));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(p.height()));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, static_cast<std::uint16_t>(bits >= 24 ? 8 : bits));
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, out.photometric);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, compression);
    if (samples == 4) {
        const std::uint16_t extra = EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, &extra);
    }
    if (compression == COMPRESSION_JPEG)
        TIFFSetField(tiff, TIFFTAG_JPEGQUALITY, std::clamp(options.jpegQuality, 1, 100));
    // Differences between neighbouring pixels usually pack better. libtiff's horizontal predictor
    // does not work on samples under 8 bits, so 1-bit and 4-bit pictures go without.
    if ((compression == COMPRESSION_LZW || compression == COMPRESSION_ADOBE_DEFLATE) && bits >= 8)
        TIFFSetField(tiff, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
    if (out.photometric == PHOTOMETRIC_PALETTE) {
        // libtiff reads 1 << bits values from each array however short the palette is, so the
        // arrays have full length and the unused entries stay 0, which is black.
        std::vector<std::uint16_t> red(std::size_t{1} << bits), green(red.size()), blue(red.size());
        for (std::size_t i = 0; i < p.palette().size(); ++i) {
            // Spreads 0 to 255 over the full 16 bits: 255 * 257 = 65535 and 128 * 257 = 32896, and
            // a shift right by 8 gives the byte back. Any non-zero level becomes at least 257, so
            // TiffPalette does not mistake the map for an 8-bit one.
            red[i] = static_cast<std::uint16_t>(p.palette()[i].red * 257);
            green[i] = static_cast<std::uint16_t>(p.palette()[i].green * 257);
            blue[i] = static_cast<std::uint16_t>(p.palette()[i].blue * 257);
        }
        TIFFSetField(tiff, TIFFTAG_COLORMAP, red.data(), green.data(), blue.data());
    }
    if (p.dpiX() > 0 && p.dpiY() > 0) {
        TIFFSetField(tiff, TIFFTAG_XRESOLUTION, static_cast<float>(p.dpiX()));
        TIFFSetField(tiff, TIFFTAG_YRESOLUTION, static_cast<float>(p.dpiY()));
        TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    }
    std::uint32_t rowsPerStrip = TIFFDefaultStripSize(tiff, 0);
    // libtiff's JPEG codec wants strips of whole block rows, so the count is rounded up to a
    // multiple of 16: 21 rows become (21 + 15) / 16 * 16 = 32.
    if (compression == COMPRESSION_JPEG) rowsPerStrip = (rowsPerStrip + 15) / 16 * 16;
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, rowsPerStrip);
}

bool WriteRows(TIFF* tiff, const Image& p) {
    const int bits = p.bitsPerPixel();
    // Rows are copied because libtiff takes a writable buffer and applies the horizontal predictor
    // in place, which would otherwise alter the picture. The minimum of 1 keeps the buffer from
    // being empty.
    Bytes line(std::max<std::size_t>(p.stride(), 1));
    for (std::int32_t y = 0; y < p.height(); ++y) {
        const std::uint8_t* row = p.row(y);
        if (bits <= 8) {
            std::memcpy(line.data(), row, p.stride());
        } else {
            const int step = bits / 8;
            for (std::int32_t x = 0; x < p.width(); ++x) {
                const std::uint8_t* from = row + static_cast<std::size_t>(x) * step;
                std::uint8_t* to = line.data() + static_cast<std::size_t>(x) * step;
                to[0] = from[2];
                to[1] = from[1];
                to[2] = from[0];
                if (step == 4) to[3] = from[3];
            }
        }
        // Stops at the first failed row; the reason is left in the MemoryFile, where EncodeTiff
        // picks it up.
        if (TIFFWriteScanline(tiff, line.data(), static_cast<std::uint32_t>(y), 0) < 0) return false;
    }
    return true;
}

}  // namespace

Result<Image> DecodeTiff(std::span<const std::uint8_t> data, const LoadOptions& options) {
    if (data.size() < 8 || !((data[0] == 'I' && data[1] == 'I') || (data[0] == 'M' && data[1] == 'M')))
        return MakeError(ErrorKind::UnknownFormat, "not a TIFF file");
    // Declared before the handle, so that it is destroyed after it: TIFFClose still calls back
    // into this object.
    MemoryFile file;
    file.input = data;
    TiffHandle tiff = OpenMemory(file, "rm");
    if (!tiff) return Corrupt(kTiff, file.message.empty() ? "the header cannot be read" : file.message);
    TiffLayout layout = ReadLayout(tiff.get());
    // Runs before the size checks because it may switch JPEG data to RGB and change the layout, on
    // which the checks and the reading depend.
    const int depth = ScanlineDepth(tiff.get(), layout);
    // Two samples read through the RGBA reader are taken as grey with alpha, so the picture gets
    // room for alpha even if the extra sample is not marked as unassociated.
    const bool alpha = layout.alphaSample || (depth == 0 && layout.samples == 2);
    if (depth && depth <= 8 && layout.photometric == PHOTOMETRIC_PALETTE && !HasColourMap(tiff.get()))
        return Corrupt(kTiff, file.message.empty() ? "the colour map is missing" : file.message);
    // Must pass before CheckStripsHoldPicture, whose multiplication relies on a limited size, and
    // before NewPicture allocates.
    if (auto size = CheckPictureSize(kTiff, layout.width, layout.height, options); !size) return size.error();
    if (auto held = CheckStripsHoldPicture(tiff.get(), layout, data.size()); !held) return held.error();
    // The RGBA path has no depth of its own: it takes 32 bits if there may be alpha or there are
    // four samples, CMYK included, and 24 otherwise. Only depths up to 8 get a palette.
    auto made = NewPicture(kTiff, layout.width, layout.height, depth ? depth : (alpha || layout.samples == 4 ? 32 : 24),
                           options, depth && depth <= 8 ? TiffPalette(tiff.get(), layout) : std::vector<Colour>{});
    if (!made) return made;
    Status status = depth ? ReadScanlines(tiff.get(), file, *made) : ReadThroughRgba(tiff.get(), file, *made);
    if (!status) return status.error();
    // libtiff goes on past some damage (a tag it could not read); the picture is then not whole.
    if (!file.message.empty()) return Corrupt(kTiff, file.message);
    // Rows read at 32 bits have a declared alpha, so the flag is set even when each pixel is
    // opaque. ReadThroughRgba has already set it from the pixels.
    made->setHasAlpha(made->hasAlpha() || depth == 32);
    ReadResolution(tiff.get(), *made);
    return made;
}

Result<Bytes> EncodeTiff(const Image& picture, const SaveOptions& options) {
    auto prepared = PrepareOutput(picture, options.tiffCompression);
    if (!prepared) return prepared.error();
    Bytes out;
    MemoryFile file;
    file.output = &out;
    {
        TiffHandle tiff = OpenMemory(file, "wm");
        if (!tiff) return MakeError(ErrorKind::Corrupt, "TIFF: the file cannot be started: " + file.message);
        WriteTags(tiff.get(), *prepared, options);
        // The directory is written explicitly because TIFFClose returns nothing and could not
        // report that this failed.
        if (!WriteRows(tiff.get(), prepared->pixels) || !TIFFWriteDirectory(tiff.get()))
            return MakeError(ErrorKind::Corrupt, "TIFF: the picture could not be written: " + file.message);
    }
    if (!file.message.empty())
        return MakeError(ErrorKind::Corrupt, "TIFF: the picture could not be written: " + file.message);
    return out;
}

}  // namespace image::detail
