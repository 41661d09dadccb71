// Scan lines of 1-bit and 24-bit bitmaps against an independent Pillow run-finder
// (tests/support/scan_bmp.py), and the handling of files that cannot be read.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/technics/ScanLineGenerator.h"
#include "platform/ui/ModalRunner.h"
#include "tests/support/Oracle.h"
#include "tests/support/RunCommand.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using testing_support::Num;
using testing_support::Quoted;
using testing_support::RunCommand;

constexpr double kXmin = 1.5, kXmax = 11.2, kYmin = 2.0, kYmax = 5.1;

std::string Script() { return (testing_support::SourceTestData().parent_path() / "support" / "scan_bmp.py").string(); }

class ScanImageTest : public testing::Test {
protected:
    void SetUp() override {
        ui::ModalScript::Instance().Start();
        ASSERT_TRUE(RunCommand("/usr/bin/python3 " + Quoted(Script()) + " make " + Quoted(folder_.path().string())));
    }
    void TearDown() override { ui::ModalScript::Instance().Stop(); }

    int Generate(const std::vector<std::string>& files, int16_t direction, int32_t grey) {
        std::vector<std::unique_ptr<kestrix::GeoImageEntity>> items;
        std::vector<kestrix::GeoEntity*> pointers;
        for (const std::string& file : files) {
            items.push_back(std::make_unique<kestrix::GeoImageEntity>(file));
            items.back()->SetBounds(kXmin, kXmax, kYmin, kYmax);
            pointers.push_back(items.back().get());
        }
        technics::ScanLineGenerator generator;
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
    size_t Asked() const { return ui::ModalScript::Instance().Asked().size(); }

    testing_support::TempFolder folder_;
    technics::ScanLineList lines_;
};

TEST_F(ScanImageTest, RowsMatchPillow) {
    for (const char* name : {"mono97x31.bmp", "white_first97x31.bmp", "rgb97x31.bmp", "rgb45x17.bmp"}) {
        for (const int16_t direction : {0, 1}) {
            for (const int32_t grey : {0, 1}) {
                ASSERT_EQ(Generate({Fixture(name)}, direction, grey), 1) << name;
                const auto expected = RunCommand("/usr/bin/python3 " + Quoted(Script()) + " lines " +
                                                 Quoted(Fixture(name)) + " " + Num(kXmin) + " " + Num(kXmax) + " " +
                                                 Num(kYmin) + " " + Num(kYmax) + " 0.1 " + std::to_string(direction) +
                                                 " " + std::to_string(grey));
                ASSERT_TRUE(expected);
                EXPECT_FALSE(lines_.empty());
                EXPECT_EQ(LinesText(), *expected) << name << " direction " << direction << " grey " << grey;
            }
        }
    }
    EXPECT_EQ(Asked(), 0U);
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

void Patch(const std::string& file, size_t at, const std::vector<uint8_t>& bytes) {
    std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(static_cast<std::streamoff>(at));
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Each broken file fails the layer with one message, even when two of them are on the layer.
TEST_F(ScanImageTest, UnreadableImagesFailTheLayerOnce) {
    struct Case {
        const char* what;
        size_t at;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"width 0", 18, {0, 0, 0, 0}},
        {"height -1", 22, {0xff, 0xff, 0xff, 0xff}},
        {"width above 65536", 18, {1, 0, 1, 0}},
        {"pixel offset past the end", 10, {0, 0, 1, 0}},
        {"8-bit", 28, {8, 0}},
    };
    for (const Case& c : cases) {
        const std::string first = Fixture(std::string("a ") + c.what + ".bmp");
        const std::string second = Fixture(std::string("b ") + c.what + ".bmp");
        fs::copy_file(Fixture("rgb45x17.bmp"), first);
        fs::copy_file(Fixture("rgb45x17.bmp"), second);
        Patch(first, c.at, c.bytes);
        Patch(second, c.at, c.bytes);
        const size_t before = Asked();
        EXPECT_EQ(Generate({first, second}, 0, 0), 0) << c.what;
        EXPECT_EQ(Asked() - before, 1U) << c.what;
    }
    const std::string truncated = Fixture("truncated.bmp");
    fs::copy_file(Fixture("rgb97x31.bmp"), truncated);
    fs::resize_file(truncated, fs::file_size(truncated) / 2);
    for (const std::string& file : {truncated, Fixture("missing.bmp")}) {
        const size_t before = Asked();
        EXPECT_EQ(Generate({file}, 1, 0), 0) << file;
        EXPECT_EQ(Asked() - before, 1U) << file;
    }
}

}  // namespace
