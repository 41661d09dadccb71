// Reading and writing .bmp files, checked by hand on damaged files and against Pillow.
#include <algorithm>
#include <functional>

#include "core/model/entities/image/DibFile.h"
#include "tests/core/model/entities/image/DibTestSupport.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace dib_test;

// Copies the value in as raw bytes because the offsets used here, such as 14 + 4, are often not
// aligned for T. Name T explicitly: it sets how many bytes are overwritten, and a plain literal
// like 0x4D42 would otherwise count as a four-byte int. Nothing checks the range, so offset +
// sizeof(T) must lie within the vector.
template <class T>
void Put(Bytes& bytes, std::size_t offset, T value) {
    std::memcpy(bytes.data() + offset, &value, sizeof value);
}

// Counterpart of Put with the same rules: T decides how many bytes are read, and the caller keeps
// the offset in range.
template <class T>
T Get(const Bytes& bytes, std::size_t offset) {
    T value{};
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

// A .bmp file around a packed DIB with a 40-byte header; `gap` spare bytes before the pixels.
Bytes FileOf(const Bytes& dib, std::size_t gap = 0) {
    const auto header = HeaderOf(dib);
    // With biClrUsed 0, a depth of up to 8 bits means a full table (4 bits give 16 entries), and
    // deeper pixels have none. Colour masks are not counted, so the block passed in must not carry
    // them.
    const std::size_t colours = header.biClrUsed         ? header.biClrUsed
                                : header.biBitCount <= 8 ? 1u << header.biBitCount
                                                         : 0;
    const std::size_t pixelsAt = 40 + 4 * colours;
    // Sized up front: GCC 12 at -O3 misreads inserts that grow a 14-byte vector and warns.
    Bytes file(14 + dib.size() + gap, 0);
    const auto pixels = dib.begin() + static_cast<std::ptrdiff_t>(pixelsAt);
    auto out = std::copy(dib.begin(), pixels, file.begin() + 14);
    // The gap is filled with a non-zero byte, so a reader that takes it for pixels returns visibly
    // different data.
    out = std::fill_n(out, gap, 0xEE);
    std::copy(pixels, dib.end(), out);
    // Stored low byte first, 0x4D42 becomes the letters "BM".
    Put<std::uint16_t>(file, 0, 0x4D42);
    Put<std::uint32_t>(file, 2, static_cast<std::uint32_t>(file.size()));
    // The pixel offset counts from the start of the file. For the 4-bit picture without a gap it
    // is 14 + 40 + 64 = 118.
    Put<std::uint32_t>(file, 10, static_cast<std::uint32_t>(14 + pixelsAt + gap));
    return file;
}

// The 4-bit picture the damaged files start from: 5 x 3, biClrUsed 0, so 16 colour entries.
Bytes FourBitDib() {
    std::vector<std::uint32_t> palette;
    for (std::uint32_t i = 0; i < 16; ++i) palette.push_back(i * 0x111111);
    // Each pixel has its own index, so a swapped or shifted pixel changes the result. A row takes
    // 20 bits, padded to 4 bytes, which makes 12 bytes of pixels.
    Bytes dib = MakeDib(5, 3, 4, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, palette);
    auto header = HeaderOf(dib);
    // MakeDib filled in 16 colours and 12 bytes. Zeroing both leaves the code under test to derive
    // them from depth, width and height.
    header.biClrUsed = 0;
    header.biSizeImage = 0;
    SetHeader(dib, header);
    return dib;
}

constexpr std::size_t kInfo = 14;  // where the info header starts in a file

// One way to spoil a good file. The function edits the bytes in place and may also shorten them;
// kind is the error the reader must then report, and name identifies the case in a failure
// message.
struct DamageCase {
    const char* name;
    std::function<void(Bytes&)> damage;
    image::ErrorKind kind;
};

TEST(ReadDIBFromFile, RefusesDamagedFilesWithTheirReason) {
    using image::ErrorKind;
    // Each case starts from a 130-byte file: 14 + 40 + 64 bytes of headers and colours, then 12 of
    // pixels. Width 9 needs 36 bits, so 8-byte rows and 24 bytes in all, twice what is there.
    // Changing the depth to 8 with biClrUsed 0 asks for 256 entries, or 1024 bytes. A pixel offset
    // of 60 falls before 118, where the colour table ends.
    const DamageCase cases[] = {
        {"no BM signature", [](Bytes& f) { f[1] = 'A'; }, ErrorKind::UnknownFormat},
        {"cut inside the file header", [](Bytes& f) { f.resize(16); }, ErrorKind::Corrupt},
        {"cut inside the info header", [](Bytes& f) { f.resize(40); }, ErrorKind::Corrupt},
        {"core header", [](Bytes& f) { Put<std::uint32_t>(f, kInfo, 12); }, ErrorKind::Unsupported},
        {"header size 20", [](Bytes& f) { Put<std::uint32_t>(f, kInfo, 20); }, ErrorKind::Corrupt},
        {"header size past the end", [](Bytes& f) { Put<std::uint32_t>(f, kInfo, 4000); }, ErrorKind::Corrupt},
        {"3 bits per pixel", [](Bytes& f) { Put<std::uint16_t>(f, kInfo + 14, 3); }, ErrorKind::Corrupt},
        {"width 0", [](Bytes& f) { Put<std::int32_t>(f, kInfo + 4, 0); }, ErrorKind::Corrupt},
        {"negative width", [](Bytes& f) { Put<std::int32_t>(f, kInfo + 4, -5); }, ErrorKind::Corrupt},
        {"height 0", [](Bytes& f) { Put<std::int32_t>(f, kInfo + 8, 0); }, ErrorKind::Corrupt},
        {"lowest height", [](Bytes& f) { Put<std::int32_t>(f, kInfo + 8, INT32_MIN); }, ErrorKind::Corrupt},
        {"8-bit encoding of 4-bit pixels", [](Bytes& f) { Put<std::uint32_t>(f, kInfo + 16, 1); },
         ErrorKind::Unsupported},
        {"colour masks on 4-bit pixels", [](Bytes& f) { Put<std::uint32_t>(f, kInfo + 16, 3); },
         ErrorKind::Unsupported},
        {"embedded JPEG", [](Bytes& f) { Put<std::uint32_t>(f, kInfo + 16, 4); }, ErrorKind::Unsupported},
        {"17 colours for 4 bits", [](Bytes& f) { Put<std::uint32_t>(f, kInfo + 32, 17); }, ErrorKind::Corrupt},
        {"more colours than the file holds", [](Bytes& f) { Put<std::uint16_t>(f, kInfo + 14, 8); },
         ErrorKind::Corrupt},
        {"size beyond the limit",
         [](Bytes& f) {
             // At 4 bits, 65536 pixels take 32768 bytes a row, so the picture would need 2^31
             // bytes. The file is far too short as well, so expecting TooLarge means the limit has
             // to be tested before the data length.
             Put<std::int32_t>(f, kInfo + 4, 0x10000);
             Put<std::int32_t>(f, kInfo + 8, 0x10000);
         },
         ErrorKind::TooLarge},
        {"rows wider than the data", [](Bytes& f) { Put<std::int32_t>(f, kInfo + 4, 9); }, ErrorKind::Corrupt},
        {"one pixel byte short", [](Bytes& f) { f.pop_back(); }, ErrorKind::Corrupt},
        {"pixels start past the end", [](Bytes& f) { Put<std::uint32_t>(f, 10, 0xFFFFFFF0); }, ErrorKind::Corrupt},
        {"pixels start inside the colour table", [](Bytes& f) { Put<std::uint32_t>(f, 10, 60); }, ErrorKind::Corrupt},
        {"top-down and run-length encoded",
         [](Bytes& f) {
             Put<std::int32_t>(f, kInfo + 8, -3);
             Put<std::uint32_t>(f, kInfo + 16, 2);
             // Matches the 12 pixel bytes present, so the stated size gives no reason of its own
             // to refuse the file.
             Put<std::uint32_t>(f, kInfo + 20, 12);
         },
         ErrorKind::Corrupt},
    };
    const Bytes good = FileOf(FourBitDib());
    // The undamaged file has to be accepted first; otherwise the refusals below would say nothing
    // about the damage.
    ASSERT_TRUE(ux::ReadDIBFromFile(good));
    for (const DamageCase& c : cases) {
        // A fresh copy for each case keeps one damage from adding to the next.
        Bytes file = good;
        c.damage(file);
        const auto read = ux::ReadDIBFromFile(file);
        // Stops the test if a damaged file is accepted, since the lines below need an error to
        // look at.
        ASSERT_FALSE(read) << c.name;
        EXPECT_EQ(read.error().kind, c.kind) << c.name << ": " << read.error().message;
        EXPECT_FALSE(read.error().message.empty());
    }
}

TEST(ReadDIBFromFile, FillsTheCountsAndFindsThePixelsWhereTheFileSays) {
    // biClrUsed 0 and biSizeImage 0 with 4 bits: 16 entries, sizes computed.
    const Bytes dib = FourBitDib();
    const auto read = ux::ReadDIBFromFile(FileOf(dib));
    ASSERT_TRUE(read);
    // The result is a packed block: the 14-byte file header is gone, and the header, 16 colours
    // and three 4-byte rows remain.
    ASSERT_EQ(read->size(), 40u + 64u + 12u);
    EXPECT_EQ(HeaderOf(*read).biClrUsed, 16u);
    EXPECT_EQ(HeaderOf(*read).biSizeImage, 12u);
    EXPECT_EQ(ColoursOf(*read), ColoursOf(dib));

    // 24 bits, no colour table, the pixels behind a gap that bfOffBits skips.
    const Bytes deep = MakeDib(3, 2, 24, {0x010203, 0x040506, 0x070809, 0x0A0B0C, 0x0D0E0F, 0x101112});
    // The pixels start at 14 + 40 + 6 = 60. Equality with the source block shows that the six
    // spare bytes were skipped and also dropped from the result.
    const auto skipped = ux::ReadDIBFromFile(FileOf(deep, 6));
    ASSERT_TRUE(skipped);
    EXPECT_EQ(*skipped, deep);
}

TEST(ReadDIBFromFile, TurnsTopDownRowsBottomUpAndCutsLongHeadersTo40Bytes) {
    const std::vector<std::uint32_t> pixels{0xFF0000, 0x00FF00, 0x0000FF, 0x123456};
    const Bytes bottomUp = MakeDib(2, 2, 24, pixels);
    Bytes topDownFile = FileOf(bottomUp);
    // Store the rows the other way round and say so with a negative height.
    std::swap_ranges(topDownFile.begin() + 54, topDownFile.begin() + 62, topDownFile.begin() + 62);
    Put<std::int32_t>(topDownFile, kInfo + 8, -2);
    const auto topDown = ux::ReadDIBFromFile(topDownFile);
    ASSERT_TRUE(topDown);
    // Comparing whole blocks covers the header too: the height must come back as +2, along with
    // the reordered rows.
    EXPECT_EQ(*topDown, bottomUp);

    // A 124-byte header with 16-bit pixels in 5-6-5 masks kept inside it.
    Bytes file(14 + 124 + 4, 0);
    // The file size at offset 2 and biSizeImage stay zero here, and the file must be read all the
    // same.
    Put<std::uint16_t>(file, 0, 0x4D42);
    Put<std::uint32_t>(file, 10, 14 + 124);
    Put<std::uint32_t>(file, kInfo, 124);
    Put<std::int32_t>(file, kInfo + 4, 2);
    Put<std::int32_t>(file, kInfo + 8, 1);
    Put<std::uint16_t>(file, kInfo + 12, 1);
    Put<std::uint16_t>(file, kInfo + 14, 16);
    Put<std::uint32_t>(file, kInfo + 16, gdi::BI_BITFIELDS);
    // Offset 40 of the long header is where masks would follow a 40-byte one, but here they belong
    // to the header itself.
    Put<std::uint32_t>(file, kInfo + 40, 0xF800);
    Put<std::uint32_t>(file, kInfo + 44, 0x07E0);
    Put<std::uint32_t>(file, kInfo + 48, 0x001F);
    Put<std::uint16_t>(file, 14 + 124, 0xF800);  // red
    Put<std::uint16_t>(file, 14 + 126, 0x001F);  // blue
    const auto masked = ux::ReadDIBFromFile(file);
    ASSERT_TRUE(masked) << masked.error().message;
    // Cutting the header to 40 bytes must not lose the masks: they follow it as 12 separate bytes,
    // then one 4-byte row of two pixels.
    EXPECT_EQ(masked->size(), 40u + 12u + 4u);
    EXPECT_EQ(HeaderOf(*masked).biSize, 40u);
    EXPECT_EQ(Get<std::uint32_t>(*masked, 40), 0xF800u);
    EXPECT_EQ(ColoursOf(*masked), (std::vector<std::uint32_t>{0xFF0000, 0x0000FF}));
}

TEST(SaveDIB, WritesTheComputedPixelSizeExceptForEncodedRows) {
    const Bytes dib = FourBitDib();
    const auto file = ux::SaveDIB(dib);
    ASSERT_TRUE(file);
    EXPECT_EQ(Get<std::uint16_t>(*file, 0), 0x4D42);
    EXPECT_EQ(Get<std::uint32_t>(*file, 2), file->size());
    EXPECT_EQ(Get<std::uint32_t>(*file, 10), 14u + 40u + 64u);
    EXPECT_EQ(Get<std::uint32_t>(*file, kInfo + 20), 12u) << "biSizeImage computed";
    EXPECT_EQ(file->size(), 14u + 40u + 64u + 12u);

    // Run-length encoded rows keep their own size, which may be anything up to the block's end.
    Bytes encoded = MakeDib(4, 2, 8, std::vector<std::uint32_t>(8), std::vector<std::uint32_t>(256));
    auto header = HeaderOf(encoded);
    header.biCompression = gdi::BI_RLE8;
    // Two plain rows of 4 bytes would make 8. Stating 6 tells the two rules apart: the file must
    // end after 6 pixel bytes and keep that number in its header.
    header.biSizeImage = 6;
    SetHeader(encoded, header);
    const auto encodedFile = ux::SaveDIB(encoded);
    ASSERT_TRUE(encodedFile);
    EXPECT_EQ(encodedFile->size(), 14u + 40u + 1024u + 6u);
    EXPECT_EQ(Get<std::uint32_t>(*encodedFile, kInfo + 20), 6u);

    // Colour masks are written between the header and the pixels.
    Bytes masked(40 + 12 + 4, 0);
    gdi::BITMAPINFOHEADER maskedHeader;
    maskedHeader.biWidth = maskedHeader.biHeight = 1;
    maskedHeader.biBitCount = 32;
    maskedHeader.biCompression = gdi::BI_BITFIELDS;
    SetHeader(masked, maskedHeader);
    const auto maskedFile = ux::SaveDIB(masked);
    ASSERT_TRUE(maskedFile);
    EXPECT_EQ(Get<std::uint32_t>(*maskedFile, 10), 14u + 40u + 12u);

    Bytes core(12 + 6 + 8, 0);
    Put<std::uint32_t>(core, 0, 12);
    EXPECT_FALSE(ux::SaveDIB(core)) << "only 40-byte headers are written";
    // Without its last byte the block has 11 of the 12 pixel bytes its dimensions call for.
    EXPECT_FALSE(ux::SaveDIB(Bytes(dib.begin(), dib.end() - 1))) << "a block shorter than its rows";
}

TEST(ReadBmpResolution, GivesThePixelsPerMetreOfTheInfoHeader) {
    testing_support::TempFolder folder;
    Bytes dib = MakeDib(1, 1, 24, {0});
    auto header = HeaderOf(dib);
    // The two values differ, so mixing up the axes would be noticed.
    header.biXPelsPerMeter = 3780;
    header.biYPelsPerMeter = 2835;
    SetHeader(dib, header);
    WriteBytes(folder / "a.bmp", FileOf(dib));
    const Bytes file = FileOf(dib);
    // Forty bytes hold the file header and only 26 bytes of the info header, which ends the data
    // in the middle of the horizontal resolution at offset 38.
    WriteBytes(folder / "short.bmp", Bytes(file.begin(), file.begin() + 40));
    std::int32_t x = -1, y = -1;
    ASSERT_TRUE(ux::ReadBmpResolution(folder / "a.bmp", &x, &y));
    EXPECT_EQ(x, 3780);
    EXPECT_EQ(y, 2835);
    // Resetting to -1 makes any write by the failing calls visible: on failure both outputs must
    // keep their old values.
    x = y = -1;
    EXPECT_FALSE(ux::ReadBmpResolution(folder / "short.bmp", &x, &y));
    EXPECT_FALSE(ux::ReadBmpResolution(folder / "missing.bmp", &x, &y));
    EXPECT_EQ(x, -1);
    EXPECT_EQ(y, -1);
}

// Bitmaps written by Pillow and ImageMagick, read and written again: Pillow sees the same pixels.
TEST(DibFile, BitmapsOfEveryDepthPassThroughReadAndWritePixelIdentical) {
    testing_support::TempFolder folder;
    int index = 0;
    for (const OutsideBitmap& bitmap : OutsideBitmaps()) {
        SCOPED_TRACE(bitmap.name);
        const auto source = folder / ("source" + std::to_string(index) + ".bmp");
        // The number goes up only here, after the source name has used it, so both files of a pair
        // share it.
        const auto copy = folder / ("copy" + std::to_string(index++) + ".bmp");
        ASSERT_TRUE(MakeOutsideBitmap(bitmap, source)) << bitmap.command;
        const auto dib = ux::ReadDIBFile(source);
        ASSERT_TRUE(dib) << dib.error().message;
        EXPECT_EQ(HeaderOf(*dib).biBitCount, bitmap.bits);
        ASSERT_TRUE(ux::SaveDIBFile(*dib, copy));
        const std::string seen = PillowView(copy);
        // PillowView returns the same word for any file it cannot view, so two failures would
        // compare equal without this check.
        EXPECT_NE(seen, "unreadable");
        EXPECT_EQ(seen, PillowView(source));
    }
}

TEST(DibFile, SavingWhereNoFileCanBeMadeFailsAndLeavesNothing) {
    testing_support::TempFolder folder;
    const auto status = ux::SaveDIBFile(FourBitDib(), folder / "missing" / "a.bmp");
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error().kind, image::ErrorKind::FileError);
    // The save must not create the absent parent folder on its way to failing.
    EXPECT_FALSE(std::filesystem::exists(folder / "missing"));
}

}  // namespace
