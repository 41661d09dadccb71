// A run through the exports: the file of the small fixture, the refusals of bad calls, and a
// cancel that leaves nothing behind.
#include <QKeyEvent>
#include <QTimer>

#include <cmath>
#include <fstream>
#include <limits>

#include "halftone/CHalftoneProgressWnd.h"
#include "halftone/HalftoneMessages.h"
#include "tests/halftone/HalftoneTestSupport.h"

namespace halftone_test {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

std::uint32_t U32At(const Bytes& bytes, std::size_t offset) {
    return bytes[offset] | bytes[offset + 1] << 8 | bytes[offset + 2] << 16 |
           static_cast<std::uint32_t>(bytes[offset + 3]) << 24;
}

class HalftoneRunTest : public HalftoneTest {
protected:
    std::filesystem::path TwoPixels() {
        return WritePicture("two.bmp", 2, 1, [](int x, int) {
            return x == 0 ? image::Colour::Rgb(0, 0, 0) : image::Colour::Rgb(255, 255, 255);
        });
    }
};

// p = 2, g = n = 2, m = 1, L = 4, Hout = 2, S = 4.
TEST_F(HalftoneRunTest, SmallFixtureGivesTheHeaderOfItsLayout) {
    ASSERT_EQ(HT_LoadImage(TwoPixels().c_str(), 1, 0.5), 0);
    ASSERT_EQ(HT_Init(4, 4, 0.25f), 0);
    EXPECT_FALSE(std::filesystem::exists(NetBitmap()));  // only a complete bitmap takes the name
    ASSERT_EQ(HT_HalfTone(3), 0);
    EXPECT_TRUE(Messages().empty());

    const Bytes bytes = ReadAll(NetBitmap());
    ASSERT_EQ(bytes.size(), 70u);
    EXPECT_EQ(bytes[0], 'B');
    EXPECT_EQ(bytes[1], 'M');
    const struct {
        std::size_t offset;
        std::uint32_t value;
    } fields[] = {{2, 70},    {10, 62},   {14, 40}, {18, 4}, {22, 2},          {30, 0}, {34, 8},
                  {38, 4000}, {42, 4000}, {46, 0},  {50, 0}, {54, 0x00FFFFFF}, {58, 0}};
    for (const auto& field : fields) EXPECT_EQ(U32At(bytes, field.offset), field.value) << field.offset;
    EXPECT_EQ(bytes[26] | bytes[27] << 8, 1);  // planes
    EXPECT_EQ(bytes[28] | bytes[29] << 8, 1);  // bits per pixel
    for (std::size_t row = 0; row < 2; ++row) {
        EXPECT_EQ(bytes[62 + row * 4] & 0x0F, 0) << "bits after the fourth dot";
        for (std::size_t pad = 1; pad < 4; ++pad) EXPECT_EQ(bytes[62 + row * 4 + pad], 0);
    }

    const auto identified =
        testing_support::RunCommand("identify -format '%w %h %z' " + testing_support::Quoted(NetBitmap()));
    ASSERT_TRUE(identified) << "ImageMagick's identify did not run";
    EXPECT_EQ(*identified, "4 2 1");
}

TEST_F(HalftoneRunTest, NewRunRemovesTheOldBitmapAtOnce) {
    ASSERT_EQ(HT_LoadImage(TwoPixels().c_str(), 1, 0.5), 0);
    ASSERT_EQ(HT_Init(4, 4, 0.25f), 0);
    ASSERT_EQ(HT_HalfTone(1), 0);
    ASSERT_TRUE(std::filesystem::exists(NetBitmap()));
    ASSERT_EQ(HT_LoadImage(TwoPixels().c_str(), 1, 0.5), 0);
    EXPECT_EQ(HT_Init(4, 4, 0.1f), 1);  // refused, and the old bitmap is gone all the same
    EXPECT_FALSE(std::filesystem::exists(NetBitmap()));
    EXPECT_EQ(OtherFiles({"two.bmp", "halftone.ini"}), std::vector<std::string>{});
}

struct Refusal {
    const char* name;
    double widthMm, heightMm;  // of HT_LoadImage; a run that fails there stops
    float dx, dy, gap;         // of HT_Init
    int dotSize;               // of HT_HalfTone
    const char* message;       // the start of the one message shown
};

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();

const Refusal kRefusals[] = {
    {"scan gap below one row", 1, 0.5, 4, 4, 0.2f, 3, "The scan gap is smaller"},
    {"no scan gap", 1, 0.5, 4, 4, 0, 3, "The scan gap is smaller"},
    {"infinite scan gap", 1, 0.5, 4, 4, kInfinity, 3, nullptr},
    {"width 0 mm", 0, 0.5, 4, 4, 0.25f, 3, "The picture's width and height"},
    {"negative height", 1, -0.5, 4, 4, 0.25f, 3, "The picture's width and height"},
    {"width not a number", kNaN, 0.5, 4, 4, 0.25f, 3, "The picture's width and height"},
    {"infinite height", 1, std::numeric_limits<double>::infinity(), 4, 4, 0.25f, 3, "The picture's width and height"},
    {"Dx 0", 1, 0.5, 0, 4, 0.25f, 3, "The output resolution"},
    {"Dy negative", 1, 0.5, 4, -4, 0.25f, 3, "The output resolution"},
    {"Dx infinite", 1, 0.5, kInfinity, 4, 0.25f, 3, "The output resolution"},
    {"Dy not a number", 1, 0.5, 4, std::numeric_limits<float>::quiet_NaN(), 0.25f, 3, "The output resolution"},
    {"g = 0", 1, 0.5, 1.5f, 4, 0.25f, 3, "The picture has more pixels"},
    {"n = 0", 1, 0.5, 4, 1.5f, 1, 3, "The picture has more pixels"},
    {"dot size 0", 1, 0.5, 4, 4, 0.25f, 0, "The dot size must be 1, 2 or 3."},
    {"dot size 4", 1, 0.5, 4, 4, 0.25f, 4, "The dot size must be 1, 2 or 3."},
    // L = 3e9 dots: beyond what the header's signed width and the screen's columns hold.
    {"too wide", 1, 0.5, 3e9f, 4, 0.25f, 3, "The halftone bitmap would be too large"},
    // L = 262144 dots (S = 32768 bytes) by Hout = 131072 rows: exactly 4 GiB of rows.
    {"file beyond 4 GB", 1, 0.5, 262144, 262144, 1 / 262144.0f, 3, "The halftone bitmap would be too large"},
};

class HalftoneRefusalTest : public HalftoneRunTest, public testing::WithParamInterface<Refusal> {};

// Each bad value gives result 1, one message and no bitmap; the next good run still works.
TEST_P(HalftoneRefusalTest, FailsWithAMessageAndNoBitmap) {
    const Refusal& c = GetParam();
    const bool loaded = HT_LoadImage(TwoPixels().c_str(), c.widthMm, c.heightMm) == 0;
    const bool ready = loaded && HT_Init(c.dx, c.dy, c.gap) == 0;
    const int result = ready ? HT_HalfTone(c.dotSize) : 1;
    if (c.message) {
        EXPECT_EQ(result, 1);
        ASSERT_EQ(Messages().size(), 1u);
        EXPECT_TRUE(Messages()[0].starts_with(c.message)) << Messages()[0];
        EXPECT_FALSE(std::filesystem::exists(NetBitmap()));
    } else {
        // An infinite gap writes the first dot row only.
        EXPECT_EQ(result, 0);
        EXPECT_EQ(std::filesystem::file_size(NetBitmap()), 66u);
    }
    EXPECT_EQ(OtherFiles({"two.bmp", "net.bmp", "halftone.ini"}), std::vector<std::string>{});

    ASSERT_EQ(HT_LoadImage(TwoPixels().c_str(), 1, 0.5), 0);
    ASSERT_EQ(HT_Init(4, 4, 0.25f), 0);
    EXPECT_EQ(HT_HalfTone(2), 0);
    EXPECT_EQ(std::filesystem::file_size(NetBitmap()), 70u);
}

INSTANTIATE_TEST_SUITE_P(BadValues, HalftoneRefusalTest, testing::ValuesIn(kRefusals), [](const auto& info) {
    std::string name = info.param.name;
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
});

TEST_F(HalftoneRunTest, BrokenCallingOrderIsRefused) {
    EXPECT_EQ(HT_Init(4, 4, 0.25f), 1);  // nothing loaded
    EXPECT_EQ(HT_HalfTone(3), 1);
    ASSERT_EQ(HT_LoadImage(TwoPixels().c_str(), 1, 0.5), 0);
    EXPECT_EQ(HT_HalfTone(3), 1);  // not set up
    ASSERT_EQ(HT_Init(4, 4, 0.25f), 0);
    EXPECT_EQ(HT_HalfTone(3), 0);
    EXPECT_EQ(HT_HalfTone(3), 1);  // one run per set-up
    EXPECT_EQ(Messages(), (std::vector<std::string>{halftone::kNoPictureLoaded, halftone::kNoPictureLoaded,
                                                    halftone::kNotSetUp, halftone::kNotSetUp}));
    EXPECT_TRUE(std::filesystem::exists(NetBitmap()));
}

// Escape reaches the window once the first source line is written; the run stops there.
TEST_F(HalftoneRunTest, EscapeAfterTheFirstLineCancelsAndLeavesNoBitmap) {
    const auto picture = WritePicture("tall.bmp", 8, 50, [](int x, int y) {
        return image::Colour::Rgb(static_cast<std::uint8_t>(x * 30), static_cast<std::uint8_t>(y * 5), 90);
    });
    ASSERT_EQ(HT_LoadImage(picture.c_str(), 8, 50), 0);
    ASSERT_EQ(HT_Init(4, 4, 0.25f), 0);
    int linesBeforeEscape = -1;
    QTimer::singleShot(0, [&] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (auto* progress = dynamic_cast<halftone::CHalftoneProgressWnd*>(window)) {
                linesBeforeEscape = progress->Position();
                QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QCoreApplication::sendEvent(progress, &escape);
            }
        }
    });
    EXPECT_EQ(HT_HalfTone(3), 2);
    EXPECT_EQ(linesBeforeEscape, 1);
    EXPECT_TRUE(Messages().empty());
    EXPECT_FALSE(std::filesystem::exists(NetBitmap()));
    EXPECT_EQ(OtherFiles({"tall.bmp", "halftone.ini"}), std::vector<std::string>{});
    // The picture went with the cancel.
    EXPECT_EQ(HT_Init(4, 4, 0.25f), 1);
    EXPECT_EQ(HT_HalfTone(3), 1);
}

}  // namespace
}  // namespace halftone_test
