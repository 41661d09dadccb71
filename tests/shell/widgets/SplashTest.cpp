// The start picture: shown from "HFACE.bmp" in the data folder, centred on its frame, at most
// once, and not at all (and silently) without a readable picture.
#include <gtest/gtest.h>

#include <QWidget>
#include <cstring>

#include "shell/widgets/CSplashWnd.h"
#include "tests/core/model/entities/image/DibTestSupport.h"
#include "tests/shell/widgets/WidgetTestSupport.h"

namespace shell {
namespace {

class SplashTest : public widget_test::WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        // Larger than the 600 by 367 picture and away from the screen's corner, so centring on the
        // frame differs from a splash left at the origin.
        frame_.setGeometry(100, 50, 1000, 700);
        frame_.show();
    }
    void TearDown() override {
        // The current splash is held by the class and not by the fixture, so it is taken down
        // here, or it would carry over into the next test.
        CSplashWnd::HideSplashScreen();
        WidgetTest::TearDown();
    }
    std::filesystem::path Picture() const { return DataFolder() / "HFACE.bmp"; }
    void MakeRedPicture() const {
        // A fatal failure inside a helper leaves only the helper. The test goes on and then stops
        // at its own check for a splash.
        ASSERT_TRUE(testing_support::RunCommand("convert -size 600x367 xc:red -type palette " +
                                                testing_support::Quoted(Picture())));
    }

    QWidget frame_;
};

TEST_F(SplashTest, RedPictureGivesARedSplashCentredOnTheFrame) {
    MakeRedPicture();
    CSplashWnd::ShowSplashScreen(&frame_);
    CSplashWnd* splash = CSplashWnd::Current();
    ASSERT_NE(splash, nullptr);
    EXPECT_TRUE(Asked().empty());
    EXPECT_TRUE(splash->isVisible());
    EXPECT_TRUE(splash->isWindow());
    EXPECT_TRUE(splash->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(splash->size(), QSize(600, 367));
    EXPECT_EQ(splash->frameGeometry().center(), frame_.frameGeometry().center());
    // Roughly the middle of the picture. The back buffer is read first and the painted window
    // next, so a fault in drawing the picture can be told from one in showing it.
    EXPECT_EQ(splash->BackBuffer().pixel(300, 183) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(splash->grab().toImage().pixel(300, 183) & 0xFFFFFF, 0xFF0000u);

    CSplashWnd::ShowSplashScreen(&frame_);  // at most one
    EXPECT_EQ(CSplashWnd::Current(), splash);
    CSplashWnd::HideSplashScreen();
    EXPECT_EQ(CSplashWnd::Current(), nullptr);
    // Hiding with no splash up must do nothing.
    CSplashWnd::HideSplashScreen();
}

TEST_F(SplashTest, WithoutThePictureNoSplashAndNoMessage) {
    CSplashWnd::ShowSplashScreen(&frame_);
    EXPECT_EQ(CSplashWnd::Current(), nullptr);
    EXPECT_TRUE(Asked().empty());
}

TEST_F(SplashTest, DamagedPicturesShowTheFormatErrorOnce) {
    // A one-bit picture of odd width sized as if its rows were width / 8 bytes, and a picture
    // cut short: both refused before any pixel is read.
    const std::vector<uint32_t> pixels(37 * 5, 1);
    const dib_test::Bytes dib = dib_test::MakeDib(37, 5, 1, pixels, {0, 0xFF0000});
    // A file header whose pixel offset is 62: 14 bytes of its own, 40 of the DIB header and 8 for
    // two colours.
    dib_test::Bytes oddWidth = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 62, 0, 0, 0};
    // Gives 40 * 5 / 8 = 25 bytes for the five rows. Padded to whole 32-bit words a row of 37 bits
    // takes 8 bytes, so 40 are needed.
    const size_t packedRows = ((37 + 3) & ~3) * 5 / 8;
    oddWidth.insert(oddWidth.end(), dib.begin(), dib.begin() + 48 + static_cast<std::ptrdiff_t>(packedRows));
    dib_test::Bytes truncated = oddWidth;
    // Forty bytes end inside the DIB header, before the colour table.
    truncated.resize(40);
    for (const auto& file : {oddWidth, truncated}) {
        // Starts the record of message boxes afresh, so the count of one below belongs to this
        // file alone.
        ui::ModalScript::Instance().Start();
        dib_test::WriteBytes(Picture(), file);
        CSplashWnd::ShowSplashScreen(&frame_);
        EXPECT_EQ(CSplashWnd::Current(), nullptr);
        ASSERT_EQ(Asked().size(), 1u);
        EXPECT_EQ(Asked()[0].text, QStringLiteral("错误的文件格式！"));
    }
}

TEST_F(SplashTest, LongDataFolderIsNotCut) {
    auto folder = DataFolder();
    // Five names of 51 characters with their separators add 260 characters to the path.
    for (int i = 0; i < 5; ++i) folder /= "a-folder-name-long-enough-to-pass-eighty-characters";
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(testing_support::RunCommand("convert -size 600x367 xc:blue -type TrueColor BMP3:" +
                                            testing_support::Quoted(folder / "HFACE.bmp")));
    // Points the data folder at the deep path until the end of the test. It has to be in place
    // before the splash looks for its picture.
    shell_test::ScopedEnvironment data("ORVANE_DATA_DIR", folder.string());
    CSplashWnd::ShowSplashScreen(&frame_);
    ASSERT_NE(CSplashWnd::Current(), nullptr);
    EXPECT_EQ(CSplashWnd::Current()->BackBuffer().pixel(0, 0) & 0xFFFFFF, 0x0000FFu);
}

TEST_F(SplashTest, SplashGoesWithItsFrame) {
    MakeRedPicture();
    {
        // A frame of its own, because the fixture's frame outlives the test body. Leaving the
        // block destroys it, and Current() must then be null and not a pointer to a deleted
        // window.
        QWidget frame;
        CSplashWnd::ShowSplashScreen(&frame);
        ASSERT_NE(CSplashWnd::Current(), nullptr);
    }
    EXPECT_EQ(CSplashWnd::Current(), nullptr);
}

}  // namespace
}  // namespace shell
