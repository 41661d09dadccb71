// The engrave process type: its settings by configuration type, the speed bands, the coordinate
// system check, and the record lists, down to the bytes of the two-line fixture that the
// independent writer made (tests/support/engrave_g00.py).
#include "app/technics/processes/LaserEngraveTechnics.h"

#include <gtest/gtest.h>

#include "app/shell/program/ProgramSettings.h"
#include "app/technics/raster/ScanRecordBuilder.h"
#include "shell/settings/IniFile.h"
#include "tests/app/technics/EngraveTestSupport.h"
#include "tests/app/technics/G00TestSupport.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace technics;
using engrave_test::Box;
using engrave_test::Outline;

// The program-settings section these tests write to and read from; WriteLayerSettings is also
// expected to store this same text as the layer's TechnicsMode.
constexpr std::string_view kSection = "TECHNICS_LASERENGRAVE";
// Registered while statics are initialised, so it is in place before the tests run. GoogleTest
// takes ownership of the environment, so this pointer must not be deleted here.
const auto* const kApplication = testing::AddGlobalTestEnvironment(new shell_test::QtApplicationEnvironment);

// Program settings have to be written before Engrave() is called, because the object is
// initialised inside it; a test that changes them between cases therefore makes a new object for
// each case.
class LaserEngraveTest : public engrave_test::EngraveTest {
protected:
    // A process type on coordinate system 1, initialised from the program settings.
    std::unique_ptr<LaserEngraveTechnics> Engrave() {
        auto engrave = std::make_unique<LaserEngraveTechnics>();
        engrave->Init(0);
        engrave->coordSystemId = engrave_test::kTwoAxisId;
        engrave->BindLayer(Twin(), engrave_test::kLayer);
        return engrave;
    }
    // Changes the layer's section in the ini file only. An existing process object does not take
    // the value over until it reads its layer settings again.
    void SetLayer(std::string_view key, std::string_view value) {
        shell::WriteIniString(Twin(), LayerSectionOf(engrave_test::kLayer), key, value);
    }
    // A wrong index throws from at() and a record of another type throws std::bad_cast, so a
    // changed record layout fails the test instead of reading the wrong memory.
    static const OutputPointListRecord& Line(const OutputRecordList& list, std::size_t index) {
        return dynamic_cast<const OutputPointListRecord&>(*list.records.at(index));
    }
    static std::vector<std::int32_t> TypesOf(const OutputRecordList& list) {
        std::vector<std::int32_t> types;
        for (const auto& record : list.records) types.push_back(record->typeId);
        return types;
    }
};

// The frequency has two sources and the configuration type picks one: 3000 from the program at
// types 0 and 1, 4500 from the layer at type 2. The power is the layer's 42 at each of the three
// types, so the switch must not be widened to it.
TEST_F(LaserEngraveTest, FrequencyIsTheProgramsAtConfigurationTypesZeroAndOne) {
    orvane::WriteProfileString(kSection, "LaserEngraveFrequency", "3000");
    SetLayer("LaserEngraveFrequency", "4500");
    SetLayer("LaserEngravePower", "42");
    const struct {
        const char* cfgType;
        std::int32_t frequency;
    } cases[] = {{"0", 3000}, {"1", 3000}, {"2", 4500}};
    for (const auto& c : cases) {
        orvane::WriteProfileString(kSection, "TechnicsCfgType", c.cfgType);
        auto engrave = Engrave();
        engrave->ReadLayerSettings();
        EXPECT_EQ(engrave->frequency, c.frequency) << c.cfgType;
        EXPECT_EQ(engrave->power, 42.0) << c.cfgType;
    }
}

// A band includes its lower limit and excludes its upper one. With bands 0 to 200 and 200 to 400,
// speed 200 takes the second band (22 and 2.5), while 400 and 500 lie in neither and get the
// defaults, buffer length 30 and Y acceleration 1000.
TEST_F(LaserEngraveTest, SpeedChoosesTheBandThatCoversIt) {
    // The band count is stored apart from the bands, whose keys carry a suffix counted from 0; for
    // two bands the suffixes are _0 and _1.
    orvane::WriteProfileString(kSection, "LaserEngraveCfgNumber", "2");
    const char* bands[2][4] = {{"0", "200", "11", "1.5"}, {"200", "400", "22", "2.5"}};
    for (int i = 0; i < 2; ++i) {
        const std::string n = std::to_string(i);
        orvane::WriteProfileString(kSection, "LaserEngraveMinSpeed_" + n, bands[i][0]);
        orvane::WriteProfileString(kSection, "LaserEngraveMaxSpeed_" + n, bands[i][1]);
        orvane::WriteProfileString(kSection, "LaserEngraveBufferLen_" + n, bands[i][2]);
        orvane::WriteProfileString(kSection, "LaserEngraveYAcc_" + n, bands[i][3]);
    }
    const struct {
        const char* speed;
        double bufferLen;
        double yAcc;
    } cases[] = {
        {"100", 11.0, 1.5}, {"300", 22.0, 2.5}, {"200", 22.0, 2.5}, {"400", 30.0, 1000.0}, {"500", 30.0, 1000.0}};
    for (const auto& c : cases) {
        SetLayer("LaserEngraveSpeed", c.speed);
        auto engrave = Engrave();
        engrave->ReadLayerSettings();
        ASSERT_EQ(engrave->bands.size(), 2U);
        EXPECT_EQ(engrave->band.bufferLen, c.bufferLen) << c.speed;
        EXPECT_EQ(engrave->band.yAcc, c.yAcc) << c.speed;
    }
}

TEST_F(LaserEngraveTest, SettingsGoBackAsTheyCame) {
    auto engrave = Engrave();
    engrave->power = 55.5;
    engrave->fillType = 3;
    // The eight values are filled in member order, so the 8 lands in offsetY, which is what the
    // checks on LaserEngraveSFOffsetY_0 and on the re-read band look for.
    engrave->bands = {{10, 20, {1, 2, 3, 4, 5, 6, 7, 8}}};
    engrave->WriteGlobalSettings();
    engrave->WriteLayerSettings();
    EXPECT_EQ(orvane::ReadProfileString(kSection, "LaserEngravePower", ""), "55.500000");
    EXPECT_EQ(orvane::ReadProfileString(kSection, "LaserEngraveSFOffsetY_0", ""), "8.000000");
    // The same power is written with five decimals in the layer's section but with six in the
    // program's, so the two texts differ although the number is equal.
    EXPECT_EQ(shell::ReadIniString(Twin(), LayerSectionOf(engrave_test::kLayer), "LaserEngravePower", ""), "55.50000");
    EXPECT_EQ(shell::ReadIniString(Twin(), LayerSectionOf(engrave_test::kLayer), "TechnicsMode", ""),
              "TECHNICS_LASERENGRAVE");
    // A second object shares nothing with the first except the stored settings, so equal values
    // here prove that they went through the files.
    auto again = Engrave();
    again->ReadLayerSettings();
    EXPECT_EQ(again->power, 55.5);
    EXPECT_EQ(again->fillType, 3);
    ASSERT_EQ(again->bands.size(), 1U);
    EXPECT_EQ(again->bands[0].values.offsetY, 8.0);
}

TEST_F(LaserEngraveTest, OnlyATwoAxisSystemIsPlannedFor) {
    kestrix::GeoEntityList items;
    items.push_back(Outline(Box(0, 0, 10, 1)));
    // The explicit std::int16_t{7} gives both elements of the braced list one type, without which
    // the loop's list could not be deduced.
    for (const std::int16_t id : {engrave_test::kOneAxisId, std::int16_t{7}}) {
        auto engrave = Engrave();
        engrave->coordSystemId = id;
        EXPECT_EQ(Generate(*engrave, items), 0) << id;
        EXPECT_TRUE(lists_.empty());
    }
    // Messages collect over both runs, one for each refused system. The text is compared character
    // by character, including its double space.
    EXPECT_EQ(Messages(), std::vector<std::string>(2, "Reference frame  dosen't match!"));
}

TEST_F(LaserEngraveTest, TwoDirectionsMatchTheIndependentWritersFile) {
    SetLayer("LaserEngraveBlowGasType", "1");
    auto engrave = Engrave();
    kestrix::GeoEntityList items;
    // Two lines at 0.1: y 0 and 0.1 (the line on the top edge burns nothing).
    items.push_back(Outline(Box(10, 0, 20, 0.2)));
    ASSERT_EQ(Generate(*engrave, items), 1);
    const auto fixture = testing_support::SourceTestData() / "technics_engrave" / "two_directions";
    EXPECT_EQ(g00_test::WrittenBytes(lists_), testing_support::ReadBytes(fixture.string() + ".g00").value_or(""));
    // The written bytes are also read back and dumped, so the reader is held to the same fixture
    // as the writer.
    OutputData data;
    ASSERT_EQ(g00_test::ReadBytes(g00_test::WrittenBytes(lists_), data), OutputReadResult::Read);
    EXPECT_EQ(g00_test::Dump(data), testing_support::ReadBytes(fixture.string() + ".txt").value_or(""));
}

TEST_F(LaserEngraveTest, OneDirectionReturnsAfterEveryLine) {
    SetLayer("LaserEngraveTwoDirector", "0");
    SetLayer("LaserEngraveBlowGasType", "1");
    auto engrave = Engrave();
    kestrix::GeoEntityList items;
    items.push_back(Outline(Box(10, 0, 20, 0.3)));  // three lines: y 0, 0.1 and 0.2
    ASSERT_EQ(Generate(*engrave, items), 1);
    ASSERT_EQ(lists_.size(), 3U);
    // The 301 records are polyline moves and the 501 records point lists. Each scan line is
    // followed by a second point list, the return, and the first and last blocks hold further
    // records around these.
    EXPECT_EQ(TypesOf(*lists_[0]), (std::vector<std::int32_t>{104, 104, 102, 301, 102, 501, 501}));
    EXPECT_EQ(TypesOf(*lists_[1]), (std::vector<std::int32_t>{301, 501, 501}));
    EXPECT_EQ(TypesOf(*lists_[2]), (std::vector<std::int32_t>{301, 501, 102, 501, 501}));
    for (const auto& list : lists_) {
        // The scan line's index depends on its block: 5 in the first, after the opening records,
        // and 1 in the other two, after the move.
        const OutputPointListRecord& line = Line(*list, list->records.size() == 3 ? 1 : list == lists_[0] ? 5 : 1);
        // The run-in and run-out add 30 on each side of the stretch from 10 to 20: 10 - 30 = -20
        // and 20 + 30 = 50.
        EXPECT_EQ(line.d3, -20.0);
        EXPECT_EQ(line.d4, 50.0);
        // The return directly follows the scan line at 6 in the first block and 2 in the middle
        // one, but is taken at 3 in the last, where a 102 record stands between them. It runs the
        // same path backwards and has no elements, so nothing is burnt on it.
        const OutputPointListRecord& back = Line(*list, list->records.size() == 3 ? 2 : list == lists_[0] ? 6 : 3);
        EXPECT_EQ(back.d3, 50.0);
        EXPECT_EQ(back.d4, -20.0);
        EXPECT_TRUE(back.pairs.empty());
    }
    // The step between lines is a Y scan move.
    const auto& move = dynamic_cast<const OutputPolylineRecord&>(*lists_[1]->records[0]);
    // This value follows the band's Y speed, as the test of moves by distance shows with a speed
    // of 7.
    EXPECT_EQ(move.value, 30.0);
    EXPECT_EQ(move.params.Count(), 2);
}

// The element rules on lines made by hand: pairs, the reversed odd lines with the gap, an unpaired
// point dropped, and lines that give no stretch passed over.
TEST(ScanRecordBuilder, ElementsTurnaroundsAndLinesWithoutStretch) {
    // A plain TEST has no fixture to set up the shared script instance, so it is started here and
    // stopped at the end.
    ui::ModalScript::Instance().Start();
    ScanLineList lines;
    const auto add = [&lines](double y, std::vector<double> xs) {
        std::vector<ge::Point3d> points;
        for (const double x : xs) points.emplace_back(x, y, 0.0);
        lines.push_back(std::make_unique<ge::Polyline3d>(std::move(points)));
    };
    add(0.0, {0, 1, 3, 4, 9});  // the unpaired 9 is dropped
    add(0.1, {5});              // no stretch: passed over
    add(0.2, {2, 6});
    add(0.3, {7});
    ScanRecordSettings settings;
    settings.coordSystemId = 3;
    settings.layer = 20;
    settings.scanSpeed = 100.0;
    settings.band.bufferLen = 1.0;
    settings.band.changeDirGap = 0.5;
    int settingsRecords = 0;
    // The builder leaves two things to its caller: turning a line's points into elements, and
    // adding the settings records. The counter shows that the second is called once for the whole
    // build, not once per line.
    ScanRecordBuilder builder(
        settings, [](ScanLinePoints line, bool reversed) { return PowerElements(line, reversed, 60.0, 0.5); },
        [&settingsRecords](OutputRecordList&) { ++settingsRecords; });
    OutputRecordLists lists;
    ASSERT_EQ(builder.Build(lines, lists), 1);
    EXPECT_EQ(settingsRecords, 1);
    ASSERT_EQ(lists.size(), 2U);
    // Record 0 is the move to the line. The settings callback adds no records here, so the line
    // itself comes at index 1.
    const auto& first = dynamic_cast<const OutputPointListRecord&>(*lists[0]->records[1]);
    // An element's value belongs to the run that ends at it: 60 from 0 to 1, 0 across the gap from
    // 1 to 3, then 60 again from 3 to 4.
    const std::vector<std::pair<double, double>> forward = {{0, 0}, {1, 60}, {3, 0}, {4, 60}};
    ASSERT_EQ(first.pairs.size(), forward.size());
    for (std::size_t i = 0; i < forward.size(); ++i) {
        EXPECT_EQ(first.pairs[i].x, forward[i].first);
        EXPECT_EQ(first.pairs[i].value, forward[i].second);
    }
    // Line 2 is even: left to right; the layer closes with it.
    const auto& last = dynamic_cast<const OutputPointListRecord&>(*lists[1]->records[1]);
    EXPECT_EQ(last.pairs.front().x, 2.0);
    // The run-in starts at 2 - 1 = 1, or further left if the previous line already ended there.
    EXPECT_EQ(last.d3, std::min(1.0, first.d4));
    EXPECT_EQ(lists[1]->records.size(), 3U);
    EXPECT_EQ(lists[1]->coordSystemId, 3);
    // The unpaired 9 is dropped before the order is reversed, so the pairs stay the same in both
    // directions. The gap of 0.5 is then added to each x: 4, 3, 1, 0 become 4.5, 3.5, 1.5, 0.5.
    const ScanPointList reversed = PowerElements(lines[0]->points(), true, 60.0, 0.5);
    ASSERT_EQ(reversed.size(), 4U);
    EXPECT_EQ(reversed[0].x, 4.5);
    EXPECT_EQ(reversed[0].value, 0.0);
    EXPECT_EQ(reversed[3].x, 0.5);
    EXPECT_EQ(reversed[3].value, 60.0);
    ui::ModalScript::Instance().Stop();
}

// The head cannot pass the table's ends: near them a line's run-in and run-out are what the table
// leaves, in both directions; in the middle they keep the buffer length.
TEST_F(LaserEngraveTest, RunInAndRunOutStayOnTheTable) {
    // The limits are put on the same two-axis system that the settings name below, and before the
    // builder is made.
    machine_.TwoAxis().fields.oneAxisTableMinPosition = 0.0;
    machine_.TwoAxis().fields.oneAxisTableMaxPosition = 100.0;
    ScanLineList lines;
    for (const auto& [y, xs] : {std::pair{0.0, std::vector<double>{5, 95}}, std::pair{0.1, std::vector<double>{5, 95}},
                                std::pair{0.2, std::vector<double>{40, 60}}}) {
        std::vector<ge::Point3d> points;
        for (const double x : xs) points.emplace_back(x, y, 0.0);
        lines.push_back(std::make_unique<ge::Polyline3d>(std::move(points)));
    }
    ScanRecordSettings settings;
    settings.coordSystemId = engrave_test::kTwoAxisId;
    settings.scanSpeed = 100.0;
    settings.band.bufferLen = 30.0;
    ScanRecordBuilder builder(
        settings, [](ScanLinePoints line, bool reversed) { return PowerElements(line, reversed, 60.0, 0.0); },
        [](OutputRecordList&) {});
    OutputRecordLists lists;
    ASSERT_EQ(builder.Build(lines, lists), 1);
    ASSERT_EQ(lists.size(), 3U);
    const auto& first = dynamic_cast<const OutputPolylineRecord&>(*lists[0]->records[0]);
    // The first move already goes to the shortened run-in, 0, and not to 5 - 30 = -25.
    EXPECT_EQ(first.polyline->fitPointAt(0).x, 0.0);
    const double ends[3][2] = {{0, 100}, {100, 0}, {0, 90}};
    for (std::size_t n = 0; n < 3; ++n) {
        const auto& line = Line(*lists[n], 1);
        EXPECT_EQ(line.d3, ends[n][0]) << n;
        EXPECT_EQ(line.d4, ends[n][1]) << n;
    }
}

TEST(ScanRecordBuilder, MovesBetweenLinesByDistance) {
    ui::ModalScript::Instance().Start();
    const struct {
        bool twoDirections;
        double secondY;
        double speed;
        // A short step is made at the Y speed with two parameters. A long one depends on the mode:
        // with two directions, 25 gives the same value as the layer's first move and no
        // parameters, while with one direction, 3 keeps the Y speed but has one parameter.
        int params;
    } cases[] = {{true, 0.1, 7.0, 2}, {true, 25.0, -10000.0, 0}, {false, 0.1, 7.0, 2}, {false, 3.0, 7.0, 1}};
    for (const auto& c : cases) {
        ScanLineList lines;
        for (const double y : {0.0, c.secondY})
            lines.push_back(std::make_unique<ge::Polyline3d>(std::vector<ge::Point3d>{{0, y, 0}, {1, y, 0}}));
        ScanRecordSettings settings;
        settings.scanSpeed = 100.0;
        settings.twoDirections = c.twoDirections;
        settings.band.ySpeed = 7.0;
        settings.band.yAcc = 8.0;
        ScanRecordBuilder builder(
            settings, [](ScanLinePoints line, bool reversed) { return PowerElements(line, reversed, 1.0, 0.0); },
            [](OutputRecordList&) {});
        OutputRecordLists lists;
        ASSERT_EQ(builder.Build(lines, lists), 1);
        const auto& first = dynamic_cast<const OutputPolylineRecord&>(*lists[0]->records[0]);
        EXPECT_EQ(first.value, -10000.0);
        const auto& move = dynamic_cast<const OutputPolylineRecord&>(*lists[1]->records[0]);
        EXPECT_EQ(move.value, c.speed) << c.twoDirections << " " << c.secondY;
        EXPECT_EQ(move.params.Count(), c.params) << c.twoDirections << " " << c.secondY;
    }
    ui::ModalScript::Instance().Stop();
}

// Taken one at a time, the closing line shows only at the end: the blocks must still be those of
// the whole list, with lines without a stretch between and after the stretched ones.
TEST(ScanRecordBuilder, LinesTakenOneByOneGiveTheBlocksOfTheWholeList) {
    ui::ModalScript::Instance().Start();
    ScanLineList lines;
    // Row 2 has an unpaired 7, and rows 1, 4 and 5 have no stretch. The last line output is
    // therefore row 3, which can only be known as the closing one when Finish is called.
    const std::vector<std::vector<double>> rows = {{0, 1, 3, 4}, {5}, {2, 6, 7}, {1, 8}, {3}, {}};
    for (std::size_t j = 0; j < rows.size(); ++j) {
        std::vector<ge::Point3d> points;
        for (const double x : rows[j]) points.emplace_back(x, 0.1 * static_cast<double>(j), 0.0);
        lines.push_back(std::make_unique<ge::Polyline3d>(std::move(points)));
    }
    for (const bool twoDirections : {true, false}) {
        for (const std::int16_t gas : {0, 1}) {
            ScanRecordSettings settings;
            settings.scanSpeed = 100.0;
            settings.twoDirections = twoDirections;
            settings.blowGasType = gas;
            settings.band.bufferLen = 1.0;
            const auto elements = [](ScanLinePoints line, bool reversed) {
                return PowerElements(line, reversed, 60.0, 0.5);
            };
            ScanRecordBuilder whole(settings, elements, [](OutputRecordList&) {});
            OutputRecordLists expected;
            ASSERT_EQ(whole.Build(lines, expected), 1);
            // A second builder with equal settings keeps the two runs apart, so no state from
            // Build can reach the line-by-line one.
            ScanRecordBuilder oneByOne(settings, elements, [](OutputRecordList&) {});
            OutputRecordLists taken;
            // Start names the list that the following Take calls fill, and Finish must come last
            // because the closing block is completed there.
            oneByOne.Start(taken);
            for (const auto& line : lines) oneByOne.Take(line->points());
            oneByOne.Finish();
            // Comparing the written bytes covers the contents of the records as well as their
            // number and order.
            EXPECT_EQ(g00_test::WrittenBytes(taken), g00_test::WrittenBytes(expected)) << twoDirections << " " << gas;
        }
    }
    ui::ModalScript::Instance().Stop();
}

TEST_F(LaserEngraveTest, OverlappingStretchesWarnOnceAndAreStillOutput) {
    auto engrave = Engrave();
    engrave->coordSystemId = engrave_test::kTwoAxisId;
    ScanLineList lines;
    for (const double y : {0.0, 0.1})
        lines.push_back(std::make_unique<ge::Polyline3d>(std::vector<ge::Point3d>{{5, y, 0}, {5, y, 0}}));
    ScanRecordBuilder builder(
        {}, [](ScanLinePoints line, bool reversed) { return PowerElements(line, reversed, 1.0, 0.0); },
        [](OutputRecordList&) {});
    // The warning is switched on per builder and has to be set before Build.
    builder.warnZeroLength = true;
    OutputRecordLists lists;
    ASSERT_EQ(builder.Build(lines, lists), 1);
    EXPECT_EQ(lists.size(), 2U);
    // Both lines have a stretch of length zero, yet one message is expected for the whole build.
    EXPECT_EQ(Messages(), std::vector<std::string>{"We have finded overlap data,please checd data and ouptu!"});
}

}  // namespace
