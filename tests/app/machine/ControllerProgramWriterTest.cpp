// The stand-alone controller programs: the configuration of a machine with and without a third
// axis, the work program through its hook, and files that cannot be made or written.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "app/machine/output/ControllerProgramWriter.h"
#include "app/shell/commandtext/CommandTextWriters.h"
#include "tests/app/machine/TwoAxisTestSupport.h"
#include "tests/support/FileBytes.h"

namespace machine {
namespace {

// Drives ControllerProgramWriter on a configured machine and compares the program text it leaves
// on disk. A test stores settings with Set, calls Start, then has WriteProgram write the file and
// read it back, and LinesOf splits the bytes for comparison with Header plus the expected body.
// Type 2 gives the configuration; type 1 gives the work program, whose lines come from the hook
// when one is set.
class ControllerProgramWriterTest : public machine_test::TwoAxisTest {
protected:
    void TearDown() override {
        // The hook is not tied to one writer, so it is cleared here; the work program test starts
        // by relying on no hook being set.
        SetWorkProgramHook(nullptr);
        TwoAxisTest::TearDown();
    }
    std::filesystem::path ProgramFile() const { return DataFolder() / "PROGRAM.TXT"; }
    // Writes the program and gives its bytes; "none" when no file was left.
    std::string WriteProgram(std::int32_t type, int expectedResult = 1) {
        // A new writer for each call, so no program type carries over from an earlier one.
        ControllerProgramWriter writer(machine_);
        writer.SetProgramType(type);
        // EXPECT rather than ASSERT, since ASSERT cannot be used in a function that returns a
        // value; the file is still read after a wrong result.
        EXPECT_EQ(writer.Write(ProgramFile()), expectedResult);
        return testing_support::ReadBytes(ProgramFile()).value_or("none");
    }
    // The lines of a program; each line break is CR LF and comes before its line.
    static std::vector<std::string> LinesOf(const std::string& bytes) {
        // The loop below relies on the leading break: "\r\nA\r\n\r\nB" starts at 2 and gives "A",
        // "" and "B". Input under two bytes would make the last substr throw.
        EXPECT_TRUE(bytes.starts_with("\r\n"));
        EXPECT_FALSE(bytes.ends_with("\n"));
        std::vector<std::string> lines;
        std::size_t start = 2;
        for (std::size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2)
            lines.push_back(bytes.substr(start, end - start));
        // No break follows the last line, so the loop never reaches it.
        lines.push_back(bytes.substr(start));
        return lines;
    }
    static std::vector<std::string> Header(int type) {
        // The empty last entry is the blank line between header and body.
        return {"VER,1,0,0,0", "FNM,Test.ext", "FLG,0,0,0", "TYP," + std::to_string(type), ""};
    }
};

TEST_F(ControllerProgramWriterTest, ConfigurationOfATableAlone) {
    Start();
    auto expected = Header(2);
    // Scaled values lose their fraction instead of being rounded: 206.451613 in SET015 times 10 is
    // 2064.516, written as 2064 in SUB601.
    const std::vector<std::string> body{
        "SYS001",
        "SET001,1",
        "SET002,20000",
        "SET003,4",
        "SET004,3",
        "SET005,2",
        "SET006,0",
        "SET007,206451",
        "SET008,123870",
        "SET009,0",
        "SET010,-2612244",
        "SET011,2612244",
        "SET012,0",
        "SET013,0",
        "SET014,1,0,2,0",
        "SET015,1,206.451613,2,206.451613,3,261.224490",
        "SET016,0",
        "SET017,0",
        "SET018,0",
        "SET019,0,1,0",
        "SET020,10000.000000,300.000000,10000.000000,300.000000",
        "SET021,5.000000,0.011500,0.002875,5.000000,0.011500,0.002875",
        "SET022,100.000000,100.000000",
        "SET023,0.000000,0.000000",
        "SET024,5.000000,5.000000",
        "SET025,327.600000,327.600000",
        "",
        "SUB601,1,2064,41290,10322,247741,1032",
        "SUB601,2,2064,41290,10322,247741,1032",
        "SUB601,3,1306,13061,5224,78367,783",
        "SUB602,2064,3096,247741,2064,3096,247741,-1,1,2064,61935,247741,412,412,0,123870",
        "SUB611,1306,5224,78367,1,522,13061,78367,0,0",
        "SYS001"};
    expected.insert(expected.end(), body.begin(), body.end());
    // Comparing whole vectors also fixes the order of the lines and rules out extra ones.
    EXPECT_EQ(LinesOf(WriteProgram(2)), expected);
}

TEST_F(ControllerProgramWriterTest, ConfigurationTakesCardAndBacklashSettings) {
    // The settings must be stored before Start for this test's machine to be set up with them.
    Set("Step40Card_0", "LaserPowerMode", "2");
    Set("Step40Card_0", "LaserLowerPower", "7");
    Set("Step40Card_0", "LaserPowerRepairPower", "1.239");
    Set("Step40Card_0", "DaLimX", "2");
    Set("TECHNICS_ORVANE", "OrvaneTwoAxisBackLashLength", "0.1");
    Set("TWOAXIS_0", "OneAxisOriginDirector", "1");
    Start();
    // Only lines that differ from the plain configuration are looked up. The backlash 0.1 times
    // 206.451613 is 20.6, cut to 20 in SET014; 1.239 becomes 123 in SET019, and DaLimX 2 doubles
    // 327.6 to 655.2 in SET025.
    const auto lines = LinesOf(WriteProgram(2));
    for (const char* line :
         {"SET001,2", "SET014,1,0,2,20", "SET017,700", "SET019,1,1,123", "SET025,327.600000,655.200000"})
        EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
}

TEST_F(ControllerProgramWriterTest, ConfigurationWithAThirdAxis) {
    // Two coordinate systems, the second of type ONEAXIS, give the machine its third axis.
    Set("MachineControl", "CoordSystemNumber", "2");
    Set("CoordSystem_1", "CoordSystem_Type", "ONEAXIS");
    Set("ONEAXIS_1", "NeedRevise", "0");
    struct Case {
        const char* moveType;
        const char* travelStart;
    };
    // Move type 0 lets travel run from -64020 to 64020, while type 1 starts it at 0; the other
    // expected lines are the same for both.
    for (const auto& [moveType, travelStart] : {Case{"0", "SET010,-64020"}, Case{"1", "SET010,0"}}) {
        SCOPED_TRACE(moveType);
        Set("Step40Card_0", "ZMoveType", moveType);
        // Started again in each round, after the new move type is stored.
        Start();
        const auto lines = LinesOf(WriteProgram(2));
        for (const char* line :
             {travelStart, "SET011,64020", "SET015,1,206.451613,2,206.451613,3,1280.409731",
              "SUB601,3,2560,64020,12804,1536491,3841", "SUB611,2560,6402,1536491,1,512,64020,1536491,1280,0"})
            EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
    }
}

TEST_F(ControllerProgramWriterTest, WorkProgramHoldsTheHeaderAndTheWorkLines) {
    Start();
    // The machine's application writes the work's sequence: a work placed nowhere on the table is
    // refused.
    EXPECT_EQ(WriteProgram(1, 0), "none");
    EXPECT_EQ(Messages(), std::vector<std::string>{"Data exceeds working table!"});
    SetWorkProgramHook([](shell::TextFile& file) {
        orvane::WriteCommandLine2(file, "CSB001", 0, 0);
        // The hook's 1 reports success and becomes the result of Write.
        return 1;
    });
    auto expected = Header(1);
    expected.push_back("CSB001,0,0");
    EXPECT_EQ(LinesOf(WriteProgram(1)), expected);
}

TEST_F(ControllerProgramWriterTest, NoFileIsLeftWhenTheProgramCannotBeWritten) {
    Start();
    // The hook refuses the work, or its write fails half way.
    SetWorkProgramHook([](shell::TextFile&) { return 0; });
    EXPECT_EQ(WriteProgram(1, 0), "none");
    SetWorkProgramHook([](shell::TextFile& file) -> int {
        // A line is written before the throw, so the writer has to remove a begun file as well as
        // turn the exception into 0.
        orvane::WriteCommandLine(file, "CSB001");
        throw std::system_error(std::make_error_code(std::errc::no_space_on_device));
    });
    EXPECT_EQ(WriteProgram(1, 0), "none");
    // WriteProgram always uses the same path in the data folder, so the writer is called directly
    // here.
    ControllerProgramWriter writer(machine_);
    writer.SetProgramType(2);
    EXPECT_EQ(writer.Write(DataFolder() / "missing" / "cfg.TXT"), 0);
    // The missing folder must not be created as a side effect of the failed write.
    EXPECT_FALSE(std::filesystem::exists(DataFolder() / "missing"));
}

}  // namespace
}  // namespace machine
