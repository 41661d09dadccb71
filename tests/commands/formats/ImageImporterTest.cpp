// The picture reader through the factory: pictures made by ImageMagick, their resolution checked
// with identify, placed at the size the summary reports; damaged pictures refused once.
#include "commands/formats/pictures/ImageImporter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "commands/base/library/LibrarySettings.h"
#include "tests/commands/formats/ReaderTestSupport.h"
#include "tests/support/RunCommand.h"

namespace {

using formats_test::ReaderFixture;

// The output of a shell command, its last line ending removed.
std::string PictureCommandOutput(const std::string& command) {
    std::string text;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe)) text += buffer;
        pclose(pipe);
    }
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

class PictureReader : public ReaderFixture {
protected:
    // A picture made by convert with the given options; empty when convert failed.
    std::string MakePicture(const std::string& name, const std::string& options) {
        const std::string path = (folder / name).string();
        if (std::system(("convert " + options + " " + path).c_str()) != 0) return {};
        return path;
    }
};

TEST_F(PictureReader, SummaryAndItemTakeThePicturesOwnSize) {
    const struct {
        const char* name;
        const char* options;
        const char* identified;  // width, height and resolution units as identify reports them
        double width, height;
    } cases[] = {
        {"plain.png", "-size 1000x500 xc:white -strip", "1000 500 Undefined", 100.0, 50.0},
        {"dpi300.png", "-size 1000x500 xc:white -units PixelsPerInch -density 300", "1000 500 PixelsPerCentimeter",
         84.6667, 42.3333},
        // Whole-number divisions made this 1 x 0 in the item and 0 x 0 in the summary.
        {"small.png", "-size 19x9 xc:black -strip", "19 9 Undefined", 1.9, 0.9},
        {"plain.jpg", "-size 40x20 xc:red -strip", "40 20 Undefined", 4.0, 2.0},
    };
    for (const auto& c : cases) {
        const std::string path = MakePicture(c.name, c.options);
        ASSERT_FALSE(path.empty()) << c.name;
        ASSERT_EQ(PictureCommandOutput("identify -format '%w %h %U' " + path), c.identified) << c.name;
        kestrix::FreeGeoEntityList(items);
        ASSERT_TRUE(Import(path)) << c.name;
        ASSERT_EQ(items.size(), 1u) << c.name;
        const auto& item = static_cast<const kestrix::GeoImageEntity&>(*items[0]);
        EXPECT_EQ(item.imageFile, path);
        EXPECT_EQ(item.colourKey, 0);
        EXPECT_EQ(item.enclosedArea, 0.0);
        EXPECT_EQ(item.xMin, 0.0);
        EXPECT_EQ(item.yMin, 0.0);
        EXPECT_NEAR(item.xMax, c.width, 1e-3) << c.name;
        EXPECT_NEAR(item.yMax, c.height, 1e-3) << c.name;

        kestrix::ImportData info;
        ASSERT_EQ(factory.ReadInfo(&info), 1) << c.name;
        EXPECT_EQ(info.colours, std::vector<int32_t>{0});
        EXPECT_EQ(info.itemCount, 1);
        EXPECT_EQ((std::vector<double>{info.xmin, info.xmax, info.ymin, info.ymax}),
                  (std::vector<double>{item.xMin, item.xMax, item.yMin, item.yMax}))
            << c.name;
    }
    EXPECT_EQ(factory.handler->formatName, "BMP");
    EXPECT_TRUE(Messages().empty());
}

TEST_F(PictureReader, UnitTypeOneGivesInches) {
    const std::string unitType = kestrix::LibrarySettings().ReadProfileString("IMPORTFILE", "UnitType", "0");
    kestrix::LibrarySettings().WriteProfileString("IMPORTFILE", "UnitType", "1");
    const std::string path = MakePicture("inch.png", "-size 254x127 xc:white -strip");
    ASSERT_TRUE(Import(path));
    kestrix::LibrarySettings().WriteProfileString("IMPORTFILE", "UnitType", unitType);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_NEAR(items[0]->xMax, 1.0, 1e-9);
    EXPECT_NEAR(items[0]->yMax, 0.5, 1e-9);
}

// A picture that gives no pixels was a zero-size item and a success.
TEST_F(PictureReader, DamagedPicturesAreRefusedOnce) {
    const std::string whole = MakePicture("noise.png", "-size 300x300 xc:gray +noise Random");
    ASSERT_FALSE(whole.empty());
    const auto bytes = testing_support::ReadBytes(whole);
    ASSERT_TRUE(bytes && bytes->size() > 1000);
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"truncated.png", bytes->substr(0, bytes->size() / 3)},
        {"empty.png", ""},
        {"text.jpg", "not a picture"},
    };
    for (const auto& c : cases) {
        ui::ModalScript::Instance().Start();
        kestrix::FreeGeoEntityList(items);
        EXPECT_FALSE(Import(Write(c.name, c.bytes))) << c.name;
        EXPECT_TRUE(items.empty()) << c.name;
        kestrix::ImportData info;
        EXPECT_EQ(factory.ReadInfo(&info), 0) << c.name;
        EXPECT_EQ(Messages(), std::vector<std::string>{"Can't import the picture: it cannot be read or has no pixels"})
            << c.name;
    }
    EXPECT_FALSE(Import((folder / "missing.png").string()));
}

// A valid PNG of 20000 x 20000 pixels, 1-bit or grey, is more than a picture may have: it was
// refused as a picture that cannot be read. The files are written by Python's zlib, a row at a
// time, all white: small on disk however large the picture.
TEST_F(PictureReader, PicturesLargerThanAPictureMayBeAreRefusedWithTheirSize) {
    const char* const writer = R"(
import struct, sys, zlib
path, depth = sys.argv[1], int(sys.argv[2])
side = 20000
def chunk(kind, data):
    return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
row = b'\x00' + (b'\xff' * ((side * depth + 7) // 8))
packer = zlib.compressobj(1)
body = b''.join(packer.compress(row) for _ in range(side)) + packer.flush()
with open(path, 'wb') as out:
    out.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', side, side, depth, 0, 0, 0, 0))
              + chunk(b'IDAT', body) + chunk(b'IEND', b''))
)";
    const std::string script = Write("write_png.py", writer);
    for (const char* depth : {"1", "8"}) {
        ui::ModalScript::Instance().Start();
        const std::string path = (folder / (std::string("large") + depth + ".png")).string();
        ASSERT_TRUE(testing_support::RunCommand("/usr/bin/python3 " + testing_support::Quoted(script) + " " +
                                                testing_support::Quoted(path) + " " + depth))
            << depth;
        EXPECT_NE(PictureCommandOutput("file " + path).find("PNG image data, 20000 x 20000"), std::string::npos)
            << depth;
        kestrix::FreeGeoEntityList(items);
        EXPECT_FALSE(Import(path)) << depth;
        EXPECT_TRUE(items.empty()) << depth;
        // The message names the file, then the picture's size, in the program's words.
        ASSERT_EQ(Messages().size(), 1u) << depth;
        EXPECT_EQ(Messages()[0].rfind("Can't import the picture: a picture may have at most 268435456 pixels (16384 x "
                                      "16384) and 65536 a side: \"" +
                                          path + "\": ",
                                      0),
                  0u)
            << Messages()[0];
        EXPECT_TRUE(Messages()[0].ends_with("\": 20000 x 20000 pixels")) << Messages()[0];
        EXPECT_EQ(factory.ReadInfo(&summary), 0) << depth;
    }
}

}  // namespace
