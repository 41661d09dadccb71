// The work program of a stand-alone controller through the program writer's work hook: the worked
// example line for line, placements, feed and focus, the table check, and machines that lack what
// the program needs. Writing it drives nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/machine/output/ControllerProgramWriter.h"
#include "app/machine/output/StartWorkProgram.h"
#include "tests/app/machine/OutputModuleTestSupport.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TempFolder.h"

namespace machine_test {
namespace {

// Writes a work program through the real program writer and compares its text. A test first puts
// its settings, colours and job_ fields in place and calls WriteProgram last, because that starts
// the machine and writes the file in one go.
class StartWorkProgramTest : public OutputModuleTest {
protected:
    // The base set-up comes first, as the settings below are written over what it prepares. With
    // 256 pulses to the millimetre, expected coordinates on this system are millimetres times 256.
    void SetUp() override {
        OutputModuleTest::SetUp();
        // The worked example's table: 1/256 mm pulses.
        for (const auto& [key, value] :
             {std::pair{"OneAxisOnePulseMoveLength", "0.00390625"},
              std::pair{"TwoAxisOnePulseMoveLength", "0.00390625"}, std::pair{"StartSpeed", "10"},
              std::pair{"SpaceSpeed", "300"}, std::pair{"WorkAcc", "1000"}, std::pair{"WorkAcc2", "2000"}})
            Set("TWOAXIS_0", key, value);
        // Defaults that a test overrides field by field. With atOnceExport at 1 a job is accepted
        // even without a logic origin, so tests that are not about the table check do not trip
        // over it.
        job_.arrayMaxX = 100.0;
        job_.arrayMaxY = 50.0;
        job_.clipBoxOffsetLen = 2.0;
        job_.clipBoxSpeed = 5.0;
        job_.clipBoxPower = job_.clipBoxPower2 = 40.0;
        job_.atOnceExport = 1;
        job_.arrayCells = {{0.0, 0.0}};
    }
    // The hook holds a pointer to this fixture, so it is taken out before the base class tears
    // down what it would use.
    void TearDown() override {
        machine::SetWorkProgramHook(nullptr);
        OutputModuleTest::TearDown();
    }
    // Written straight to the settings file, so it counts from the next WriteProgram on. Leaving
    // it out is how a test gets a machine without a logic origin.
    void SetLogicOrigin(const char* x, const char* y) {
        shell::WriteIniString(Twin(), "CoordSystem_0", "LogicOrgPosition1", x);
        shell::WriteIniString(Twin(), "CoordSystem_0", "LogicOrgPosition2", y);
    }
    // A job of `colours` subroutines, one short path each.
    void WriteColours(int colours) {
        // Numbering starts at 1 because the colour number becomes the subroutine number: three
        // colours are called as CSB001 to CSB003.
        std::vector<std::unique_ptr<technics::OutputRecordList>> lists;
        for (int colour = 1; colour <= colours; ++colour)
            lists.push_back(ListBuilder(colour).Add(PathRecord(10, {{0, 0}, {1, 1}})).Take());
        WriteJob(std::move(lists));
    }
    // Starts the machine idle and writes the program; its bytes, or "none" when no file was left.
    std::string WriteProgram(int expected) {
        // The expected value is the writer's result, 1 for written and 0 for refused. Each call
        // also checks that the output log stayed empty and the machine is still idle, which is how
        // these tests show that writing moves nothing.
        Start();
        machine_.SetState(machine::MACHINE_IDLE);
        job_.settingsFile = Twin().string();
        // The lambda reads job_ through this when the writer calls it, so it sees the fields as
        // they stand at that moment.
        machine::SetWorkProgramHook(
            [this](shell::TextFile& file) { return machine::WriteStartWorkProgram(machine_, Module(), job_, file); });
        machine::ControllerProgramWriter writer(machine_);
        writer.SetProgramType(machine::ControllerProgramWriter::kWorkProgram);
        EXPECT_EQ(writer.Write(ProgramFile()), expected);
        EXPECT_TRUE(Tracking().log.empty());
        EXPECT_EQ(machine_.GetState(), machine::MACHINE_IDLE);
        return testing_support::ReadBytes(ProgramFile()).value_or("none");
    }
    std::filesystem::path ProgramFile() const { return DataFolder() / "WORK.TXT"; }
    // The program's lines after the converter's text.
    static std::vector<std::string> BodyLines(const std::string& bytes) {
        // Starts at the line SUB603 and cuts at each CR LF: "\r\nSUB603\r\nWRK001" gives "SUB603"
        // and "WRK001". The last line needs no line end, and a text without SUB603 gives an empty
        // list.
        std::vector<std::string> lines;
        std::size_t start = bytes.find("\r\nSUB603");
        while (start != std::string::npos) {
            start += 2;
            const std::size_t end = bytes.find("\r\n", start);
            lines.push_back(bytes.substr(start, end == std::string::npos ? end : end - start));
            start = end;
        }
        return lines;
    }
    // Keeps the lines in program order, so a comparison with a list checks their sequence as well
    // as their number.
    static std::vector<std::string> Matching(const std::vector<std::string>& lines, const std::string& prefix) {
        std::vector<std::string> found;
        std::copy_if(lines.begin(), lines.end(), std::back_inserter(found),
                     [&](const std::string& line) { return line.starts_with(prefix); });
        return found;
    }

    machine::StartWorkJob job_;
};

TEST_F(StartWorkProgramTest, TheWorkedExampleLineForLine) {
    // One coordinate system only, so this example has no second axis system to draw on, unlike the
    // feed and focus tests below.
    Set("MachineControl", "CoordSystemNumber", "1");
    SetLogicOrigin("0", "0");
    WriteColours(2);
    const std::string bytes = WriteProgram(1);
    const auto fixture =
        testing_support::ReadBytes(testing_support::SourceTestData() / "machine" / "start_work_example.txt");
    ASSERT_TRUE(fixture.has_value());
    // Guards the unsigned subtraction below: a program shorter than the fixture would wrap round
    // and make substr throw instead of failing with a clear message.
    ASSERT_GT(bytes.size(), fixture->size());
    EXPECT_EQ(bytes.substr(bytes.size() - fixture->size()), *fixture);
    // The converter's text ends with its second subroutine and an empty line.
    EXPECT_TRUE(bytes.substr(0, bytes.size() - fixture->size()).ends_with("\r\nSUB002\r\n"));
}

// All colours are placed for one cell before the next cell begins. The second cell at 10 and 5 mm
// lands at 10 x 256 = 2560 and 5 x 256 = 1280 pulses.
TEST_F(StartWorkProgramTest, PlacementsPerCellAndTheFeed) {
    SetLogicOrigin("0", "0");
    WriteColours(3);
    job_.arrayCells = {{0.0, 0.0}, {10.0, 5.0}};
    job_.feedLength = 10.0;
    job_.feedSpeed = 5.0;
    job_.feedDelayTime = 2;
    const auto lines = BodyLines(WriteProgram(1));
    EXPECT_EQ(Matching(lines, "CSB"),
              (std::vector<std::string>{"CSB001,0,0", "CSB002,0,0", "CSB003,0,0", "CSB001,2560,1280",
                                        "CSB002,2560,1280", "CSB003,2560,1280", "CSB603"}));
    // The feed on the second system (1/128 mm pulses, start speed 2, acceleration 1200).
    const std::vector<std::string> feed{
        "CMD050,3,1", "CMD051,2000", "CMD107,3,256,640,153600", "CMD003,3,1280", "CMD051,2000", "CMD050,3,0", "WRK001"};
    // Without this check a short program would make the iterator below step back past the
    // beginning.
    ASSERT_GE(lines.size(), feed.size());
    EXPECT_EQ(std::vector<std::string>(lines.end() - static_cast<long>(feed.size()), lines.end()), feed);
    // The third scale comes from the second system.
    EXPECT_EQ(Matching(lines, "SET015"), std::vector<std::string>{"SET015,1,256.000000,2,256.000000,3,128.000000"});
}

// The focus axis counts 128 pulses to the millimetre. With the origin director at 1 the height is
// taken from the far end, (100 - 30) x 128 = 8960; at -1 it is 30 x 128 = 3840. The profile line
// is the same for both, with 12800 pulses standing for 100 mm/s.
TEST_F(StartWorkProgramTest, TheFocusAxisGoesToItsHeight) {
    SetLogicOrigin("0", "0");
    Set("MachineControl", "ZAxisForLaserFocus", "1");
    Set("ONEAXIS_1", "TableMaxPosition", "100");
    job_.zHeightForLaserFocus = 30.0;
    struct Case {
        const char* director;
        const char* line;
    };
    for (const auto& [director, line] : {Case{"1", "CMD005,3,8960"}, Case{"-1", "CMD005,3,3840"}}) {
        SCOPED_TRACE(director);
        Set("ONEAXIS_1", "OriginDirector", director);
        WriteColours(1);
        const auto lines = BodyLines(WriteProgram(1));
        EXPECT_EQ(Matching(lines, "CMD005"), std::vector<std::string>{line});
        EXPECT_EQ(Matching(lines, "CMD107"), std::vector<std::string>{"CMD107,3,256,12800,153600"});
    }
}

TEST_F(StartWorkProgramTest, TheTableCheckUnlessTheJobStartsWhereTheHeadStands) {
    struct Case {
        const char* name;
        bool originSet;
        double tableZeroX;
        std::int32_t atOnceExport;
        int result;
    };
    const Case cases[] = {
        {"on the table", true, 0.0, 0, 1},
        {"no logic origin", false, 0.0, 0, 0},
        {"no logic origin, started where the head stands", false, 0.0, 1, 1},
        // The lower edge is checked against 0, whatever the table's minimum.
        {"left of the table's zero", true, 5.0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the origin an earlier case wrote; otherwise the cases without one would still find
        // it. Removing a file that does not exist is no error.
        std::filesystem::remove(Twin());
        if (c.originSet) SetLogicOrigin("20", "20");
        job_.tableZeroPositionX = c.tableZeroX;
        job_.atOnceExport = c.atOnceExport;
        WriteColours(1);
        // Messages pile up over the cases, so each case compares with the count before its own
        // run: a refusal adds exactly one, a written program none.
        const std::size_t before = Messages().size();
        const std::string bytes = WriteProgram(c.result);
        // A refused program must leave no file behind, and an accepted one must leave one.
        EXPECT_EQ(bytes == "none", c.result == 0);
        EXPECT_EQ(Messages().size(), before + (c.result == 0 ? 1U : 0U));
    }
}

// Two refusals in turn, each with one message: first a second coordinate system of the wrong type,
// then a machine with no motion card. The message counts run on, hence 1 and then 2.
TEST_F(StartWorkProgramTest, AMachineWithoutWhatTheProgramNeedsIsRefused) {
    SetLogicOrigin("0", "0");
    WriteColours(1);
    Set("CoordSystem_1", "CoordSystem_Type", "TWOAXIS");
    EXPECT_EQ(WriteProgram(0), "none");
    EXPECT_EQ(Messages().size(), 1U);
    // Without a card there is no power to write.
    Set("CoordSystem_1", "CoordSystem_Type", "ONEAXIS");
    // The system type has been put back above, so the missing card is the one thing left to
    // refuse.
    Set("MachineControl", "MachineMotionCardNumber", "0");
    machine::Machine bare;
    bare.Create();
    machine::LaserOutputModule module;
    module.Init(&bare);
    shell::TextFile file(ProgramFile(), shell::TextFile::Mode::Write);
    // Called directly rather than through the hook, because the fixture's own machine was started
    // with a card; the result is therefore the function's own, not the writer's.
    EXPECT_EQ(machine::WriteStartWorkProgram(bare, module, job_, file), 0);
    EXPECT_EQ(Messages().size(), 2U);
    bare.Destroy();
}

}  // namespace
}  // namespace machine_test
