// The Illustrator reader through the factory: the creator-line table, layer gating, the unit
// divisor, and raster images written as BMP files beside the document.
#include "commands/formats/postscript/AiImporter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>

#include "commands/base/library/LibrarySettings.h"
#include "tests/commands/formats/ReaderTestSupport.h"

namespace {

using formats_test::ReaderFixture;

// 283.464 points at 2.83464 points per millimetre give sides of 100 mm. Only two sides are drawn;
// the painter f adds the third back to the start. The first line is 16 characters long with its
// line break, which a later test uses to skip it.
constexpr const char* kSquare =
    "%AI5_BeginLayer\n0 0 0 1 K\n0 0 m\n283.464 0 l\n283.464 283.464 l\nf\n%AI5_EndLayer--\n";

// A raster header placing W × H pixels of 1 mm with the top-left corner at (0, 10).
std::string RasterHeader(int width, int height, int bitsPerComponent, int components) {
    // The factor 2.83464 is one millimetre in points, and the last matrix entry, 28.3464, is 10
    // mm. An image of 2 x 2 pixels therefore covers x from 0 to 2 and y from 8 to 10.
    return "[2.83464 0 0 2.83464 0 28.3464] 0 0 0 0 " + std::to_string(width) + " " + std::to_string(height) + " " +
           std::to_string(bitsPerComponent) + " " + std::to_string(components) + " 0 0 0 XI\n";
}

// n is the announced length of the data in bytes and is written as given, whatever dataLines
// holds. The default of 1000 is larger than the data used here, so it cuts nothing; a small n
// stops the data early.
std::string Raster(const std::string& header, const std::string& dataLines, int n = 1000) {
    return "%AI5_BeginRaster\n" + header + "%%BeginData: " + std::to_string(n) + "\n" + dataLines +
           "%%EndData\n%AI5_EndRaster\n";
}

std::string Document(const std::string& creator, const std::string& body) {
    return "%!PS-Adobe-3.0\n%%Creator: " + creator + "\n" + body;
}

// Copying the bytes allows an offset that is not aligned, such as 10 in a BMP header. The value
// comes out in the byte order of the machine, and at + 4 must not pass the end of the string.
uint32_t Le32(const std::string& bytes, size_t at) {
    uint32_t value = 0;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

class AiImporterTest : public ReaderFixture {
protected:
    std::vector<int32_t> ItemColours() const {
        std::vector<int32_t> colours;
        for (const auto& item : items) colours.push_back(item->colourKey);
        return colours;
    }
};

// Each row gives a creator line, whether the body has a layer, and the outcome. An import shows at
// most one message, so the rows also fix which check wins: a low version or an unknown creator is
// reported before a missing layer, 10.0 and 12.0 without a layer get the message on compressed
// files, and 5.0 without a layer gets the layer message instead of the image warning.
TEST_F(AiImporterTest, CreatorLines) {
    constexpr const char* kNoLayer =
        "Can't import the Illustrator file: it has no layer (no line %AI5_BeginLayer), and only paths inside layers "
        "are read!";
    const struct {
        std::string creator;  // empty: no creator line
        bool layer;
        bool accepted;
        const char* message;  // the start of the one message, or nullptr
    } cases[] = {
        {"", true, false, "Invalid file type"},
        {"Adobe Illustrator(R) 0", true, false, "Can't import low-version"},
        {"Adobe Illustrator(R) 4.0", true, false, "Can't import low-version"},
        {"Adobe Illustrator(R) 88", true, false, "Can't import low-version"},
        {"Adobe Illustrator(R) 5.0", true, true, "Can't import the image data"},
        {"Adobe Illustrator(R) 6.0", true, true, "Can't import the image data"},
        {"Adobe Illustrator(R) 8 0", true, true, "Can't import the image data"},
        {"Adobe Illustrator(R) 7.0", true, true, nullptr},
        {"Adobe Illustrator(R) 11.0", true, true, nullptr},
        {"Adobe Illustrator(R) 13.0", true, true, nullptr},
        {"CorelDRAW 9", true, true, nullptr},
        {"Other 9", true, false, "Please save the file use  version 10.0"},
        {"Adobe Illustrator(R) 10.0", true, true, nullptr},
        {"Adobe Illustrator(R) 10.0", false, false, "Can't import compress AI"},
        {"Adobe Illustrator(R) 12.0", true, true, nullptr},
        {"Adobe Illustrator(R) 12.0", false, false, "Can't import compress AI"},
        // Without a layer nothing would be read: the message says so, whatever the version; a
        // converter's line whose largest number is a year has no layer either.
        {"ps2ai.ps vers. 2.14 (C) 1993-94", false, false, kNoLayer},
        {"Adobe Illustrator(R) 7.0", false, false, kNoLayer},
        {"Adobe Illustrator(R) 13.0", false, false, kNoLayer},
        {"Adobe Illustrator(R) 5.0", false, false, kNoLayer},
        {"Adobe Illustrator(R) 4.0", false, false, "Can't import low-version"},
        {"Other 9", false, false, "Please save the file use  version 10.0"},
        {"CorelDRAW 9", false, false, kNoLayer},
    };
    for (const auto& c : cases) {
        // Starts a new script for each row, so that the messages counted below come from this
        // import alone.
        ui::ModalScript::Instance().Start();
        const std::string creator = c.creator.empty() ? "" : "%%Creator: " + c.creator + "\n";
        // The body without a layer still holds a complete path, so the missing layer line is what
        // makes the difference.
        const std::string body = c.layer ? kSquare : "0 0 m\n10 0 l\nf\n";
        const auto path = Write("doc.ai", "%!PS-Adobe-3.0\n" + creator + body);
        EXPECT_EQ(Import(path), c.accepted) << c.creator;
        const auto messages = Messages();
        ASSERT_EQ(messages.size(), c.message ? 1u : 0u) << c.creator;
        if (c.message) {
            EXPECT_TRUE(messages[0].starts_with(c.message)) << c.creator << ": " << messages[0];
        }
        // Versions 5.0 and 6.0 warn about image data, yet their path must still be read.
        if (c.accepted) {
            EXPECT_EQ(items.size(), 1u) << c.creator;
        }
        kestrix::FreeGeoEntityList(items);
    }
}

TEST_F(AiImporterTest, LayersUnitsAndDamagedNumbers) {
    const auto path =
        Write("units.ai", Document("Adobe Illustrator(R) 7.0", "0 0 m\n50 50 l\nf\n" + std::string(kSquare)));
    ASSERT_TRUE(Import(path));
    ASSERT_EQ(items.size(), 1u);  // the path outside the layer is not read
    const auto& path0 = static_cast<const kestrix::GeoVertexListEntity&>(*items[0]);
    // Each side is stored as a cubic of three vertices after the start point: 1 + 3 x 3 = 10.
    // Index 3 is thus the end of the first side, at 283.464 / 2.83464 = 100 mm.
    ASSERT_EQ(path0.vertices.size(), 10u);  // two sides and the one "f" closes
    EXPECT_NEAR(path0.vertices[3].x, 100.0, 1e-9);
    EXPECT_NEAR(summary.xmax, 100.0, 1e-6);
    EXPECT_EQ(summary.colours, std::vector<int32_t>{0});

    kestrix::AiImporter inches;
    // Unit type 1 reads in inches: 283.464 / 72 = 3.937. The reader is used without the factory
    // here, so the unit can be set before the items are read; -1 reads them without a colour
    // filter.
    inches.unitType = 1;
    inches.SetFileName(path);
    kestrix::GeoEntityList read;
    ASSERT_EQ(inches.ReadItems(-1, read), 1);
    EXPECT_NEAR(static_cast<const kestrix::GeoVertexListEntity&>(*read[0]).vertices[3].x, 3.937, 1e-3);
    kestrix::FreeGeoEntityList(read);

    // Not a number, an overflow to infinity, a finite coordinate that is too large, and an
    // infinite colour component: one such operand refuses the whole file, not just its path.
    for (const char* bad : {"nan 0 l", "0 1e999 l", "3e12 0 l", "0 0 0 inf K"}) {
        ui::ModalScript::Instance().Start();
        kestrix::FreeGeoEntityList(items);
        const auto damaged =
            Write("bad.ai", Document("Adobe Illustrator(R) 7.0",
                                     "%AI5_BeginLayer\n0 0 m\n" + std::string(bad) + "\nf\n%AI5_EndLayer--\n"));
        EXPECT_FALSE(Import(damaged)) << bad;
        EXPECT_TRUE(items.empty());
        ASSERT_EQ(Messages().size(), 1u) << bad;
        EXPECT_EQ(Messages()[0], "Invalid file type ! (line 5)") << bad;
    }
}

// A square of 100 mm written without its return point: the closing painters add the side back to
// the start (three more cubic vertices, an enclosed area), their open twins leave three sides; a
// square that returns to its start gets nothing more from a closing painter.
TEST_F(AiImporterTest, ClosingPaintersCloseTheLastSide) {
    // Three sides give 1 + 3 x 3 = 10 vertices and a closing side makes 13. The path that returns
    // to its start has four sides of its own and so reaches 13 without an added one.
    const std::string threeSides = "0 0 m\n283.464 0 l\n283.464 283.464 l\n0 283.464 l\n";
    const struct {
        std::string path;
        const char* painter;
        size_t vertices;
        double area;
    } cases[] = {
        {threeSides, "s", 13, 10000}, {threeSides, "f", 13, 10000}, {threeSides, "b", 13, 10000},
        {threeSides, "n", 13, 10000}, {threeSides, "S", 10, 0},     {threeSides, "F", 10, 0},
        {threeSides, "B", 10, 0},     {threeSides, "N", 10, 0},     {threeSides + "0 0 l\n", "s", 13, 10000},
    };
    for (const auto& c : cases) {
        kestrix::FreeGeoEntityList(items);
        const auto path = Write(
            "square.ai",
            Document("Adobe Illustrator(R) 7.0", "%AI5_BeginLayer\n" + c.path + c.painter + "\n%AI5_EndLayer--\n"));
        ASSERT_TRUE(Import(path)) << c.painter;
        ASSERT_EQ(items.size(), 1u) << c.painter;
        const auto& square = static_cast<const kestrix::GeoVertexListEntity&>(*items[0]);
        ASSERT_EQ(square.vertices.size(), c.vertices) << c.painter;
        // The sign is dropped because the direction of the path is not tested; 100 mm x 100 mm
        // gives 10000. An open path encloses nothing and reports 0.
        EXPECT_NEAR(std::fabs(square.enclosedArea), c.area, 1e-6) << c.painter;
        if (c.area > 0) {
            EXPECT_NEAR(square.vertices.back().x, 0.0, 1e-12) << c.painter;
            EXPECT_NEAR(square.vertices.back().y, 0.0, 1e-12) << c.painter;
            EXPECT_EQ(square.vertices.back().kind, 1) << c.painter;
        }
    }
}

// Three images are offered and two are read: the one with 4 bits per component is refused with a
// message, and the import still succeeds. The hex digits may be in either case, and the line
// without a leading % adds no pixels.
TEST_F(AiImporterTest, RastersBecomeBitmapsBesideTheDocument) {
    const std::string red = RasterHeader(2, 2, 8, 3);
    const std::string body = "%AI5_BeginLayer\n" + Raster(red, "%FF00000000ff\n%00FF00FFFFFF\nnot data\n") +
                             Raster(RasterHeader(10, 1, 1, 1), "%FFC0\n") + Raster(RasterHeader(2, 1, 4, 1), "%FF\n") +
                             "%AI5_EndLayer--\n";
    // Takes the name the first image would get. The reader must leave this file as it is and move
    // on to logo_10_1.bmp.
    testing_support::WriteBytes(folder / "logo_10.bmp", "mine");
    const auto path = Write("logo.ai", Document("Adobe Illustrator(R) 7.0", body));
    ASSERT_TRUE(Import(path));
    EXPECT_EQ(testing_support::ReadBytes(folder / "logo_10.bmp"), "mine");
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(ItemColours(), (std::vector<int32_t>{0xCA00CA, 0x66CC99}));
    const auto& first = static_cast<const kestrix::GeoImageEntity&>(*items[0]);
    EXPECT_EQ(first.imageFile, (folder / "logo_10_1.bmp").string());
    EXPECT_NEAR(first.xMax, 2.0, 1e-9);
    EXPECT_NEAR(first.yMin, 8.0, 1e-9);
    EXPECT_NEAR(first.yMax, 10.0, 1e-9);
    const auto bmp = testing_support::ReadBytes(first.imageFile).value_or("");
    ASSERT_GE(bmp.size(), 54u);
    // Offset 10 of a BMP header holds the position of the pixel data; the size check before it
    // covers the 14 + 40 bytes of the two headers.
    const uint32_t pixels = Le32(bmp, 10);
    ASSERT_EQ(bmp.size(), pixels + 2 * 8);                                  // rows of 8 bytes
    // BMP rows run from the bottom up and hold blue, green, red. The top row is therefore the
    // second one, 8 bytes in, and red FF0000 is stored as 00 00 FF. A row of 2 x 3 = 6 bytes is
    // padded to 8.
    EXPECT_EQ(bmp.substr(pixels + 8, 3), std::string("\x00\x00\xFF", 3));   // top-left pixel, red
    EXPECT_EQ(bmp.substr(pixels + 11, 3), std::string("\xFF\x00\x00", 3));  // blue
    const auto mono = testing_support::ReadBytes(static_cast<const kestrix::GeoImageEntity&>(*items[1]).imageFile);
    ASSERT_TRUE(mono);
    // Ten pixels of one bit fill two bytes, FF C0, and the row is padded to four.
    EXPECT_EQ(mono->substr(Le32(*mono, 10)), std::string("\xFF\xC0\x00\x00", 4));
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0], "Only support 2-bit Bitmap ! (1)");
    EXPECT_EQ(summary.itemCount, 2);
}

// Covers the colour key an image gets from its place in the document, the filter on that key, and
// images whose header or data cannot be used.
TEST_F(AiImporterTest, ImageColoursTheFilterAndDamagedImages) {
    std::string body = "%AI5_BeginLayer\n";
    for (int i = 0; i < 6; ++i) body += Raster(RasterHeader(1, 1, 8, 1), "%80\n");
    const auto path = Write("six.ai", Document("Adobe Illustrator(R) 7.0", body + "%AI5_EndLayer--\n"));
    // Creates the handler without importing, so that the test can run single passes with filters
    // of its own.
    ASSERT_TRUE(factory.CreateHandler(path));
    ASSERT_EQ(factory.handler->ReadItems(0x66CC99, items), 1);
    ASSERT_EQ(items.size(), 1u);
    // The filter lets the second image through, and its file is named six_20 even though it is the
    // one item read.
    EXPECT_EQ(static_cast<const kestrix::GeoImageEntity&>(*items[0]).imageFile, (folder / "six_20.bmp").string());
    kestrix::FreeGeoEntityList(items);
    // The same handler reads again from the start: an earlier filtered pass must not shorten this
    // one. The list is emptied first so that the count is of this pass alone.
    ASSERT_EQ(factory.handler->ReadItems(-1, items), 1);
    ASSERT_EQ(items.size(), 6u);
    EXPECT_EQ(items[5]->colourKey, 0xCA00CA);

    // A 4 x 2 image of one byte per pixel needs 8 bytes. The fourth row supplies 7; the fifth has
    // all 8, but a length of 10 ends the data after the % and nine digits.
    const struct {
        std::string header;
        std::string data;
        int n;
    } damaged[] = {
        {RasterHeader(100000, 100000, 8, 3), "%00\n", 1000},  // over the size cap
        {RasterHeader(-2, 1, 8, 1), "%00\n", 1000},
        {RasterHeader(2, 0, 8, 1), "%00\n", 1000},
        {RasterHeader(4, 2, 8, 1), "%00112233445566\n", 1000},  // data short of the rows
        {RasterHeader(4, 2, 8, 1), "%0011223344556677\n", 10},  // n cuts the data
    };
    for (const auto& c : damaged) {
        ui::ModalScript::Instance().Start();
        kestrix::FreeGeoEntityList(items);
        // The damaged image is written twice to show that one message counts both. The square
        // follows without its own layer line (+ 16 skips it), since the layer is already open, and
        // must still be read as the one item.
        const auto file = Write("damaged.ai", Document("Adobe Illustrator(R) 7.0",
                                                       "%AI5_BeginLayer\n" + Raster(c.header, c.data, c.n) +
                                                           Raster(c.header, c.data, c.n) + std::string(kSquare + 16)));
        EXPECT_TRUE(Import(file)) << c.header;
        EXPECT_EQ(items.size(), 1u) << c.header;
        EXPECT_EQ(Messages(), std::vector<std::string>{"Invalid file type ! (2 images)"}) << c.header;
    }
}

TEST_F(AiImporterTest, BinaryDataAndStreamGlue) {
    // The glue runs from the line break before endstream to the line break after the next stream,
    // and is cut out whole. With no further stream the rest is dropped; without the carriage
    // return after endstream the text stays as it is.
    EXPECT_EQ(kestrix::JoinStreamData("ab\r\nendstream\rjunk 1 0 obj stream\r\nXYcd"), "abXYcd");
    EXPECT_EQ(kestrix::JoinStreamData("ab\r\nendstream\r"), "ab");
    EXPECT_EQ(kestrix::JoinStreamData("x\r\nendstream"), "x\r\nendstream");

    const std::string rows("\x01\x02\x03\x04\x05\x06", 6);
    const std::string body = "%AI5_BeginLayer\n%AI5_BeginRaster\n" + RasterHeader(2, 1, 8, 3) +
                             "%%BeginData: " + std::to_string(6 + 2) + "\nB\n" + rows +
                             "%%EndData\n%AI5_EndRaster\n%AI5_EndLayer--\n";
    const auto path = Write("bin.ai", Document("Adobe Illustrator(R) 10.0", body));
    ASSERT_TRUE(Import(path));
    ASSERT_EQ(items.size(), 1u);
    const auto bmp = testing_support::ReadBytes(folder / "bin_10.bmp").value_or("");
    // 54 bytes of headers and one row of 6 bytes padded to 8 make 62.
    ASSERT_GE(bmp.size(), 62u);
    // Each pixel's three bytes are turned round from red, green, blue to the BMP order.
    EXPECT_EQ(bmp.substr(Le32(bmp, 10), 6), std::string("\x03\x02\x01\x06\x05\x04", 6));

    // A count past the end of the file, or hex data cut by it, drops the image without reading
    // beyond the buffer, with the one message.
    const struct {
        std::string version;
        std::string data;
    } cuts[] = {{"10.0", "%%BeginData: 99999999\nB\n\x01\x02"}, {"7.0", "%%BeginData: 100\n%FF0000FF"}};
    for (const auto& c : cuts) {
        ui::ModalScript::Instance().Start();
        kestrix::FreeGeoEntityList(items);
        // The document ends inside the image data, with no closing lines. The 2 x 2 image needs 12
        // bytes, but the cuts leave 2 raw bytes and 4 bytes of hex.
        const auto cut =
            Write("cut.ai", Document("Adobe Illustrator(R) " + c.version,
                                     "%AI5_BeginLayer\n%AI5_BeginRaster\n" + RasterHeader(2, 2, 8, 3) + c.data));
        // The file is accepted even though nothing is left in it: a lost image is reported, not
        // treated as a failed import.
        EXPECT_TRUE(Import(cut)) << c.version;
        EXPECT_TRUE(items.empty()) << c.version;
        EXPECT_EQ(Messages(), std::vector<std::string>{"Invalid file type ! (1 images)"}) << c.version;
    }
}

}  // namespace
