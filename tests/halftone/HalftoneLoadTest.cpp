// Loading: the extension chooses the reader, in any letter case; everything else is refused with
// "Unknow Image !" and the picture loaded before stays.
#include <fstream>

#include "tests/halftone/HalftoneTestSupport.h"

namespace halftone_test {
namespace {

// Fixture that has a Python script write the input pictures into the test's folder before each
// test. A failed assertion in SetUp keeps the test body from running, so no test goes on without
// its inputs.
class HalftoneLoadTest : public HalftoneTest {
protected:
    void SetUp() override {
        HalftoneTest::SetUp();
        const auto made = testing_support::RunCommand("/usr/bin/python3 " + testing_support::Quoted(Script()) +
                                                      " inputs " + testing_support::Quoted(Folder()));
        ASSERT_TRUE(made) << "Pillow did not make the input pictures";
    }
};

TEST_F(HalftoneLoadTest, ReadsTheFourFormatsAndRefusesTheRest) {
    // A known extension is not enough: both "inside" names end in one that is read, yet they must
    // be refused like the missing, garbage and empty files.
    const struct {
        const char* name;
        bool loads;
    } cases[] = {
        {"in.bmp", true},       {"IN2.BMP", true},      {"in.jpg", true},          {"in.JPEG", true},
        {"in.gif", true},       {"in.Gif", true},       {"in.tga", true},          {"in.TGA", true},
        {"in.png", false},      {"in.tif", false},      {"png-inside.bmp", false}, {"gif-inside.jpg", false},
        {"missing.bmp", false}, {"garbage.tga", false}, {"empty.gif", false},
    };
    {
        // The unnamed streams close at the end of their statements, so both files are complete
        // before the first load.
        std::ofstream(Folder() / "garbage.tga") << "no picture at all, only words";
        std::ofstream(Folder() / "empty.gif");
    }
    for (const auto& c : cases) {
        // The script starts afresh for each case so that only its own messages count, and the run
        // is forgotten because a refused load would otherwise leave the picture of an earlier case
        // in place.
        ui::ModalScript::Instance().Start();
        halftone::ForgetRun();
        const std::string path = (Folder() / c.name).string();
        const int result = HT_LoadImage(path.c_str(), 6, 4);
        EXPECT_EQ(result, c.loads ? 0 : 1) << c.name;
        if (c.loads) {
            EXPECT_TRUE(Messages().empty()) << c.name;
            const image::Image& picture = halftone::State().picture;
            EXPECT_EQ(picture.width(), 6) << c.name;
            EXPECT_EQ(picture.height(), 4) << c.name;
            EXPECT_EQ(picture.bitsPerPixel(), 24) << c.name;
        } else {
            EXPECT_EQ(Messages(), std::vector<std::string>{"Unknow Image !"}) << c.name;
            ASSERT_EQ(ui::ModalScript::Instance().Asked().size(), 1u);
            // The mask keeps the icon bits of the message box type and drops those for the
            // buttons.
            EXPECT_EQ(ui::ModalScript::Instance().Asked()[0].type & 0xF0, MB_ICONEXCLAMATION);
            EXPECT_TRUE(halftone::State().picture.isNull()) << c.name;
        }
    }
}

TEST_F(HalftoneLoadTest, FailedLoadKeepsThePictureBefore) {
    ASSERT_EQ(HT_LoadImage((Folder() / "in.bmp").c_str(), 6, 4), 0);
    EXPECT_EQ(HT_LoadImage((Folder() / "in.png").c_str(), 6, 4), 1);
    EXPECT_EQ(HT_LoadImage(nullptr, 6, 4), 1);
    // Set-up and run can only succeed on the picture from in.bmp. At 6 pixels on 6 mm, 2 dots per
    // mm make 2 dots per pixel.
    EXPECT_EQ(HT_Init(2, 2, 0.5f), 0);
    EXPECT_EQ(HT_HalfTone(1), 0);
    EXPECT_TRUE(std::filesystem::exists(NetBitmap()));
}

}  // namespace
}  // namespace halftone_test
