// Scan lines of 1-bit, 8-bit and 24-bit bitmaps against an independent Pillow run-finder
// (tests/support/scan_bmp.py), and the handling of files that cannot be read.
#include <gtest/gtest.h>

#include <QTimer>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/technics/raster/ScanLineGenerator.h"
#include "platform/ui/ModalRunner.h"
#include "tests/app/technics/TechnicsTestSupport.h"
#include "tests/support/Oracle.h"
#include "tests/support/RunCommand.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using testing_support::Num;
using testing_support::Quoted;
using testing_support::RunCommand;

constexpr double kXmin = 1.5, kXmax = 11.2, kYmin = 2.0, kYmax = 5.1;

// The run shows its progress dialog while the program's texts are loaded.
const auto* const kApplication = testing::AddGlobalTestEnvironment(new shell_test::QtApplicationEnvironment);

std::string Script() { return (testing_support::SourceTestData().parent_path() / "support" / "scan_bmp.py").string(); }

class ScanImageTest : public technics_test::TechnicsTest {
protected:
    void SetUp() override {
        TechnicsTest::SetUp();
        ASSERT_TRUE(RunCommand("/usr/bin/python3 " + Quoted(Script()) + " make " + Quoted(folder_.path().string())));
    }

    int Generate(const std::vector<std::string>& files, int16_t direction, int32_t grey, double step = 0.1) {
        std::vector<std::unique_ptr<kestrix::GeoImageEntity>> items;
        std::vector<kestrix::GeoEntity*> pointers;
        for (const std::string& file : files) {
            items.push_back(std::make_unique<kestrix::GeoImageEntity>(file));
            items.back()->SetBounds(kXmin, kXmax, kYmin, kYmax);
            pointers.push_back(items.back().get());
        }
        technics::ScanLineGenerator generator;
        generator.step = step;
        generator.direction = direction;
        generator.greyMode = grey;
        generator.Load(pointers);
        lines_.clear();
        return generator.Run(lines_);
    }
    std::string LinesText() const {
        std::string text;
        for (const auto& line : lines_) {
            text += Num(line->points().front().y);
            for (const ge::Point3d& p : line->points()) text += " " + Num(p.x) + " " + Num(p.z);
            text += "\n";
        }
        return text;
    }
    std::string Fixture(const std::string& name) const { return (folder_ / name).string(); }
    size_t AskedCount() const { return Asked().size(); }

    testing_support::TempFolder folder_;
    technics::ScanLineList lines_;
};

TEST_F(ScanImageTest, RowsMatchPillow) {
    for (const char* name : {"mono97x31.bmp", "white_first97x31.bmp", "rgb97x31.bmp", "rgb45x17.bmp", "grey97x31.bmp",
                             "palette45x17.bmp"}) {
        for (const int16_t direction : {0, 1}) {
            for (const int32_t grey : {0, 1}) {
                ASSERT_EQ(Generate({Fixture(name)}, direction, grey), 1) << name;
                const auto expected =
                    RunCommand("/usr/bin/python3 " + Quoted(Script()) + " lines " + Quoted(Fixture(name)) + " " +
                               Num(kXmin) + " " + Num(kXmax) + " " + Num(kYmin) + " " + Num(kYmax) + " 0.1 " +
                               std::to_string(direction) + " " + std::to_string(grey));
                ASSERT_TRUE(expected);
                EXPECT_FALSE(lines_.empty());
                EXPECT_EQ(LinesText(), *expected) << name << " direction " << direction << " grey " << grey;
            }
        }
    }
    EXPECT_EQ(AskedCount(), 0U);
}

TEST_F(ScanImageTest, FixtureDepths) {
    const auto depths = RunCommand("identify -format '%f %z %r\\n' " + Quoted(Fixture("mono97x31.bmp")) + " " +
                                   Quoted(Fixture("rgb45x17.bmp")));
    ASSERT_TRUE(depths);
    EXPECT_NE(depths->find("mono97x31.bmp 1 PseudoClass"), std::string::npos) << *depths;
    EXPECT_NE(depths->find("rgb45x17.bmp 8 DirectClass"), std::string::npos) << *depths;
}

TEST_F(ScanImageTest, NameIsOpenedAsGiven) {
    fs::copy_file(Fixture("rgb97x31.bmp"), Fixture("MiXed.Bmp"));
    EXPECT_EQ(Generate({Fixture("MiXed.Bmp")}, 0, 0), 1);
    EXPECT_FALSE(lines_.empty());
}

// A line within half a row of the top edge, scanning up, asks for row H: it takes the top row.
TEST_F(ScanImageTest, RowsPastTheEndsAreTheEndRows) {
    technics::ScanImage image;
    ASSERT_EQ(image.Open(Fixture("rgb97x31.bmp")), technics::ScanImageStatus::kReady);
    const auto row = [&image](int32_t r) {
        std::vector<technics::ScanCrossing> crossings;
        image.AppendRowCrossings(r, kXmin, kXmax, false, crossings);
        std::vector<double> xs;
        for (const technics::ScanCrossing& c : crossings) xs.push_back(c.x);
        return xs;
    };
    const int32_t top = image.Height() - 1;
    ASSERT_FALSE(row(top).empty());  // the fixture's top row ends in a dark pixel
    EXPECT_EQ(row(top + 1), row(top));
    EXPECT_EQ(row(-1), row(0));
}

// The file is opened once per run: removed while the run is under way (when the progress is
// refreshed after the first 40 lines), its later lines still come from the rows taken at the start.
TEST_F(ScanImageTest, OneOpenPerRun) {
    ASSERT_EQ(Generate({Fixture("rgb97x31.bmp")}, 0, 0, 0.02), 1);
    ASSERT_GT(lines_.size(), 40U);
    const std::string expected = LinesText();
    const std::string file = Fixture("removed during the run.bmp");
    fs::copy_file(Fixture("rgb97x31.bmp"), file);
    QTimer remover;
    QObject::connect(&remover, &QTimer::timeout, [this, &file] {
        if (!lines_.empty()) fs::remove(file);
    });
    remover.start(0);
    EXPECT_EQ(Generate({file}, 0, 0, 0.02), 1);
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(LinesText(), expected);
}

// A 24-bit .bmp of black pixels, rows padded to four bytes.
void WriteBlackBmp(const std::string& file, int32_t width, int32_t height) {
    const uint32_t row = (static_cast<uint32_t>(width) * 3 + 3) / 4 * 4;
    std::vector<uint8_t> bytes(54 + static_cast<size_t>(row) * static_cast<uint32_t>(height), 0);
    const auto put = [&bytes](size_t at, uint32_t value, int count) {
        for (int i = 0; i < count; ++i) bytes[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
    };
    bytes[0] = 'B', bytes[1] = 'M';
    put(2, static_cast<uint32_t>(bytes.size()), 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, static_cast<uint32_t>(width), 4);
    put(22, static_cast<uint32_t>(height), 4);
    put(26, 1, 2);
    put(28, 24, 2);
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// An image cut short while a run reads it (when the progress is refreshed after the first 40
// lines) fails the layer with one message; the image is taller than the rows read at once, so
// its upper rows are still to be read then.
TEST_F(ScanImageTest, AFileCutShortDuringTheRunFailsTheLayerOnce) {
    const std::string file = Fixture("cut short during the run.bmp");
    WriteBlackBmp(file, 1000, 1000);
    constexpr auto keep = static_cast<uintmax_t>(54 + 3000 * 100);
    bool cut = false;
    QTimer cutter;
    QObject::connect(&cutter, &QTimer::timeout, [this, &file, &cut] {
        if (cut || lines_.empty()) return;
        fs::resize_file(file, keep);
        cut = true;
    });
    cutter.start(0);
    const size_t before = AskedCount();
    EXPECT_EQ(Generate({file}, 0, 0, 0.02), 0);
    EXPECT_TRUE(cut);
    EXPECT_EQ(fs::file_size(file), keep);
    ASSERT_EQ(AskedCount() - before, 1U);
    EXPECT_EQ(Messages().back(), "Cannot read the image file!");
}

void Patch(const std::string& file, size_t at, const std::vector<uint8_t>& bytes) {
    std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(static_cast<std::streamoff>(at));
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Each broken file fails the layer with one message, even when two of them are on the layer:
// the unsupported bit count says so, anything else that the file cannot be read.
TEST_F(ScanImageTest, UnreadableImagesFailTheLayerOnce) {
    const std::string cannotRead = "Cannot read the image file!";
    struct Case {
        const char* what;
        size_t at;
        std::vector<uint8_t> bytes;
        std::string message;
    };
    const Case cases[] = {
        {"width 0", 18, {0, 0, 0, 0}, cannotRead},
        {"height -1", 22, {0xff, 0xff, 0xff, 0xff}, cannotRead},
        {"width above 65536", 18, {1, 0, 1, 0}, cannotRead},
        {"height above 65536", 22, {1, 0, 1, 0}, cannotRead},
        {"pixel offset past the end", 10, {0, 0, 1, 0}, cannotRead},
        {"16-bit", 28, {16, 0}, "Engrave only support 2-bit bitmap!"},
    };
    for (const Case& c : cases) {
        const std::string first = Fixture(std::string("a ") + c.what + ".bmp");
        const std::string second = Fixture(std::string("b ") + c.what + ".bmp");
        fs::copy_file(Fixture("rgb45x17.bmp"), first);
        fs::copy_file(Fixture("rgb45x17.bmp"), second);
        Patch(first, c.at, c.bytes);
        Patch(second, c.at, c.bytes);
        const size_t before = AskedCount();
        EXPECT_EQ(Generate({first, second}, 0, 0), 0) << c.what;
        ASSERT_EQ(AskedCount() - before, 1U) << c.what;
        EXPECT_EQ(Messages().back(), c.message) << c.what;
    }
    const std::string truncated = Fixture("truncated.bmp");
    fs::copy_file(Fixture("rgb97x31.bmp"), truncated);
    fs::resize_file(truncated, fs::file_size(truncated) / 2);
    for (const std::string& file : {truncated, Fixture("missing.bmp")}) {
        const size_t before = AskedCount();
        EXPECT_EQ(Generate({file}, 1, 0), 0) << file;
        ASSERT_EQ(AskedCount() - before, 1U) << file;
        EXPECT_EQ(Messages().back(), cannotRead) << file;
    }
}

}  // namespace
