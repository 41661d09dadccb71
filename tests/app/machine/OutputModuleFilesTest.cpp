// What the laser output module accepts of a file before it sends anything: damaged files and
// values no machine can run are refused with one message and nothing reaches the card; and the
// pulse targets of what it sends, against the independent Python reader (tests/support/g00.py).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/ui/ModalRunner.h"
#include "tests/app/machine/OutputModuleTestSupport.h"
#include "tests/support/FileBytes.h"
#include "tests/support/RunCommand.h"
#include "tests/support/TempFolder.h"

namespace machine {
namespace {

using machine_test::CommandRecord;
using machine_test::LiftRecord;
using machine_test::ListBuilder;
using machine_test::PathRecord;
using machine_test::ProcessRecord;
using machine_test::WithParam;

// Fixture for whole jobs read from a file. A test writes the file from record lists or raw bytes,
// runs it through the module, and judges it by the result, the message boxes and the card's log.
class OutputFileTest : public machine_test::OutputModuleTest {
protected:
    // Runs the work's file: the result, and the message boxes it showed.
    std::pair<int, std::vector<std::string>> RunJob() {
        // The script is started anew for each run, because the tests loop over many files and
        // expect the messages of one run only.
        ui::ModalScript::Instance().Start();
        Start();
        const int result = Module().Run();
        return {result, Messages()};
    }
};

// NaN compares false with every number, so a check of the form "below the minimum or above the
// maximum" lets it through; the cases with it guard against that.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A good list before each bad one: nothing of a refused file may move the machine.
ListBuilder GoodList() {
    // One command record and a path of two points, both runnable, so any refusal comes from what a
    // test adds or damages.
    ListBuilder list(10);
    list.Add(CommandRecord(0, 1)).Add(PathRecord(100, {{1, 1}, {2, 2}}));
    return list;
}

TEST_F(OutputFileTest, UnrunnableValuesRefuseTheFileBeforeAnythingIsSent) {
    const std::string unrunnable = "The output data holds a power, speed or position the machine cannot run !";
    struct Case {
        const char* name;
        std::function<ListBuilder()> bad;
        // Null stands for the unrunnable text above, which all but the last case expect.
        const char* message;
    };
    auto pathOf = [](double speed, std::vector<ge::Point2d> points) {
        // The speed and points are captured by copy, since the returned function is called in the
        // loop below, long after pathOf has returned.
        return [=] {
            ListBuilder list(10);
            list.Add(PathRecord(speed, points));
            return list;
        };
    };
    // Takes a function that makes the record, not the record itself: a unique_ptr cannot be
    // copied, and std::function accepts only callables that can.
    auto with = [](std::function<std::unique_ptr<technics::OutputRecord>()> record) {
        return [=] {
            ListBuilder list(10);
            list.Add(record());
            return list;
        };
    };
    // Each case has one bad value among runnable ones. The infinite target goes with speed -10000,
    // which is accepted elsewhere in these tests although -5 is refused, so only the target can be
    // the cause there.
    const Case cases[] = {
        {"a power of 150", with([] { return WithParam(CommandRecord(1, 0), "LASERPOWER_WORKPOWER", "150"); }), nullptr},
        {"a corner power of -1", with([] { return WithParam(ProcessRecord(12002), "LASERPOWER_CONNERPOWER2", "-1"); }),
         nullptr},
        {"a speed of NaN", pathOf(kNaN, {{1, 1}}), nullptr},
        {"a speed of 0", pathOf(0, {{1, 1}}), nullptr},
        {"a speed of -5", pathOf(-5, {{1, 1}}), nullptr},
        {"a target of 1e12", pathOf(100, {{1, 1}, {1e12, 1}}), nullptr},
        {"a target of infinity", pathOf(-10000, {{1, INFINITY}}), nullptr},
        {"a lift at speed 0", with([] { return LiftRecord(0, 5); }), nullptr},
        {"a lift to 1e12", with([] { return LiftRecord(10, 1e12); }), nullptr},
        {"a negative delay", with([] {
             // OutputValueRecord's value is the only field set; the rest keep their defaults, so
             // the refusal comes from the -1.
             auto delay = std::make_unique<technics::OutputValueRecord>();
             delay->value = -1;
             return delay;
         }),
         nullptr},
        {"a scan speed of 0", with([] { return WithParam(ProcessRecord(12001), "ENGRAVE_CFG_SCANSPEED", "0"); }),
         nullptr},
        {"a scan line ending at NaN", with([] {
             auto line = std::make_unique<technics::OutputPointListRecord>();
             line->d4 = kNaN;
             return line;
         }),
         nullptr},
        {"a reference speed of nan",
         [] {
             // This list has no records at all, so the refusal must come from the header value
             // alone, given as the text "nan".
             ListBuilder list(10);
             list.Header("TECHPATH_REF_FSPEED", "nan");
             return list;
         },
         nullptr},
        {"an unknown output mode", [] { return ListBuilder(10, "OUTPUTMODE_XYPLOT"); }, "Invalid file type."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The good list goes first, so an empty log shows that the whole file was checked before
        // the first list was sent.
        WriteJobOf(GoodList(), c.bad());
        const auto [result, messages] = RunJob();
        EXPECT_EQ(result, 0);
        EXPECT_EQ(messages, std::vector<std::string>{c.message ? c.message : unrunnable});
        EXPECT_TRUE(Tracking().log.empty());
    }
}

TEST_F(OutputFileTest, ValuesAtTheirLimitsRun) {
    // Values on the edge must pass: power 100 and corner power 0, coordinates of 1e6 either way,
    // and a speed as low as 0.001.
    WriteJobOf(ListBuilder(10)
                   .Add(WithParam(WithParam(CommandRecord(1, 0), "LASERPOWER_WORKPOWER", "100"),
                                  "LASERPOWER_CONNERPOWER", "0"))
                   .Add(PathRecord(-10000, {{-1e6, 1e6}}))
                   .Add(PathRecord(0.001, {{0, 0}})));
    const auto [result, messages] = RunJob();
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(messages.empty());
    // Two paths of one point each give one move per point.
    EXPECT_EQ(Logged({"MoveLine2"}).size(), 2u);
}

TEST_F(OutputFileTest, DamagedFilesAreRefusedWithOneMessageAndMoveNothing) {
    WriteJobOf(GoodList(), GoodList());
    const std::string whole = testing_support::ReadBytes(OutputFile()).value_or("");
    // Makes sure there is a real file to damage; an unreadable one would come back as an empty
    // string and the loop below would add no case.
    ASSERT_GT(whole.size(), 100u);
    std::vector<std::pair<std::string, std::string>> files;
    // Cut short anywhere after the header, the end tag included.
    for (std::size_t size = 0; size < whole.size(); size += 3)
        files.emplace_back("cut to " + std::to_string(size) + " bytes", whole.substr(0, size));
    // Cutting in steps of three can miss this length, so the file short of its last two bytes is
    // added on its own.
    files.emplace_back("without its end tag", whole.substr(0, whole.size() - 2));
    // The second list's first record given a type no record has.
    std::string unknownRecord = whole;
    // The two lists are alike, so the search starts a little past the middle to find the record in
    // the second one. The first list stays whole and still must not run.
    const std::size_t second = whole.size() / 2 + 4;
    // The type is two bytes, low byte first: 0x012d is 301, and the replacement 0x03e7 is 999. The
    // new bytes have the same length, so nothing after them shifts.
    const std::string type301("\x2d\x01", 2);
    const auto at = unknownRecord.find(type301, second);
    ASSERT_NE(at, std::string::npos);
    unknownRecord.replace(at, 2, std::string("\xe7\x03", 2));
    files.emplace_back("record type 999", unknownRecord);
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        // Each damaged version replaces the job's output file, which RunJob then reads afresh.
        testing_support::WriteBytes(OutputFile(), bytes);
        const auto [result, messages] = RunJob();
        EXPECT_EQ(result, 0);
        EXPECT_EQ(messages, std::vector<std::string>{"Invalid file type."});
        EXPECT_TRUE(Tracking().log.empty());
    }
}

TEST_F(OutputFileTest, PulseTargetsMatchTheIndependentReader) {
    // The pulse lengths differ by axis and do not divide the distances evenly, so swapped axes or
    // another rounding would show: a side of 100 is about 20645.16 pulses on the first axis and
    // 32258.06 on the second.
    Set("TWOAXIS_0", "OneAxisOnePulseMoveLength", "0.00484375");
    Set("TWOAXIS_0", "TwoAxisOnePulseMoveLength", "0.0031");
    std::vector<ge::Point2d> square = {{12.3456, -7.77}, {112.3456, -7.77}, {112.3456, 92.23}, {12.3456, 92.23}};
    std::vector<ge::Point2d> odd = {{0.001, 0.0015}, {-0.0049, 333.333333}, {499.99999, 0.3}};
    WriteJobOf(ListBuilder(10).Add(PathRecord(100, square)).Add(PathRecord(-10000, odd)),
               ListBuilder(20).Add(PathRecord(37.5, odd)));
    Start();
    // Start and Run are called here without RunJob so that the offset can be set between them. The
    // offset and both pulse lengths are repeated in the script's arguments below and must be
    // changed together.
    Module().SetOffsetAndPosition(1.5, -2.25, 0, 0, 0, 0);
    ASSERT_EQ(Module().Run(), 1);
    std::string sent;
    for (const auto& move : Logged({"MoveLine2"})) {
        int x = 0;
        int y = 0;
        // The moves must name axes 2 and 3 in that order; the text before the bracket is skipped,
        // and a move that does not fit ends the test.
        ASSERT_EQ(std::sscanf(move.substr(move.find('(')).c_str(), "(2,%d,3,%d)", &x, &y), 2) << move;
        sent += std::to_string(x) + " " + std::to_string(y) + "\n";
    }
    const auto tool = testing_support::SourceTestData().parent_path() / "support" / "g00.py";
    const auto expected =
        testing_support::RunCommand("/usr/bin/python3 " + testing_support::Quoted(tool) + " pulses " +
                                    testing_support::Quoted(OutputFile()) + " 0.00484375 0.0031 1.5 -2.25");
    ASSERT_TRUE(expected.has_value());
    // Compared as one text, so the script must print one "x y" line per move, in the order sent.
    EXPECT_EQ(sent, *expected);
}

}  // namespace
}  // namespace machine
