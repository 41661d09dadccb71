// A small file whose header declares a huge picture is refused before the picture is allocated:
// every decoder first checks that its data can hold (or, compressed, expand to) the size it
// declares. Each file is decoded in a child process whose peak memory is measured, so that an
// allocation shows even when the decoder refuses the file afterwards.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "TestPictures.h"
#include "platform/image/ImageFile.h"

namespace {

using image::ImageFormat;
using image_test::Bytes;
using image_test::PutBe;
using image_test::PutLe;
using image_test::Text;

// Every picture declared below holds at least 32 MB; a decoder that allocates it grows the
// child's peak far past this.
constexpr long kMostGrowthKb = 8 * 1024;
// At one bit a pixel, the least used below, 16000 x 16000 still makes 32,000,000 bytes. The side
// must stay below 2^14, as HugeWbmp writes it in two groups of seven bits; the two-byte size
// fields of the other formats then hold it too.
constexpr std::uint32_t kSide = 16000;

// Overwrites bytes in place, highest first: 16000 (0x3E80) in two bytes becomes 0x3E, 0x80. The
// caller must see to it that at + size lies within the data.
void PatchBe(Bytes& b, std::size_t at, std::uint32_t v, int size) {
    for (int i = 0; i < size; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * (size - 1 - i)));
}
Bytes WithFill(Bytes b, std::size_t count, std::uint8_t value) {
    b.insert(b.end(), count, value);
    return b;
}
// Gives the place of the first match, or b.size() when there is none; HugeJpeg2000 relies on that
// to tell whether a header is present.
std::size_t Find(const Bytes& b, std::initializer_list<std::uint8_t> pattern) {
    return static_cast<std::size_t>(std::search(b.begin(), b.end(), pattern.begin(), pattern.end()) - b.begin());
}

// A file of the kit's own writing, of a small picture.
Bytes Encoded(ImageFormat format) { return image::EncodeImage(image_test::MakePicture(24, 16, 16), format).value(); }

// Lays out 14 bytes of file header, 40 of bitmap header and four for each palette colour, but no
// pixels: without colours the file is 54 bytes long. IcoOfHugeBitmap cuts off exactly the first 14
// bytes, so that split must stay as it is.
Bytes BmpHeader(std::int32_t width, std::int32_t height, int bits, std::uint32_t compression, std::uint32_t colours) {
    Bytes b{'B', 'M'};
    PutLe(b, 0, 8);
    PutLe(b, 14 + 40 + 4 * colours, 4);
    for (std::uint32_t v : {40u, static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)}) PutLe(b, v, 4);
    PutLe(b, 1, 2);
    PutLe(b, static_cast<std::uint32_t>(bits), 2);
    PutLe(b, compression, 4);
    b.insert(b.end(), 20, 0);  // image size, resolution, colour counts
    return WithFill(b, 4 * colours, 0x40);
}

// An icon directory with one entry, 22 bytes in all, which is also the offset written for the
// bitmap. The entry's length of 40 + 64 matches the header and filler that follow, so that the
// declared side is what does not fit.
Bytes IcoOfHugeBitmap() {
    Bytes b{0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 1, 0, 32, 0};
    PutLe(b, 40 + 64, 4);
    PutLe(b, 22, 4);
    // A bitmap inside an icon counts the rows of its colours and of its mask together, hence the
    // doubled height.
    Bytes dib = BmpHeader(kSide, 2 * kSide, 32, 0, 0);
    b.insert(b.end(), dib.begin() + 14, dib.end());
    return WithFill(b, 64, 0x11);
}

// Runs from the given place to the end of the data, so it must be called before anything else is
// appended. The term 0 - (crc & 1) is all ones when the low bit is set and zero otherwise, which
// mixes in the polynomial without a branch.
std::uint32_t Crc32(const Bytes& b, std::size_t from) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = from; i < b.size(); ++i) {
        crc ^= b[i];
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

void PngChunk(Bytes& b, const char* type, const Bytes& body) {
    PutBe(b, body.size(), 4);
    // A chunk's checksum covers its type and body but not its length, so the start is noted after
    // the length is written.
    const std::size_t start = b.size();
    b.insert(b.end(), type, type + 4);
    b.insert(b.end(), body.begin(), body.end());
    PutBe(b, Crc32(b, start), 4);
}

// The chunks are well formed and carry right checksums, so a refusal has to come from the size.
// With 16000 x 16000 pixels of three bytes, 768,000,000 bytes are declared against eight bytes of
// image data.
Bytes HugePng(std::uint32_t width, std::uint32_t height, std::uint8_t depth, std::uint8_t colourType) {
    Bytes b{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes header;
    PutBe(header, width, 4);
    PutBe(header, height, 4);
    header.insert(header.end(), {depth, colourType, 0, 0, 0});
    PngChunk(b, "IHDR", header);
    PngChunk(b, "IDAT", {0x78, 0x9C, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01});
    PngChunk(b, "IEND", {});
    return b;
}

Bytes HugeJpeg() {
    Bytes b = Encoded(ImageFormat::Jpeg);
    const std::size_t frame = Find(b, {0xFF, 0xC0});
    // After the two marker bytes come a two-byte length and one byte of precision, so height and
    // width start at 5 and 7. The scan of the small picture stays as it was encoded.
    PatchBe(b, frame + 5, kSide, 2);
    PatchBe(b, frame + 7, kSide, 2);
    return b;
}

// The size fields of the code stream (and of a JP2 file's image header), with square tiles of
// the given side.
Bytes HugeJpeg2000(ImageFormat format, std::uint32_t side, std::uint32_t tileSide) {
    Bytes b = Encoded(format);
    // The sizes start eight bytes after the start of the match: two markers of two bytes, then two
    // two-byte fields. Of the four-byte fields from there on, 0 and 1 are the picture's far edges
    // and 4 and 5 the tile's sides; 2 and 3, the picture's offset, keep their encoded values.
    const std::size_t size = Find(b, {0xFF, 0x4F, 0xFF, 0x51}) + 8;
    for (int field : {0, 1}) PatchBe(b, size + 4 * field, side, 4);
    for (int field : {4, 5}) PatchBe(b, size + 4 * field, tileSide, 4);
    if (const std::size_t header = Find(b, {'i', 'h', 'd', 'r'}); header < b.size()) {
        PatchBe(b, header + 4, side, 4);
        PatchBe(b, header + 8, side, 4);
    }
    return b;
}

// The screen and the image on it get the same size, so neither contradicts the other; two bytes of
// compressed codes stand behind them.
Bytes HugeGif() {
    Bytes b = Text("GIF89a");
    PutLe(b, kSide, 2);
    PutLe(b, kSide, 2);
    b.insert(b.end(), {0x80, 0, 0, 0, 0, 0, 255, 255, 255, 0x2C, 0, 0, 0, 0});
    PutLe(b, kSide, 2);
    PutLe(b, kSide, 2);
    b.insert(b.end(), {0, 2, 2, 0x4C, 0x01, 0, 0x3B});
    return b;
}

// One grey strip that claims the whole picture, of which the file holds 64 bytes.
Bytes HugeTiff(std::uint16_t compression, std::uint32_t bits = 8) {
    Bytes b{'I', 'I', 42, 0, 8, 0, 0, 0};
    const std::uint32_t entries = 9;
    // The strip starts after the header, the entry count, the entries and the closing offset: 8 +
    // 2 + 108 + 4 = 122. Changing the number of entries moves it along.
    const std::uint32_t data = 8 + 2 + 12 * entries + 4;
    const std::array<std::array<std::uint32_t, 3>, entries> fields{{{256, 4, kSide},
                                                                    {257, 4, kSide},
                                                                    {258, 3, bits},
                                                                    {259, 3, compression},
                                                                    {262, 3, 1},
                                                                    {273, 4, data},
                                                                    {277, 3, 1},
                                                                    {278, 4, kSide},
                                                                    {279, 4, kSide * kSide}}};
    PutLe(b, entries, 2);
    for (const auto& [tag, type, value] : fields) {
        PutLe(b, tag, 2);
        PutLe(b, type, 2);
        PutLe(b, 1, 4);
        // Two-byte values (type 3) are written as four bytes as well: the low bytes come first, so
        // 8 becomes 8, 0, 0, 0 and reads the same from the first two.
        PutLe(b, value, 4);
    }
    PutLe(b, 0, 4);
    return WithFill(b, 64, 0x78);
}

// Filled with 0xFF, the run-length kind reads as packets of four bytes, each repeating a pixel 128
// times: 300 bytes give 75 x 128 = 9600 pixels of the 256,000,000 declared.
Bytes HugeTga(std::uint8_t type) {
    Bytes b{0, 0, type, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    PutLe(b, kSide, 2);
    PutLe(b, kSide, 2);
    b.insert(b.end(), {24, 0});
    return WithFill(b, 300, 0xFF);
}

Bytes HugePcx(std::uint8_t encoding) {
    Bytes b{0x0A, 5, encoding, 8, 0, 0, 0, 0};
    // The header stores the last column and row, not a count, hence the 1 taken off.
    PutLe(b, kSide - 1, 2);
    PutLe(b, kSide - 1, 2);
    // Padding brings the plane count to byte 65 and the bytes per line to 66; the second padding
    // completes the 128-byte header.
    b.resize(65, 0);
    b.push_back(1);
    PutLe(b, kSide, 2);
    b.resize(128, 0);
    return WithFill(b, 300, 0xFF);
}

Bytes HugeSunRaster(std::uint32_t type) {
    Bytes b;
    for (std::uint32_t v : {0x59A66A95u, kSide, kSide, 24u, 0u, type, 0u, 0u}) PutBe(b, v, 4);
    return WithFill(b, 300, 0x80);
}

Bytes HugeWbmp() {
    Bytes b{0, 0};
    for (int i = 0; i < 2; ++i) {
        // Each number is split into groups of seven bits, the high bit telling that another
        // follows: 16000 is 125 * 128 + 0, written 0xFD, 0x00.
        b.push_back(static_cast<std::uint8_t>(0x80 | (kSide >> 7)));
        b.push_back(static_cast<std::uint8_t>(kSide & 0x7F));
    }
    return WithFill(b, 300, 0xFF);
}

struct HugeCase {
    std::string what;
    Bytes data;
    ImageFormat format = ImageFormat::Unknown;
};

// Lets a failing case be printed by name instead of as the raw bytes of the struct.
void PrintTo(const HugeCase& c, std::ostream* out) { *out << c.what; }

std::vector<HugeCase> HugeCases() {
    const std::string side = std::to_string(kSide);
    return {
        {"BMP of 16776972 x 15 in 54 bytes", BmpHeader(16776972, 15, 24, 0, 0), ImageFormat::Bmp},
        {"BMP of 8-bit runs", WithFill(BmpHeader(kSide, kSide, 8, 1, 256), 64, 0x01), ImageFormat::Bmp},
        {"BMP of 4-bit runs", WithFill(BmpHeader(kSide, kSide, 4, 2, 16), 64, 0x01), ImageFormat::Bmp},
        {"ICO of a 32-bit bitmap", IcoOfHugeBitmap(), ImageFormat::Ico},
        {"PNG", HugePng(kSide, kSide, 8, 2), ImageFormat::Png},
        // libpng sizes its row buffers when the transformations are chosen: 1.6 GB here.
        {"PNG of one row of 16-bit RGBA", HugePng(200'000'000, 1, 16, 6), ImageFormat::Png},
        {"JPEG", HugeJpeg(), ImageFormat::Jpeg},
        {"GIF", HugeGif(), ImageFormat::Gif},
        {"TIFF plain strip", HugeTiff(1), ImageFormat::Tiff},
        {"TIFF deflate strip", HugeTiff(8), ImageFormat::Tiff},
        {"TIFF LZW strip", HugeTiff(5), ImageFormat::Tiff},
        {"TIFF fax strip", HugeTiff(4, 1), ImageFormat::Tiff},
        // The decoder holds every sample of the 3 components: a smaller side keeps them within the
        // kit's limit.
        {"JP2", HugeJpeg2000(ImageFormat::Jp2, 9000, 9000), ImageFormat::Jp2},
        {"J2K", HugeJpeg2000(ImageFormat::J2k, 9000, 9000), ImageFormat::J2k},
        // OpenJPEG sets up all 62500 tiles while reading the header.
        {"J2K of many tiles", HugeJpeg2000(ImageFormat::J2k, 60000, 240), ImageFormat::J2k},
        {"JP2 of many tiles", HugeJpeg2000(ImageFormat::Jp2, 60000, 240), ImageFormat::Jp2},
        {"TGA plain", HugeTga(2), ImageFormat::Tga},
        {"TGA run-length", HugeTga(10), ImageFormat::Tga},
        {"PCX plain", HugePcx(0), ImageFormat::Pcx},
        {"PCX run-length", HugePcx(1), ImageFormat::Pcx},
        {"Sun raster plain", HugeSunRaster(1), ImageFormat::SunRaster},
        {"Sun raster run-length", HugeSunRaster(2), ImageFormat::SunRaster},
        {"WBMP", HugeWbmp(), ImageFormat::Wbmp},
        {"PPM binary", Text("P6\n" + side + " " + side + "\n255\n" + std::string(300, 'x')), ImageFormat::Pnm},
        {"PGM text", Text("P2\n" + side + " " + side + "\n255\n" + std::string(300, '1')), ImageFormat::Pnm},
        {"PBM binary", Text("P4\n" + side + " " + side + "\n" + std::string(300, 'x')), ImageFormat::Pnm},
        {"PGX", Text("PG ML + 8 " + side + " " + side + "\n" + std::string(300, 'x')), ImageFormat::Pgx},
    };
}

// Reads the peak resident size in kB, taking the first word of each line as its key and skipping
// the rest. Gives -1 when the file cannot be opened or lacks the entry.
long PeakKb() {
    std::ifstream status("/proc/self/status");
    std::string key;
    long value = -1;
    while (status >> key) {
        if (key == "VmHWM:") {
            status >> value;
            break;
        }
        status.ignore(1 << 16, '\n');
    }
    return value;
}

// Makes the peak resident size start again from the present one.
bool ResetPeak() {
    std::ofstream clear("/proc/self/clear_refs");
    // Flushing forces the write now, so that a refusal by the system shows in the stream's state,
    // which is the result.
    clear << "5" << std::flush;
    return static_cast<bool>(clear);
}

// Crosses the pipe as raw bytes, so it must hold plain values: a string or a pointer would mean
// nothing to the parent. That is why the message is reduced to a flag.
struct Outcome {
    bool measured = false;
    bool refused = false;
    bool tooLarge = false;
    bool messageGiven = false;
    long growthKb = 0;
};

// Nothing when the child could not be made or did not report (it crashed).
std::optional<Outcome> DecodeInChild(const Bytes& data, ImageFormat format) {
    int channel[2];
    if (pipe(channel) != 0) return std::nullopt;
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        Outcome o;
        // The peak must be reset before it is first read, or a higher one reached earlier could
        // hide what decoding adds.
        o.measured = ResetPeak();
        const long before = PeakKb();
        {
            const auto picture = image::DecodeImage(data, format);
            o.refused = !picture.ok();
            o.tooLarge = o.refused && picture.error().kind == image::ErrorKind::TooLarge;
            o.messageGiven = o.refused && !picture.error().message.empty();
        }
        // The picture is gone by now, but a peak does not fall when memory is freed, so memory
        // used for a short while still counts.
        o.growthKb = PeakKb() - before;
        o.measured = o.measured && before >= 0;
        const bool written = write(channel[1], &o, sizeof o) == static_cast<ssize_t>(sizeof o);
        // Leaves at once, without the exit handlers and buffered output copied from the test
        // process, and without going on to run further tests.
        _exit(written ? 0 : 1);
    }
    // The parent must close its own writing end before it reads: otherwise a child that dies
    // silently would leave the read waiting for ever.
    close(channel[1]);
    Outcome o;
    const bool read_ = child > 0 && read(channel[0], &o, sizeof o) == static_cast<ssize_t>(sizeof o);
    close(channel[0]);
    int status = 0;
    if (child > 0) waitpid(child, &status, 0);
    // A full report is not enough: the child must also have ended by itself with status 0, so one
    // killed by a signal counts as having died.
    if (!read_ || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return o;
}

class HugeDeclaredPicture : public testing::TestWithParam<HugeCase> {};

TEST_P(HugeDeclaredPicture, IsRefusedWithoutAllocatingIt) {
    const HugeCase& c = GetParam();
    const auto outcome = DecodeInChild(c.data, c.format);
    ASSERT_TRUE(outcome.has_value()) << "the decoding process died";
    const Outcome& o = *outcome;
    // Where measuring fails the whole case is skipped, the checks of the refusal included.
    if (!o.measured) GTEST_SKIP() << "the peak memory of a process cannot be reset here";
    EXPECT_TRUE(o.refused);
    EXPECT_TRUE(o.messageGiven);
    // Within the kit's limit: refused for its data, not for its size.
    EXPECT_FALSE(o.tooLarge);
    EXPECT_LT(o.growthKb, kMostGrowthKb) << c.data.size() << " bytes";
}

INSTANTIATE_TEST_SUITE_P(EveryFormat, HugeDeclaredPicture, testing::ValuesIn(HugeCases()));

}  // namespace
