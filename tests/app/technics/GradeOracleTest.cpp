// The grade working pictures checked by independent programs (tests/support/grade_oracle.py):
// Pillow reads both, identify gives their sizes and depths, scipy's distance transform of the mask
// gives the levels, shapely says which pixel centres lie inside the outlines.
#include <gtest/gtest.h>

#include "app/technics/processes/LaserGradeEngraveTechnics.h"
#include "app/technics/raster/GradeBitmap.h"
#include "tests/app/technics/EngraveTestSupport.h"
#include "tests/support/FileBytes.h"
#include "tests/support/RunCommand.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace technics;
using engrave_test::Outline;

// Runs the grade engraving on two small layers and has a Python script judge the pictures it
// leaves. Each layer gets its own temporary folder for the pass to write in; a second GradeBitmap
// is then built from the same items to learn the resolution and the grade pixel count. Those
// figures, the lower left corner and the outlines as JSON go to the script, which must answer ok.
// The Qt environment is registered during static initialisation, before the tests run.
const auto* const kApplication = testing::AddGlobalTestEnvironment(new shell_test::QtApplicationEnvironment);

using GradeOracleTest = engrave_test::EngraveTest;

// A text longer than its opening bracket already holds an outline, so the next one needs a comma.
// The points (0, 0) and (12, 1) give [[[0.000000,0.000000],[12.000000,1.000000]]], six decimals
// being what std::to_string keeps.
std::string Json(const std::vector<kestrix::PointArray>& outlines) {
    std::string text = "[";
    for (const auto& outline : outlines) {
        text += text.size() > 1 ? ",[" : "[";
        for (std::size_t i = 0; i < outline.size(); ++i)
            text += (i ? "," : "") + std::string("[") + std::to_string(outline[i].x) + "," +
                    std::to_string(outline[i].y) + "]";
        text += "]";
    }
    return text + "]";
}

TEST_F(GradeOracleTest, PicturesMatchScipyPillowIdentifyAndShapely) {
    const std::vector<std::vector<kestrix::PointArray>> layers = {
        {engrave_test::Box(0, 0, 10, 10)},
        {{{0, 0}, {12, 1}, {5, 9}, {0, 0}}, engrave_test::Box(3, 2, 6, 4), engrave_test::Box(8, 5, 9.5, 7)},
    };
    for (const auto& outlines : layers) {
        testing_support::TempFolder folder;
        kestrix::GeoEntityList items;
        for (const auto& outline : outlines) items.push_back(Outline(outline));
        LaserGradeEngraveTechnics grade;
        grade.Init(0);
        grade.coordSystemId = engrave_test::kTwoAxisId;
        grade.workingFolder = folder.path();
        // The script opens gradeCurve.bmp and grade24bit.bmp after the pass has ended, so they
        // must outlast it.
        grade.keepWorkingFiles = true;
        ASSERT_EQ(Generate(grade, items), 1);
        // The raster as the grade pass laid it out.
        std::vector<kestrix::GeoEntity*> pointers;
        for (const auto& item : items) pointers.push_back(item.get());
        GradeBitmap layout;
        layout.maskFile = folder / "layout.bmp";
        ASSERT_EQ(layout.Build(pointers), 1);
        double left = 1e300, bottom = 1e300, top = -1e300;
        for (const auto& outline : outlines) {
            for (const auto& p : outline)
                left = std::min(left, p.x), bottom = std::min(bottom, p.y), top = std::max(top, p.y);
        }
        // Whole pixels from the lowest to the highest point; the margin is passed separately. A
        // height of 9 at a resolution of 2.5 gives 22.5, cut to 22.
        const double innerHeight = std::trunc(layout.resolution * (top - bottom));
        testing_support::WriteBytes(folder / "outlines.json", Json(outlines));
        const std::string command =
            "/usr/bin/python3 " +
            testing_support::Quoted(testing_support::SourceTestData().parent_path() / "support" / "grade_oracle.py") +
            " check " + testing_support::Quoted(folder / "gradeCurve.bmp") + " " +
            testing_support::Quoted(folder / "grade24bit.bmp") + " " + std::to_string(layout.GradePixels() * 1.2) +
            " " + std::to_string(left) + " " + std::to_string(bottom) + " " + std::to_string(layout.resolution) + " " +
            std::to_string(GradeBitmap::kMargin) + " " + std::to_string(innerHeight) + " " +
            testing_support::Quoted(folder / "outlines.json") + " 2>&1 || true";
        // Error output is merged in and the shell's status forced to zero, so the text alone
        // decides: a traceback, or a warning beside ok, fails here and is shown.
        EXPECT_EQ(testing_support::RunCommand(command).value_or("no answer"), "ok\n") << command;
    }
}

}  // namespace
