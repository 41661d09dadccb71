// The output module's command text: subroutines per layer colour, the track and scan vocabulary,
// the scan set-up, refused programs, and scan lines read back by the independent Python reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <QApplication>
#include <QPushButton>

#include "app/machine/cards/Step40Family.h"
#include "shell/progress/CProcessingDlg.h"
#include "shell/settings/TextFile.h"
#include "tests/app/machine/OutputModuleTestSupport.h"
#include "tests/app/shell/support/ShellTestSupport.h"
#include "tests/support/FileBytes.h"
#include "tests/support/RunCommand.h"
#include "tests/support/TempFolder.h"

namespace machine_test {
namespace {

using technics::ScanPoint;

// The processing window's Cancel button.
constexpr int kProcessingCancelButton = 1191;

// The conversion shows the processing window; one application for the whole test program.
const auto* const kApplication = testing::AddGlobalTestEnvironment(new shell_test::QtApplicationEnvironment);

class LaserOutputTextTest : public OutputModuleTest {
protected:
    void SetUp() override {
        OutputModuleTest::SetUp();
        // No power table: a power goes as it is.
        Set(std::string(TrackingCard::kTypeName) + "_0", "LaserPowerTableNumber", "0");
    }
    std::filesystem::path TextPath() const { return DataFolder() / "WORK.TXT"; }
    // Converts the work into a fresh text file; the lines it holds (each begins with CR LF).
    std::vector<std::string> Convert(int expected) {
        {
            shell::TextFile file(TextPath(), shell::TextFile::Mode::Write);
            EXPECT_EQ(Module().Convert(file), expected);
            file.Close();
        }
        const std::string bytes = testing_support::ReadBytes(TextPath()).value_or("");
        std::vector<std::string> lines;
        for (std::size_t start = 0; (start = bytes.find("\r\n", start)) != std::string::npos;) {
            start += 2;
            lines.push_back(bytes.substr(start, bytes.find("\r\n", start) - start));
        }
        return lines;
    }
    static bool Has(const std::vector<std::string>& lines, const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
};

TEST_F(LaserOutputTextTest, ListsOfOneColourShareASubroutine) {
    WriteJobOf(ListBuilder(10).Add(PathRecord(-10000, {{1, 2}, {3, 4}})),
               ListBuilder(10).Add(CommandRecord(0, 1)).Add(PathRecord(10, {{0, 0}, {1, 0}})),
               ListBuilder(-1).Add(PathRecord(10, {{9, 9}})),
               ScanList(20).Add(PathRecord(10, {{0, 5}})).Add(ScanLine(5, 8, {{2, 0}, {6, 0}})));
    Start();
    const std::vector<std::string> expected{"", "SUB001", "CMD101,0", "CMD002,128,256", "CMD002,384,512", "CMD101,0",
                                            "CMD050,1,1", "CMD103,1280,1280,153600", "CMD001,0,0", "CMD001,128,0",
                                            "SUB001", "", "SUB002", "CMD101,2", "CMD405,128,1",
                                            "CMD102,1280,38400,153600", "CMD107,1,1920,25600,1536000", "CMD108,2,5120",
                                            "CMD001,0,640", "CMD406,1,3c", "CMD005,1,264",
                                            // Back to where the last scan line ended before the subroutine closes.
                                            "CMD002,264,640", "SUB002", ""};
    EXPECT_EQ(Convert(2), expected);
    EXPECT_TRUE(Tracking().log.empty());
    EXPECT_EQ(machine_.GetState(), machine::MACHINE_RUNNING);
}

TEST_F(LaserOutputTextTest, ACancelClosesTheSubroutineOfTheListsConverted) {
    WriteJobOf(ListBuilder(10).Add(PathRecord(10, {{0, 0}, {1, 0}})),
               ListBuilder(20).Add(PathRecord(10, {{0, 0}, {2, 0}})));
    Start();
    // The operator presses Cancel as the window first shows, before the first list is read.
    QMetaObject::invokeMethod(
        qApp,
        [] {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* dialog = dynamic_cast<shell::CProcessingDlg*>(widget))
                    qobject_cast<QPushButton*>(dialog->GetDlgItem(kProcessingCancelButton))->click();
        },
        Qt::QueuedConnection);
    const std::vector<std::string> expected{"",           "SUB001",       "CMD101,0", "CMD103,1280,1280,153600",
                                            "CMD002,0,0", "CMD002,128,0", "SUB001",   ""};
    EXPECT_EQ(Convert(1), expected);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(LaserOutputTextTest, TrackRecordsBecomeTheirWords) {
    Set("MachineControl", "NeedOutput530", "1");
    auto power = CommandRecord(1, 0);
    for (const auto& [key, value] : {std::pair{"LASERPOWER_LSTARTSPEED", "80"},
                                     std::pair{"LASERPOWER_LWORKSPEED", "50"}, std::pair{"LASERPOWER_WORKPOWER", "40"}})
        power->params.SetParam(machine::kLaserGroup, key, value);
    auto value = std::make_unique<technics::OutputValueRecord>();
    value->value = 0.25;
    WriteJobOf(ListBuilder(10)
                   .Add(std::move(value))
                   .Add(std::move(power))
                   .Add(CommandRecord(0, 1))
                   .Add(CommandRecord(2, 1))
                   .Add(CommandRecord(8, 0))
                   .Add(ProcessRecord(11001))
                   .Add(ProcessRecord(11002))
                   .Add(WithParam(ProcessRecord(11003), "BACKLASH_TWOAXIS", "3"))
                   .Add(WithParam(LiftRecord(5, machine::kWorkingHeight), "UPLEN", "2"))
                   .Add(LiftRecord(5, machine::kWorkingHeight))
                   .Add(LiftRecord(5, 1.5)),
               ListBuilder(11).Add(LiftRecord(5, 1.5)));
    Start();
    const std::vector<std::string> expected{
        "", "SUB001", "CMD101,0", "CMD051,250",
        // A start speed above the work speed becomes a tenth of it.
        "CMD401,5,1000,50,4000", "CMD402,4000", "CMD409,5,1000,1000,50,4000,6000", "CMD408,4000,6000", "CMD050,1,1",
        "CMD053,3", "CMD050,2,1", "CMD050,3,0", "SET002,25000", "CMD102,1200,8200,51200", "CMD104,12200",
        "SET014,1,0,2,3", "CMD109,1",
        // The lift: its profile once per list, the lift length once, then the pen down and up.
        "CMD107,3,256,640,153600", "SET018,256", "CMD052,1", "CMD052,1", "CMD052,0", "SUB001", "", "SUB002", "CMD101,0",
        "CMD107,3,256,640,153600", "CMD003,3,192", "SUB002", ""};
    EXPECT_EQ(Convert(2), expected);
}

TEST_F(LaserOutputTextTest, ScanSetUpFollowsTheMaximumLength) {
    Set("TWOAXIS_0", "OneAxisOnePulseMoveLength", "0.01");
    struct Case {
        const char* maximum;
        const char* line;
    };
    for (const auto& [maximum, line] : {Case{"1000", "CMD405,10000,2"}, Case{"100000", "CMD405,10000,153"}}) {
        SCOPED_TRACE(maximum);
        auto process = WithParam(ProcessRecord(technics::kGradeEngraveScanSet), "ENGRAVE_CFG_SCANMAXLENGTH", maximum);
        process->params.SetParam(machine::kLaserGroup, "ENGRAVE_CFG_SCANBufferLen", "100.7");
        WriteJobOf(ListBuilder(10, "OUTPUTMODE_XYSCAN").Add(std::move(process)));
        Start();
        const auto lines = Convert(1);
        EXPECT_TRUE(Has(lines, "CMD101,3"));
        EXPECT_TRUE(Has(lines, line));
        // Sixteen grade powers from the corner power 10 % to 15/16 of the way to the work power 60 %.
        EXPECT_TRUE(Has(lines, "CMD404,18,0,3e8,520,659,791,8ca,a02,b3b,c73,dac,ee4,101d,1155,128e,13c6,14ff,1637"));
    }
}

TEST_F(LaserOutputTextTest, AProgramTheMachineCannotTakeIsRefused) {
    using MakeList = std::function<std::unique_ptr<technics::OutputRecordList>()>;
    const std::pair<const char*, MakeList> cases[] = {
        {"a line shorter than its run-in and run-out", [] { return ScanList(10).Add(ScanLine(0, -64, {})).Take(); }},
        {"a line beyond the board's line", [] { return ScanList(10).Add(ScanLine(0, 70000, {})).Take(); }},
        // Values Run refuses before sending were written as they came: a power that is no number,
        // a position beyond any table (its pulses cut to the card's 32 bits).
        {"a power that is no number",
         [] {
             auto power = CommandRecord(1, 0);
             power->params.SetParam(machine::kLaserGroup, "LASERPOWER_WORKPOWER", "nan");
             return ListBuilder(10).Add(std::move(power)).Take();
         }},
        {"a position beyond any table",
         [] {
             return ListBuilder(10).Add(PathRecord(10, {{0, 0}, {1e300, 0}})).Take();
         }},
        {"a system that is not there",
         [] {
             auto list = ListBuilder(10).Add(PathRecord(10, {{0, 0}})).Take();
             list->coordSystemId = 7;
             return list;
         }},
    };
    for (const auto& [name, make] : cases) {
        SCOPED_TRACE(name);
        std::vector<std::unique_ptr<technics::OutputRecordList>> lists;
        lists.push_back(make());
        WriteJob(std::move(lists));
        Start();
        const std::size_t before = Messages().size();
        Convert(machine::kConvertRefused);
        EXPECT_EQ(Messages().size(), before + 1);
    }
}

// Lines of every shape, their bits (and for grade lines their levels) read back from the text by
// scan_text.py and compared with the pattern the lines were made from.
TEST_F(LaserOutputTextTest, ScanDataReadsBackThroughTheIndependentReader) {
    struct Line {
        int bits;
        std::vector<ScanPoint> points;
    };
    const std::vector<Line> onOff{
        {37, {{3, 0}, {5, 0}, {9, 0}, {36, 0}}},           {100, {}},   {70, {{0, 0}, {70, 0}}}, {1, {{0, 0}, {1, 0}}},
        {65536, {{0, 0}, {1, 0}, {40000, 0}, {65535, 0}}}, {65536, {}},
    };
    // Grade lines: each stretch takes the grey of its end point.
    const std::vector<Line> grade{
        {33, {{0, 0}, {5, 255}, {17, 34}, {33, -170}}},
        {64, {}},
        {65536, {{0, 0}, {65536, 18}}},
    };
    ListBuilder plain = ScanList(10);
    ListBuilder grey = ScanList(20, technics::kGradeEngraveScanSet);
    std::ostringstream expected;
    const auto Expect = [&](const Line& line, bool levels) {
        const int words = line.bits / 32 + 1;
        std::vector<std::uint32_t> bitWords(static_cast<std::size_t>(words), 0U);
        std::vector<int> levelBytes(static_cast<std::size_t>((line.bits + 3) / 4 * 4), 0);
        const std::size_t n = line.points.size();
        for (std::size_t k = 0; k + 1 < n; k += levels ? 1 : 2) {
            const int level = levels ? std::min(15, static_cast<int>(std::abs(line.points[k + 1].value) / 17)) : 1;
            for (int b = static_cast<int>(line.points[k].x); b < static_cast<int>(line.points[k + 1].x); ++b) {
                if (level > 0) bitWords[static_cast<std::size_t>(b / 32)] |= 1U << (b % 32);
                if (levels) levelBytes[static_cast<std::size_t>(b)] = level;
            }
        }
        expected << "406 " << words;
        for (const auto word : bitWords) expected << ' ' << word;
        expected << '\n';
        if (!levels) return;
        expected << "407 " << levelBytes.size();
        for (const int level : levelBytes) expected << ' ' << level;
        expected << '\n';
    };
    for (const auto& line : onOff) {
        plain.Add(PathRecord(10, {{0, 0}})).Add(ScanLine(0, line.bits, line.points));
        Expect(line, false);
    }
    for (const auto& line : grade) {
        grey.Add(PathRecord(10, {{0, 0}})).Add(ScanLine(0, line.bits, line.points));
        Expect(line, true);
    }
    WriteJobOf(std::move(plain), std::move(grey));
    Start();
    Convert(2);
    const auto tool = testing_support::SourceTestData().parent_path() / "support" / "scan_text.py";
    const auto decoded = testing_support::RunCommand("/usr/bin/python3 " + testing_support::Quoted(tool) + " decode " +
                                                     testing_support::Quoted(TextPath()));
    ASSERT_TRUE(decoded.has_value());
    EXPECT_TRUE(*decoded == expected.str());
}

// The data closes an engraving with a stroke without points that ends where the last line ended:
// the controller gets no line of it (it was a line of no length with its run-in and run-out of
// blank bits). A stroke without points that moves the head is still a line.
TEST_F(LaserOutputTextTest, TheStrokeThatClosesAnEngravingWritesNoLine) {
    const auto Stroke = [](double end) {
        auto record = std::make_unique<technics::OutputPointListRecord>();
        record->d2 = 5;
        record->d4 = end;
        return record;
    };
    const double lineEnd = 2.0 + 8 / 128.0;
    WriteJobOf(ScanList(20)
                   .Add(PathRecord(10, {{0, 5}}))
                   .Add(ScanLine(5, 8, {{2, 0}, {6, 0}}))
                   .Add(Stroke(lineEnd))
                   .Add(Stroke(0))
                   .Add(Stroke(0)));
    Start();
    const auto lines = Convert(1);
    const auto Count = [&](const std::string& word) {
        return std::count_if(lines.begin(), lines.end(),
                             [&](const std::string& line) { return line.starts_with(word); });
    };
    EXPECT_EQ(Count("CMD406"), 2);
    EXPECT_EQ(Count("CMD005"), 2);
    EXPECT_TRUE(Has(lines, "CMD005,1,0"));
}

// Near a table's end the head has no room for the layer's run-in (5 mm here): the card gives such
// a line its own, shorter run-in, and so must the controller, or the drawing is engraved shifted.
// A drawing 3 mm from the table's end at x 0, scanned there and back, then a line in the middle
// of the table with the whole run-in; every pixel of the text, read back through the independent
// reader and placed by the run-in and the line's ends the text gives, lies where the card's
// encoding of the same line puts it.
TEST_F(LaserOutputTextTest, LinesNearATableEndPutEveryPixelWhereTheCardDoes) {
    struct Line {
        double start, end;
        std::vector<ScanPoint> points;
    };
    const std::vector<Line> lines{
        {0, 10, {{3, 0}, {4, 0}, {4.5, 0}, {5, 0}}},
        {10, 0, {{3, 0}, {4, 0}, {4.5, 0}, {5, 0}}},
        {20, 40, {{26, 0}, {28, 0}, {29, 0}, {30, 0}}},
    };
    ListBuilder list(10, "OUTPUTMODE_XYSCAN");
    list.Add(WithParam(WithParam(ProcessRecord(technics::kEngraveScanSet), "ENGRAVE_CFG_SCANMAXLENGTH", "500"),
                       "ENGRAVE_CFG_SCANBufferLen", "5"));
    std::vector<std::set<int>> cardPixels;
    const auto P = [](double mm) { return static_cast<int>(std::lround(mm / kTestPulseLength)); };
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const Line& line = lines[n];
        list.Add(PathRecord(10, {{line.start, 0.1 * static_cast<double>(n)}}));
        auto record = std::make_unique<technics::OutputPointListRecord>();
        record->d2 = 0.1 * static_cast<double>(n);
        record->d4 = line.end;
        record->pairs = line.points;
        list.Add(std::move(record));
        std::vector<ScanPoint> pulses = line.points;
        for (auto& point : pulses) point.x = P(point.x);
        const int start = P(line.start), end = P(line.end);
        const int runIn = machine::LineStartOffset(start, end, P(5), pulses);
        const auto encoded = machine::EncodePlainLine({start, end, runIn, 1}, pulses);
        std::set<int> placed;
        for (int bit = 0; bit < encoded.wordCount * 32; ++bit)
            if ((static_cast<std::uint32_t>(encoded.words[static_cast<std::size_t>(bit / 32)]) >> (bit % 32)) & 1U)
                placed.insert(end > start ? start + runIn + bit : start - runIn - bit);
        cardPixels.push_back(placed);
    }
    WriteJobOf(std::move(list));
    Start();
    const auto text = Convert(1);
    const auto tool = testing_support::SourceTestData().parent_path() / "support" / "scan_text.py";
    const auto decoded = testing_support::RunCommand("/usr/bin/python3 " + testing_support::Quoted(tool) + " decode " +
                                                     testing_support::Quoted(TextPath()));
    ASSERT_TRUE(decoded.has_value());
    std::istringstream bitLines(*decoded);
    // The text's own account: the run-in in force, where each line starts and ends, its bits.
    const auto Numbers = [](const std::string& line) {
        std::vector<long long> numbers;
        std::istringstream fields(line.substr(line.find(',') + 1));
        for (std::string field; std::getline(fields, field, ',');) numbers.push_back(std::stoll(field));
        return numbers;
    };
    long long runIn = 0, x = 0;
    std::vector<std::set<int>> textPixels;
    for (std::size_t k = 0; k < text.size(); ++k) {
        const std::string word = text[k].substr(0, 6);
        if (word == "CMD405") runIn = Numbers(text[k])[0];
        if (word == "CMD001") x = Numbers(text[k])[0];
        if (word == "CMD005") x = Numbers(text[k])[1];
        if (word != "CMD406") continue;
        ASSERT_TRUE(k + 1 < text.size() && text[k + 1].rfind("CMD005", 0) == 0);
        const long long end = Numbers(text[k + 1])[1];
        std::string tag;
        int words = 0;
        bitLines >> tag >> words;
        std::set<int> placed;
        for (int w = 0; w < words; ++w) {
            std::uint32_t value = 0;
            bitLines >> value;
            for (int bit = 0; bit < 32; ++bit)
                if ((value >> bit) & 1U)
                    placed.insert(static_cast<int>(end > x ? x + runIn + (w * 32 + bit) : x - runIn - (w * 32 + bit)));
        }
        textPixels.push_back(placed);
    }
    ASSERT_EQ(textPixels.size(), cardPixels.size());
    for (std::size_t n = 0; n < lines.size(); ++n) {
        SCOPED_TRACE(n);
        EXPECT_FALSE(cardPixels[n].empty());
        EXPECT_EQ(textPixels[n], cardPixels[n]);
    }
}

}  // namespace
}  // namespace machine_test
