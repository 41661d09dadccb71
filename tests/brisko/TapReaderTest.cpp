// The file of a dithered photograph-like picture, read back by an independent reader (Pillow
// for the picture, tap_reader.py for the file), and run through a G-code interpreter where one
// is installed.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "brisko/Dither.h"
#include "brisko/Generation.h"
#include "brisko/TapFile.h"
#include "brisko/WorkingPicture.h"
#include "tests/brisko/BriskoTestSupport.h"
#include "tests/support/RunCommand.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using testing_support::Quoted;

// Soft gradients, a bright disc and a dark ring: every tile of the strip occurs.
image::Image PhotoLikePicture() {
    return brisko_test::MakePicture(200, 150, [](int x, int y) {
        const double disc = std::hypot(x - 70.0, y - 60.0);
        const double ring = std::abs(std::hypot(x - 150.0, y - 100.0) - 30.0);
        const double base = 255.0 * x / 199.0 * 0.6 + 255.0 * y / 149.0 * 0.4;
        const double level = disc < 25 ? 255.0 - disc * 2 : ring < 6 ? ring * 8 : base;
        const auto grey = static_cast<std::uint8_t>(std::clamp(level, 0.0, 255.0));
        return image::Colour::Rgb(grey, static_cast<std::uint8_t>(grey / 2 + x / 2),
                                  static_cast<std::uint8_t>(255 - grey));
    });
}

struct Written {
    fs::path tap, dithered;
};

Written WriteDitheredFile(const testing_support::TempFolder& folder, const std::string& direction) {
    image::Image picture =
        brisko::LoadWorkingPicture(brisko_test::WriteBmp(PhotoLikePicture(), folder / "photo.bmp")).value();
    brisko::DitherPicture(picture);
    const Written written{folder / ("photo_" + direction + ".tap"),
                          brisko_test::WriteBmp(picture, folder / "dithered.bmp")};
    brisko::GenerationSettings settings;
    settings.direction = direction;
    settings.laser = 0.25;
    settings.zmax = "1.5";
    settings.zmin = "-0.2";
    EXPECT_TRUE(brisko::SaveTapFile(written.tap, brisko::Generation::Run(picture, settings), "1800"));
    return written;
}

TEST(BriskoTapReader, IndependentReaderRedrawsTheDitheredPicture) {
    testing_support::TempFolder folder;
    for (const std::string direction : {"X", "Y"}) {
        const Written written = WriteDitheredFile(folder, direction);
        const std::string command = std::string("/usr/bin/python3 ") + BRISKO_TEST_SCRIPTS + "/tap_reader.py " +
                                    Quoted(written.tap) + " " + Quoted(written.dithered) + " " + direction +
                                    " 0.25 1.5 -0.2 1800 2>&1";
        EXPECT_EQ(testing_support::RunCommand(command).value_or("the reader did not run"), "ok\n") << direction;
    }
}

// linuxcnc-uspace's stand-alone interpreter, when it is installed (it is not one of the test
// command's packages).
TEST(BriskoTapReader, InterpreterRunsTheFileWhereInstalled) {
    const fs::path interpreter = "/usr/bin/rs274";
    if (!fs::exists(interpreter)) GTEST_SKIP() << "rs274 (linuxcnc-uspace) is not installed";
    testing_support::TempFolder folder;
    const Written written = WriteDitheredFile(folder, "X");
    const std::string command = interpreter.string() + " -g " + Quoted(written.tap) + " " +
                                Quoted(folder / "canon.txt") + " < /dev/null > /dev/null 2>&1";
    EXPECT_TRUE(testing_support::RunCommand(command).has_value());
}

}  // namespace
