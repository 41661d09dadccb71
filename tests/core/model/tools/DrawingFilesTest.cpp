// Which reader a drawing file goes to, and bitmaps read into pictures sized by their resolution.
#include "core/model/tools/BitmapReader.h"
#include "core/model/tools/DrawingFiles.h"
#include "tests/core/model/tools/ImportTestSupport.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace import_test;
using ux::DrawingFileKind;

// Checks how a file name selects a reader, what can be opened, and how the bitmap reader derives a
// size in millimetres. The kind comes from the text of the name, so those cases need no file on
// disk. The bitmap tests write generated files to a temporary folder and read them back: good ones
// give one picture item that refers to the file, bad ones a failure with its reason.
TEST(DrawingFileKindTest, OnlyTheExtensionAtTheEndOfTheNameCounts) {
    // Case is ignored and a dot in a folder name does not count, so /data/old.plt/readme is
    // unknown. A name that is nothing but .bmp counts as a bitmap, although std::filesystem would
    // see no extension in it.
    const std::vector<std::pair<std::string, DrawingFileKind>> cases = {
        {"drawing.plt", DrawingFileKind::Hpgl},
        {"/home/me/Drawing.PLT", DrawingFileKind::Hpgl},
        {"logo.ai", DrawingFileKind::Illustrator},
        {"LOGO.Ai", DrawingFileKind::Illustrator},
        {"photo.bmp", DrawingFileKind::Bitmap},
        {"/data/my.aircraft/photo.bmp", DrawingFileKind::Bitmap},
        {".bmp", DrawingFileKind::Bitmap},
        {"/data/my.aircraft/notes.txt", DrawingFileKind::Unknown},
        {"plan.plt.txt", DrawingFileKind::Unknown},
        {"/data/old.plt/readme", DrawingFileKind::Unknown},
        {"drawing.hpgl", DrawingFileKind::Unknown},
        {"chair", DrawingFileKind::Unknown},
        {"", DrawingFileKind::Unknown},
    };
    for (const auto& [name, kind] : cases) EXPECT_EQ(ux::DrawingFileKindOf(name), kind) << name;
}

TEST(DrawingFileKindTest, AnUnknownKindReadsAsAnEmptyFile) {
    testing_support::TempFolder folder;
    // The file does not exist, yet the read succeeds: an unknown kind has no reader that could
    // fail on it.
    const ux::DrawingRead read = ux::ReadDrawingFile(DrawingFileKind::Unknown, folder / "missing.txt");
    EXPECT_TRUE(read.Succeeded());
    EXPECT_TRUE(read.items.empty());
}

TEST(DrawingFileKindTest, OnlyRegularFilesCanBeOpened) {
    testing_support::TempFolder folder;
    WriteText(folder / "a.plt", "IN;");
    EXPECT_TRUE(ux::CanOpenForReading(folder / "a.plt"));
    EXPECT_FALSE(ux::CanOpenForReading(folder / "missing.plt"));
    // A folder exists but is no regular file, so it is refused like a missing one.
    EXPECT_FALSE(ux::CanOpenForReading(folder.path()));
}

// One bitmap to generate and the size it must get. The resolutions are in pixels a metre, as the
// bitmap header stores them.
struct BitmapCase {
    const char* name;
    int width;
    int height;
    std::int32_t xPelsPerMeter;
    std::int32_t yPelsPerMeter;
    double millimetresWide;
    double millimetresHigh;
};

// googletest finds this by argument type to name the case in its messages, so it has to stay in
// the namespace of the struct.
void PrintTo(const BitmapCase& c, std::ostream* out) { *out << c.name; }

class BitmapReaderTest : public testing::TestWithParam<BitmapCase> {};

TEST_P(BitmapReaderTest, SizesThePictureByItsResolution) {
    const BitmapCase& c = GetParam();
    testing_support::TempFolder folder;
    const auto file = folder / "photo.bmp";
    WriteBytes(file, BitmapFileBytes(c.width, c.height, c.xPelsPerMeter, c.yPelsPerMeter));
    const ux::DrawingRead read = ux::ReadBmpFile(file);
    // The reason is dereferenced only when the assertion fails, which is when there is one.
    ASSERT_TRUE(read.Succeeded()) << *read.failure;
    ASSERT_EQ(read.items.size(), 1u);
    const auto& picture = std::get<ux::PictureFile>(read.items[0]);
    EXPECT_EQ(picture.file, file);
    // The expected sizes are rounded to two places, hence half a unit in the second as tolerance.
    EXPECT_NEAR(picture.width, c.millimetresWide, 0.005);
    EXPECT_NEAR(picture.height, c.millimetresHigh, 0.005);
}

// 300 pixels at 11811 a metre are 25.40 mm; 200 at 3937 are 50.80 mm. When either resolution is
// zero or negative, both directions fall back to 0.1 mm a pixel: with only the vertical one given,
// the height is 20.0 and not 16.93.
INSTANTIATE_TEST_SUITE_P(Files, BitmapReaderTest,
                         testing::Values(BitmapCase{"ThreeHundredDotsAnInch", 300, 200, 11811, 11811, 25.40, 16.93},
                                         BitmapCase{"OtherResolutionEachWay", 300, 200, 11811, 3937, 25.40, 50.80},
                                         BitmapCase{"NoResolution", 300, 200, 0, 0, 30.0, 20.0},
                                         BitmapCase{"OnlyOneResolution", 300, 200, 0, 11811, 30.0, 20.0},
                                         BitmapCase{"NegativeResolution", 300, 200, -11811, 11811, 30.0, 20.0}),
                         [](const testing::TestParamInfo<BitmapCase>& info) { return std::string(info.param.name); });

TEST(BitmapReaderFileTest, DamagedOrMissingBitmapsFail) {
    testing_support::TempFolder folder;
    auto bytes = BitmapFileBytes(30, 20, 11811, 11811);
    // The file begins as a proper bitmap and loses its second half, while text.bmp does not begin
    // as one at all. Both must be reported as damaged.
    bytes.resize(bytes.size() / 2);
    WriteBytes(folder / "cut.bmp", bytes);
    WriteText(folder / "text.bmp", "IN;PU0,0;");
    for (const char* name : {"cut.bmp", "text.bmp"}) {
        const ux::DrawingRead read = ux::ReadBmpFile(folder / name);
        ASSERT_FALSE(read.Succeeded()) << name;
        EXPECT_NE(read.failure->find("is damaged"), std::string::npos) << *read.failure;
    }
    // A file that cannot be opened gets a message of its own, apart from that for damage.
    const ux::DrawingRead missing = ux::ReadBmpFile(folder / "missing.bmp");
    ASSERT_FALSE(missing.Succeeded());
    EXPECT_NE(missing.failure->find("cannot be opened or read"), std::string::npos);
}

}  // namespace
