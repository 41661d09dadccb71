// JPEG through libjpeg. Its errors leave by longjmp, so the functions that call it keep every
// object with a destructor in their callers.
// libjpeg's headers name size_t and FILE without including what declares them.
#include <cstdio>

#include <jerror.h>
#include <jpeglib.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdlib>

#include "platform/image/Adjust.h"
#include "platform/image/Convert.h"
#include "platform/image/detail/Codecs.h"

namespace image::detail {

namespace {

// Turns JPEG data in memory into an 8-bit grey or 24-bit picture, and pictures back into JPEG
// data. Decoding checks the signature, reads the header, tests the claimed size, and only then
// allocates the picture and reads its rows; encoding first brings the picture to grey or 24 bits
// and then runs libjpeg over it. Both directions share one JpegErrors block with libjpeg's
// callbacks, which is declared before the Decompressor or Compressor that points into it and so
// outlives it.
constexpr std::string_view kJpegFormat = "JPEG";
// No JPEG stream, not even an arithmetic-coded one of a flat picture, holds more pixels per
// byte than this; a header that claims more is refused before the rows are allocated.
constexpr std::int64_t kMostJpegPixelsPerByte = 8192;

// The manager has to stay the first member: libjpeg hands the callbacks a pointer to it alone, and
// they cast that pointer back to the whole struct.
struct JpegErrors {
    jpeg_error_mgr manager{};
    std::jmp_buf jump{};
    char message[JMSG_LENGTH_MAX] = {};
    // Running out of data is only a warning to libjpeg, so decoding goes on and this flag has to
    // be looked at after the rows were read with success.
    bool cutOff = false;
};

// libjpeg requires that error_exit does not return. The text is formatted before the jump, and the
// 1 makes the setjmp in the running function yield true, so that function returns false.
void OnJpegError(j_common_ptr info) {
    auto* errors = reinterpret_cast<JpegErrors*>(info->err);
    errors->manager.format_message(info, errors->message);
    std::longjmp(errors->jump, 1);
}

// Warnings are quiet, but a stream that ends early is noted: its picture is refused rather
// than shown with grey where the data ran out.
void OnJpegMessage(j_common_ptr info, int level) {
    auto* errors = reinterpret_cast<JpegErrors*>(info->err);
    // libjpeg passes -1 for a warning and 0 or more for trace messages.
    if (level < 0 && errors->manager.msg_code == JWRN_JPEG_EOF) errors->cutOff = true;
}

// jpeg_std_error fills in the whole table, so the two handlers must be set after it or they would
// be overwritten.
JpegErrors& InstallErrors(JpegErrors& errors) {
    jpeg_std_error(&errors.manager);
    errors.manager.error_exit = OnJpegError;
    errors.manager.emit_message = OnJpegMessage;
    return errors;
}

class Decompressor {
public:
    // The error manager must be in place before jpeg_create_decompress, which can itself report an
    // error and keeps this pointer while it clears the rest of the struct.
    explicit Decompressor(JpegErrors& errors) { info.err = &InstallErrors(errors).manager; }
    ~Decompressor() {
        if (created) jpeg_destroy_decompress(&info);
    }
    // A copy would share libjpeg's allocations and release them a second time.
    Decompressor(const Decompressor&) = delete;
    Decompressor& operator=(const Decompressor&) = delete;
    jpeg_decompress_struct info{};
    bool created = false;
};

class Compressor {
public:
    explicit Compressor(JpegErrors& errors) { info.err = &InstallErrors(errors).manager; }
    ~Compressor() {
        if (created) jpeg_destroy_compress(&info);
        // jpeg_mem_dest gets this memory with malloc and leaves it to its caller;
        // jpeg_destroy_compress does not release it.
        std::free(buffer);
    }
    Compressor(const Compressor&) = delete;
    Compressor& operator=(const Compressor&) = delete;
    jpeg_compress_struct info{};
    bool created = false;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
};

// Unit 1 is dots per inch and unit 2 dots per centimetre: 118 per centimetre gives 118 * 2.54 =
// 299.72. Any other unit states only the pixels' proportions, hence 0.
double DpiOfDensity(int unit, int density) {
    if (unit == 1) return density;
    if (unit == 2) return density * 2.54;
    return 0;
}

// Adobe's CMYK JPEGs store the inks inverted; with them, red = cyan' * black' / 255, and so on.
void CmykRowToBgr(const std::uint8_t* cmyk, std::uint8_t* bgr, std::int32_t width, bool inverted) {
    for (std::int32_t x = 0; x < width; ++x, cmyk += 4, bgr += 3) {
        // From here the four values are the light each ink lets through, 255 for no ink. Inverted
        // bytes 255, 128, 0, 255 give blue 0, green 128 and red 255.
        const int c = inverted ? cmyk[0] : 255 - cmyk[0];
        const int m = inverted ? cmyk[1] : 255 - cmyk[1];
        const int y = inverted ? cmyk[2] : 255 - cmyk[2];
        const int k = inverted ? cmyk[3] : 255 - cmyk[3];
        bgr[0] = static_cast<std::uint8_t>(y * k / 255);
        bgr[1] = static_cast<std::uint8_t>(m * k / 255);
        bgr[2] = static_cast<std::uint8_t>(c * k / 255);
    }
}

// The two parts that libjpeg may jump out of hold no object with a destructor.
bool ReadJpegHeader(Decompressor& d, JpegErrors& errors, std::span<const std::uint8_t> data) {
    if (setjmp(errors.jump)) return false;
    jpeg_create_decompress(&d.info);
    d.created = true;
    // libjpeg keeps the pointer and does not copy the data, so the data must stay alive until the
    // rows are read.
    jpeg_mem_src(&d.info, data.data(), static_cast<unsigned long>(data.size()));
    jpeg_read_header(&d.info, TRUE);
    const J_COLOR_SPACE space = d.info.jpeg_color_space;
    // This must be set after the header is read and before decompression starts. libjpeg turns
    // YCCK into CMYK but not into BGR, so the last step for both is left to CmykRowToBgr.
    d.info.out_color_space = space == JCS_GRAYSCALE                   ? JCS_GRAYSCALE
                             : space == JCS_CMYK || space == JCS_YCCK ? JCS_CMYK
                                                                      : JCS_EXT_BGR;
    return true;
}

bool ReadJpegRows(Decompressor& d, JpegErrors& errors, Image& picture, Bytes& cmykRow) {
    // The jump target is set anew, because the one set in ReadJpegHeader died when that function
    // returned.
    if (setjmp(errors.jump)) return false;
    const bool cmyk = d.info.out_color_space == JCS_CMYK;
    jpeg_start_decompress(&d.info);
    while (d.info.output_scanline < d.info.output_height) {
        // jpeg_read_scanlines advances output_scanline, so the row number is taken before the
        // call.
        const auto y = static_cast<std::int32_t>(d.info.output_scanline);
        JSAMPROW row = cmyk ? cmykRow.data() : picture.row(y);
        jpeg_read_scanlines(&d.info, &row, 1);
        // Four bytes per pixel do not fit a 24-bit row, so CMYK lines pass through cmykRow.
        if (cmyk) CmykRowToBgr(cmykRow.data(), picture.row(y), picture.width(), d.info.saw_Adobe_marker);
    }
    jpeg_finish_decompress(&d.info);
    return true;
}

bool WriteJpeg(Compressor& c, JpegErrors& errors, const Image& picture, int quality) {
    if (setjmp(errors.jump)) return false;
    jpeg_create_compress(&c.info);
    c.created = true;
    jpeg_mem_dest(&c.info, &c.buffer, &c.size);
    const bool grey = picture.bitsPerPixel() == 8;
    c.info.image_width = static_cast<JDIMENSION>(picture.width());
    c.info.image_height = static_cast<JDIMENSION>(picture.height());
    c.info.input_components = grey ? 1 : 3;
    c.info.in_color_space = grey ? JCS_GRAYSCALE : JCS_EXT_BGR;
    // The defaults depend on in_color_space and reset quality and density, so this call stands
    // after the first and before the other two.
    jpeg_set_defaults(&c.info);
    jpeg_set_quality(&c.info, std::clamp(quality, 1, 100), TRUE);
    if (picture.dpiX() > 0 && picture.dpiY() > 0) {
        c.info.density_unit = 1;
        // The density fields have 16 bits, and 0 is kept out: 0.3 dpi rounds to 0 and is written
        // as 1.
        c.info.X_density = static_cast<UINT16>(std::clamp(std::lround(picture.dpiX()), 1L, 65535L));
        c.info.Y_density = static_cast<UINT16>(std::clamp(std::lround(picture.dpiY()), 1L, 65535L));
    }
    jpeg_start_compress(&c.info, TRUE);
    while (c.info.next_scanline < c.info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(picture.row(static_cast<std::int32_t>(c.info.next_scanline)));
        jpeg_write_scanlines(&c.info, &row, 1);
    }
    jpeg_finish_compress(&c.info);
    return true;
}

}  // namespace

Result<Image> DecodeJpeg(std::span<const std::uint8_t> data, const LoadOptions& options) {
    if (data.size() < 3 || data[0] != 0xFF || data[1] != 0xD8 || data[2] != 0xFF)
        return MakeError(ErrorKind::UnknownFormat, "not a JPEG file");
    JpegErrors errors;
    Decompressor d(errors);
    if (!ReadJpegHeader(d, errors, data)) return Corrupt(kJpegFormat, errors.message);
    if (auto size = CheckPictureSize(kJpegFormat, d.info.image_width, d.info.image_height, options); !size)
        return size.error();
    const std::int64_t pixels = std::int64_t{d.info.image_width} * d.info.image_height;
    // The division rounds down: with 1000 bytes of data, 8,200,192 pixels (1001 * 8192) is the
    // first count refused.
    if (pixels / kMostJpegPixelsPerByte > static_cast<std::int64_t>(data.size()))
        return Corrupt(kJpegFormat, "the header claims more pixels than the file can hold");
    const bool grey = d.info.out_color_space == JCS_GRAYSCALE;
    auto made = NewPicture(kJpegFormat, d.info.image_width, d.info.image_height, grey ? 8 : 24, options);
    if (!made) return made;
    Bytes cmykRow(d.info.out_color_space == JCS_CMYK ? std::size_t{d.info.image_width} * 4 : 0);
    if (!ReadJpegRows(d, errors, *made, cmykRow)) return Corrupt(kJpegFormat, errors.message);
    if (errors.cutOff) return Corrupt(kJpegFormat, "the file is cut off");
    made->setResolution(DpiOfDensity(d.info.density_unit, d.info.X_density),
                        DpiOfDensity(d.info.density_unit, d.info.Y_density));
    return made;
}

Result<Bytes> EncodeJpeg(const Image& picture, const SaveOptions& options) {
    // JPEG holds grey or colour pixels: palette pictures are written as one or the other.
    const Image pixels = picture.isGrey() ? ToGreyLevels(picture) : ConvertBitDepth(picture, 24).value();
    JpegErrors errors;
    Compressor c(errors);
    if (!WriteJpeg(c, errors, pixels, options.jpegQuality))
        return MakeError(ErrorKind::Corrupt, std::string("JPEG: the picture could not be written: ") + errors.message);
    // The bytes are copied here, before the Compressor's destructor frees the buffer.
    return Bytes(c.buffer, c.buffer + c.size);
}

}  // namespace image::detail
