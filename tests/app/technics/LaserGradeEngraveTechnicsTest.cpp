// The grade-engrave process type: its own defaults, the grade levels along a square's scan lines,
// its first block, the working pictures (private, removed, their failures reported) and two
// processes generating at once.
#include "app/technics/processes/LaserGradeEngraveTechnics.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>

#include "app/shell/program/ProgramSettings.h"
#include "app/technics/raster/ScanRecordBuilder.h"
#include "platform/win/DataFolder.h"
#include "shell/settings/IniFile.h"
#include "tests/app/technics/EngraveTestSupport.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TempFolder.h"

extern char** environ;

namespace {

using namespace technics;
using engrave_test::Box;
using engrave_test::Outline;

constexpr std::string_view kSection = "TECHNICS_LASERGRADEENGRAVE";

class GradeEngraveTest : public engrave_test::EngraveTest {
protected:
    std::unique_ptr<LaserGradeEngraveTechnics> Grade() {
        auto grade = std::make_unique<LaserGradeEngraveTechnics>();
        grade->Init(0);
        grade->coordSystemId = engrave_test::kTwoAxisId;
        grade->BindLayer(Twin(), engrave_test::kLayer);
        return grade;
    }
    // The scan lines' elements, line by line.
    std::vector<const OutputPointListRecord*> ScanLines() const {
        std::vector<const OutputPointListRecord*> lines;
        for (const auto& list : lists_) {
            for (const auto& record : list->records) {
                const auto* line = dynamic_cast<const OutputPointListRecord*>(record.get());
                if (line && !line->pairs.empty()) lines.push_back(line);
            }
        }
        return lines;
    }
};

TEST_F(GradeEngraveTest, FrequencyDefaultsOfProgramAndLayer) {
    EXPECT_EQ(Grade()->frequency, 20000);
    orvane::WriteProfileString(kSection, "TechnicsCfgType", "2");
    auto grade = Grade();
    grade->ReadLayerSettings();
    EXPECT_EQ(grade->frequency, 25000);
    EXPECT_EQ(grade->band.bufferLen, 25.0);
    EXPECT_EQ(grade->band.yAcc, 1000.0);
}

// Levels along the middle line of a 10 x 10 square rise from the edge to 255 at 1.2 inside, stay
// 255 across the middle and fall again; nothing lies outside the square and no element is positive.
TEST_F(GradeEngraveTest, SquareRampsUpFromBothEdges) {
    kestrix::GeoEntityList items;
    items.push_back(Outline(Box(0, 0, 10, 10)));
    auto grade = Grade();
    ASSERT_EQ(Generate(*grade, items), 1);
    const auto lines = ScanLines();
    ASSERT_GT(lines.size(), 90U);
    for (const auto* line : lines) {
        for (const ScanPoint& p : line->pairs) {
            EXPECT_LE(p.value, 0.0);
            EXPECT_GE(p.x, -0.04);
            EXPECT_LE(p.x, 10.04);
        }
    }
    const OutputPointListRecord* middle = lines[lines.size() / 2];
    if (middle->pairs.front().x > middle->pairs.back().x) middle = lines[lines.size() / 2 + 1];
    // Left to right: each element carries minus the level of the run that ends at it.
    std::vector<double> levels;
    for (std::size_t i = 1; i < middle->pairs.size(); ++i) levels.push_back(-middle->pairs[i].value);
    ASSERT_GT(levels.size(), 40U);
    EXPECT_LT(levels.front(), 20.0);
    EXPECT_TRUE(std::is_sorted(levels.begin(), levels.begin() + static_cast<long>(levels.size() / 2 - 1)));
    const auto full = std::find(levels.begin(), levels.end(), 255.0);
    ASSERT_NE(full, levels.end());
    EXPECT_NEAR(middle->pairs[static_cast<std::size_t>(full - levels.begin())].x, 1.2, 0.07);
    EXPECT_GT(middle->pairs[static_cast<std::size_t>(full - levels.begin()) + 1].x, 8.7);
    EXPECT_LT(levels.back(), 20.0);

    // The first block: frequency and the grade's scan settings, no power command.
    const OutputRecordList& first = *lists_.front();
    auto& scan = dynamic_cast<OutputIntRecord&>(*first.records[1]);
    EXPECT_EQ(scan.value, kGradeEngraveScanSet);
    EXPECT_EQ(scan.params.GetParam(kLaserGroup, "LASERPOWER_CONNERPOWER", ""), "30.00");
    EXPECT_EQ(scan.params.GetParam(kLaserGroup, "LASERPOWER_WORKPOWER", ""), "80.00");
    EXPECT_EQ(scan.params.Count(), 8);
    for (const auto& list : lists_) {
        for (const auto& record : list->records) EXPECT_NE(record->typeId, kCommandRecord);
    }
    // The working pictures are gone.
    EXPECT_FALSE(std::filesystem::exists(win::ProcessTempFolder() / "grade24bit.bmp"));
    EXPECT_FALSE(std::filesystem::exists(win::ProcessTempFolder() / "gradeCurve.bmp"));
}

TEST_F(GradeEngraveTest, ReversedLinesCarryTheLevelOnTheirRight) {
    const ge::Polyline3d line({{1, 0, 0}, {2, 0, 40}, {3, 0, 255}, {4, 0, 40}});
    const ScanPointList forward = LevelElements(line.points(), false, 0.5);
    const ScanPointList backward = LevelElements(line.points(), true, 0.5);
    const std::vector<std::pair<double, double>> expectedForward = {{1, 0}, {2, -40}, {3, -255}, {4, -40}};
    const std::vector<std::pair<double, double>> expectedBackward = {{4.5, 0}, {3.5, -40}, {2.5, -255}, {1.5, -40}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(forward[i].x, expectedForward[i].first);
        EXPECT_EQ(forward[i].value, expectedForward[i].second);
        EXPECT_EQ(backward[i].x, expectedBackward[i].first);
        EXPECT_EQ(backward[i].value, expectedBackward[i].second);
    }
    EXPECT_FALSE(std::signbit(backward[0].value));
}

TEST_F(GradeEngraveTest, RefusalsComeBeforeAnyPicture) {
    kestrix::GeoEntityList items;
    items.push_back(Outline(Box(0, 0, 10, 10)));
    auto image = std::make_unique<kestrix::GeoImageEntity>("x.bmp");
    image->SetBounds(0, 1, 0, 1);
    items.push_back(std::move(image));
    auto grade = Grade();
    grade->keepWorkingFiles = true;
    EXPECT_EQ(Generate(*grade, items), 0);
    EXPECT_EQ(Messages(), std::vector<std::string>{"BMP and curve can't on one layer for gradeEngrave!"});
    EXPECT_FALSE(std::filesystem::exists(win::ProcessTempFolder() / "gradeCurve.bmp"));
    EXPECT_TRUE(lists_.empty());
}

// A working folder that cannot be written: message 126 once, result 0, nothing engraved.
TEST_F(GradeEngraveTest, UnwritableWorkingFolderIsReported) {
    testing_support::TempFolder place;
    testing_support::WriteBytes(place / "plain", "x");
    std::filesystem::create_directory(place / "readonly");
    std::filesystem::permissions(place / "readonly",
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    // The superuser writes into a read-only folder anyway; below a plain file nobody can.
    const std::filesystem::path folder = ::geteuid() == 0 ? place / "plain" / "work" : place / "readonly";
    kestrix::GeoEntityList items;
    items.push_back(Outline(Box(0, 0, 10, 10)));
    auto grade = Grade();
    grade->workingFolder = folder;
    EXPECT_EQ(Generate(*grade, items), 0);
    EXPECT_EQ(Messages(), std::vector<std::string>{"Save file error !"});
    EXPECT_TRUE(lists_.empty());
    std::filesystem::permissions(place / "readonly", std::filesystem::perms::owner_all);
}

TEST_F(GradeEngraveTest, NoTwoAxisSystemNoLines) {
    kestrix::GeoEntityList items;
    items.push_back(Outline(Box(0, 0, 2, 2)));
    auto grade = Grade();
    grade->coordSystemId = engrave_test::kOneAxisId;
    EXPECT_EQ(Generate(*grade, items), 0);
    EXPECT_EQ(Messages(), std::vector<std::string>{"Reference frame  dosen't match!"});
    EXPECT_TRUE(lists_.empty());
}

// Run by the test below in two processes at once: each engraves its own square (its side in
// ORVANE_GRADE_SIDE) ten times and checks that every generation scanned exactly that square.
TEST_F(GradeEngraveTest, DISABLED_EngravesItsOwnSquare) {
    const char* side = std::getenv("ORVANE_GRADE_SIDE");
    ASSERT_NE(side, nullptr);
    const double wide = std::atof(side);
    for (int round = 0; round < 10; ++round) {
        kestrix::GeoEntityList items;
        items.push_back(Outline(Box(0, 0, wide, 2)));
        auto grade = Grade();
        ASSERT_EQ(Generate(*grade, items), 1);
        auto& scan = dynamic_cast<OutputIntRecord&>(*lists_.front()->records[1]);
        const double scanned = std::atof(scan.params.GetParam(kLaserGroup, "ENGRAVE_CFG_SCANMAXLENGTH", "").c_str());
        ASSERT_NEAR(scanned, wide, 0.2) << round;
    }
}

TEST_F(GradeEngraveTest, TwoProcessesEachEngraveTheirOwnDrawing) {
    char* argv[] = {const_cast<char*>("/proc/self/exe"),
                    const_cast<char*>("--gtest_filter=GradeEngraveTest.DISABLED_EngravesItsOwnSquare"),
                    const_cast<char*>("--gtest_also_run_disabled_tests"), nullptr};
    std::vector<pid_t> children;
    for (const char* side : {"6", "9"}) {
        setenv("ORVANE_GRADE_SIDE", side, 1);
        pid_t child = 0;
        ASSERT_EQ(posix_spawn(&child, "/proc/self/exe", nullptr, nullptr, argv, environ), 0);
        children.push_back(child);
    }
    unsetenv("ORVANE_GRADE_SIDE");
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child " << child;
    }
}

}  // namespace
