// The two-axis table of the committed settings file (tests/data/machine/two_axis_step40.ini) on
// the PCI card over the controller library and the simulated board: the datum run ends on the
// board's home switches with both registers at the datum positions, a stop ends a search for
// good, and the output module's jobs end where the file says or stop where the operator says.
// Labelled threads: the library's sender thread and the board's firmware thread run beside it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <memory>
#include <thread>
#include <vector>

#include "app/machine/OperatePanel.h"
#include "app/machine/coords/TwoAxisCoordSystem.h"
#include "app/machine/output/ControllerProgramWriter.h"
#include "app/machine/output/LaserOutputModule.h"
#include "app/shell/program/ProgramSettings.h"
#include "app/technics/processes/PenCutTechnics.h"
#include "app/technics/records/OutputDataFile.h"
#include "controller/CommandQueue.h"
#include "tests/app/machine/BoardTestSupport.h"
#include "tests/app/machine/OutputModuleTestSupport.h"
#include "tests/support/FileBytes.h"

namespace machine {
namespace {

namespace fs = std::filesystem;
using machine_test::CommandRecord;
using machine_test::ListBuilder;
using machine_test::PathRecord;
using machine_test::ProcessRecord;
using machine_test::WithParam;

constexpr std::int16_t kX = 0, kY = 1;
constexpr double kPulsesPerMm = 128.0;  // the settings file's pulse length is 1/128 mm
// The datum of the settings file: X 0, Y 600 mm.
constexpr int kDatumX = 0, kDatumY = 600 * 128;
// The board's home switches, in pulses of travel: X searches toward -X, Y toward +Y.
constexpr double kXSwitch = -300.0, kYSwitch = 400.0;
// The board numbers the axes 2..4: Y is its axis 3.
constexpr int kYBoardAxis = 3;

// Writing a program shows the processing window.
const auto* const kApplication = testing::AddGlobalTestEnvironment(new shell_test::QtApplicationEnvironment);

int Pulses(double millimetres) { return static_cast<int>(millimetres * kPulsesPerMm); }

class TwoAxisBoardTest : public machine_test::BoardTest {
protected:
    void SetUp() override {
        BoardTest::SetUp();
        RegisterCoordSystemCreator(TwoAxisCoordSystem::kTypeName, TwoAxisCoordSystem::Make);
        fs::copy_file(fs::path(ORVANE_SOURCE_DIR) / "tests/data/machine/two_axis_step40.ini", SettingsFile(),
                      fs::copy_options::overwrite_existing);
    }
    void Start(std::optional<double> ySwitch = kYSwitch) {
        StartMachine({kXSwitch, ySwitch, std::nullopt});
        machine_.CoordSystems().StartAll();
    }
    TwoAxisCoordSystem& Table() { return dynamic_cast<TwoAxisCoordSystem&>(*machine_.CoordSystems().At(0)); }
    // The register as the library shows it once its sender has looked again.
    int SettledPosition(std::int16_t axis, int expected) {
        for (int tries = 0; tries < 3000 && Hardware().GetPosition(axis) != expected; ++tries)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return Hardware().GetPosition(axis);
    }
};

TEST_F(TwoAxisBoardTest, TheDatumEndsOnTheSwitchesWithBothRegistersAtTheDatum) {
    Start();
    EXPECT_EQ(Table().GoHome(0), 1);
    EXPECT_EQ(Table().IsHomed(), 1);
    EXPECT_EQ(machine_.GetState(), MACHINE_IDLE);
    EXPECT_EQ(SettledPosition(kX, kDatumX), kDatumX);
    EXPECT_EQ(SettledPosition(kY, kDatumY), kDatumY);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(TwoAxisBoardTest, AStopDuringTheYSearchEndsTheDatumRunThere) {
    Start(std::nullopt);  // the Y search runs until it is stopped
    // The stop goes out once the board runs the search: on a loaded machine the board may take
    // the search late, and a stop that came first would only have cleared it from the queue.
    onPump_ = [&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        if (drv::SimulatedBoard::Moving(kYBoardAxis)) machine_.SetState(MACHINE_IDLE);
    };
    EXPECT_EQ(Table().GoHome(0), 0);
    EXPECT_EQ(machine_.GetState(), MACHINE_IDLE);
    EXPECT_EQ(Table().IsHomed(), 0);
    const auto stopped = Motions();
    ASSERT_EQ(stopped.size(), 1u);  // the Y search, and no X search after it
    EXPECT_TRUE(stopped.back().cutShort);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(Motions().size(), stopped.size());
    EXPECT_TRUE(Messages().empty());
}

// ---- the output module on the table ----

class BoardOutputTest : public TwoAxisBoardTest {
protected:
    std::string Work() const { return (DataFolder() / "job.uxp").string(); }
    void WriteJob(ListBuilder& builder) {
        technics::OutputDataWriter writer;
        ASSERT_TRUE(writer.Create((DataFolder() / "JOB.G00").string()));
        ASSERT_TRUE(writer.WriteList(*builder.Take()));
        ASSERT_TRUE(writer.Close());
    }
    // Starts the machine with its module, the pen offsets set, the machine running.
    LaserOutputModule& StartModule(double offsetX, double offsetY) {
        Start();
        auto module = std::make_unique<LaserOutputModule>();
        module->Init(&machine_);
        module->SetOffsetAndPosition(offsetX, offsetY, 0.0, 0.0, 0.0, 0.0);
        machine_.Application()->SetOutputModule(std::move(module));
        machine_.SetWorkName(Work());
        machine_.SetState(MACHINE_RUNNING);
        return *machine_.Application()->GetOutputModule();
    }
    // A laser-on, the path, a laser-off.
    static void AddCut(ListBuilder& builder, double speed, std::vector<ge::Point2d> points) {
        builder.Add(CommandRecord(0, 1)).Add(PathRecord(speed, std::move(points))).Add(CommandRecord(0, 0));
    }
    // Seconds of board time from the first motion's start to the last one's end.
    static double BoardSeconds(const std::vector<drv::TraceRecord>& motions) {
        return motions.empty() ? 0.0 : (motions.back().endTime - motions.front().boardTime) / 1000.0;
    }
    // A layer's speed set whose travel runs at 200 mm/s, with 1200 mm/s² (in 1/128 mm pulses);
    // then, with the laser off, a path asked at 5 mm/s from the head's place (0, 600) through
    // (10, 600) to (110, 600): 110 mm. With the tool down the pen draws it. Its board time.
    double LaserOffPathSeconds(bool toolDown) {
        ListBuilder job(10);
        auto speeds = ProcessRecord(technics::kSpeedChangeSet);
        for (const auto& [key, value] :
             {std::pair{"CHANGSPEED_CFG_GWACC", "25600"}, std::pair{"CHANGSPEED_CFG_MAXSPACESPEED", "25600"},
              std::pair{"CHANGSPEED_CFG_WORKACC", "153600"}, std::pair{"CHANGSPEED_CFG_STARTSPEED", "1280"}})
            speeds = WithParam(std::move(speeds), key, value);
        job.Add(std::move(speeds)).Add(CommandRecord(0, 0));
        if (toolDown) job.Add(CommandRecord(technics::kPenToolOutput, 1));
        job.Add(PathRecord(5, {{10, 600}, {110, 600}}));
        if (toolDown) job.Add(CommandRecord(technics::kPenToolOutput, 0));
        WriteJob(job);
        // The pen's tool on the card's extended output, as the machine ships.
        if (toolDown) {
            Set("MachineControl", "MachineOutputIONumber", "9");
            Set("Step40Card_0", "CardVer", "HV");
            for (int output = 1; output <= 8; ++output)
                Set("MotionOutputIO_" + std::to_string(output), "MotionCard_OutputIOOID", output == 8 ? "150" : "-1");
        }
        auto& module = StartModule(0, 0);
        EXPECT_EQ(module.Run(), 1);
        const auto motions = Motions();
        EXPECT_FALSE(motions.empty());
        if (!motions.empty()) {
            EXPECT_EQ(motions.back().positions[0], Pulses(110));
            EXPECT_EQ(motions.back().positions[1], Pulses(600));
        }
        EXPECT_EQ(drv::SimulatedBoard::Laser().mode, 0);
        return BoardSeconds(motions);
    }
};

// The library runs a path's stretches with the laser off on its move profile: the layer's travel
// profile. 110 mm at 200 mm/s take about 0.8 s, where the 5 mm/s the path asks for would take
// 22 s.
TEST_F(BoardOutputTest, ALaserOffStretchOfAPathRunsOnTheTravelProfile) {
    const double seconds = LaserOffPathSeconds(false);
    std::cout << "[ figures  ] laser off: " << seconds << " s of board time\n";
    EXPECT_GT(seconds, 0.6);
    EXPECT_LT(seconds, 1.5);
}

// The pen works with the laser off: with its tool down the same stretch draws at the path's speed.
TEST_F(BoardOutputTest, WithThePensToolDownALaserOffStretchDrawsAtThePathsSpeed) {
    const double seconds = LaserOffPathSeconds(true);
    std::cout << "[ figures  ] tool down: " << seconds << " s of board time\n";
    EXPECT_GT(seconds, 21.9);
    EXPECT_LT(seconds, 23.0);
}

TEST_F(BoardOutputTest, ASquareEndsAtItsCornerWithTheOffsets) {
    ListBuilder job(10);
    AddCut(job, 50, {{20, 30}, {120, 30}, {120, 130}, {20, 130}, {20, 30}});
    WriteJob(job);
    auto& module = StartModule(5.5, 7.25);
    EXPECT_EQ(module.Run(), 1);
    const auto motions = Motions();
    ASSERT_FALSE(motions.empty());
    const std::array<std::int32_t, 3> corner{Pulses(20 + 5.5), Pulses(30 + 7.25), 0};
    for (int axis : {0, 1}) EXPECT_NEAR(motions.back().positions[axis], corner[axis], 1) << axis;
    // The far corner was passed on the way.
    bool farCorner = false;
    for (const auto& motion : motions)
        farCorner |= motion.positions[0] == Pulses(120 + 5.5) && motion.positions[1] == Pulses(130 + 7.25);
    EXPECT_TRUE(farCorner);
    EXPECT_EQ(drv::SimulatedBoard::Laser().mode, 0);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(BoardOutputTest, AStopDuringTheThirdOfTenPathsEndsTheJobThere) {
    // Ten parallel cuts 5 mm apart, 10 s of board time (1 s of the wall clock) each.
    ListBuilder job(10);
    const auto cutY = [](int path) { return 10.0 + 5.0 * path; };
    for (int path = 0; path < 10; ++path) AddCut(job, 5, {{10, cutY(path)}, {60, cutY(path)}});
    WriteJob(job);
    auto& module = StartModule(0, 0);
    // The operator stops once the head is well inside the third cut.
    std::uint32_t stopTick = 0;
    onPump_ = [&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        if (Hardware().GetPosition(kY) == Pulses(cutY(2)) && Hardware().GetPosition(kX) > Pulses(20)) {
            stopTick = win::GetTickCount();
            machine_.SetState(MACHINE_IDLE);
        }
    };
    EXPECT_EQ(module.Run(), 0);
    ASSERT_NE(stopTick, 0u);
    // A busy machine may hand the stop to the board a while after the head was seen in the third
    // cut, and the head may have gone on meanwhile; what counts is that the stop cuts the motion
    // under way short and nothing of the job runs after it.
    const auto motions = Motions();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(Motions().size(), motions.size());
    ASSERT_FALSE(motions.empty());
    EXPECT_TRUE(motions.back().cutShort);
    EXPECT_GE(motions.back().positions[1], Pulses(cutY(2)));
    EXPECT_LT(motions.back().positions[1], Pulses(cutY(9)));
    EXPECT_EQ(drv::SimulatedBoard::Laser().mode, 0);
    EXPECT_EQ(machine_.GetState(), MACHINE_IDLE);
    EXPECT_TRUE(Messages().empty());
}

// The machine's stop button with a debounce time, pressed right after the machine was made and
// the job started: the job ends at once and nothing of it moves after.
TEST_F(BoardOutputTest, TheStopButtonEndsAJobRightAfterStartUp) {
    orvane::WriteProfileString("MachineControl", "MachineInputIODelay", "2");
    ListBuilder job(10);
    for (int path = 0; path < 10; ++path) AddCut(job, 5, {{10, 10.0 + 5.0 * path}, {60, 10.0 + 5.0 * path}});
    WriteJob(job);
    auto& module = StartModule(0, 0);
    MachineCommand* stop = nullptr;
    for (auto& entry : machine_.Panel().entries)
        if (entry.inputId == kStopInput) stop = entry.command.get();
    ASSERT_NE(stop, nullptr);
    ASSERT_EQ(stop->inputDelay, 2);
    bool pressed = false;
    onPump_ = [&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        if (!pressed && Hardware().GetPosition(kX) > Pulses(20)) {
            pressed = true;
            stop->Execute();
        }
    };
    EXPECT_EQ(module.Run(), 0);
    ASSERT_TRUE(pressed);
    const auto motions = Motions();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(Motions().size(), motions.size());
    ASSERT_FALSE(motions.empty());
    EXPECT_LT(motions.back().positions[1], Pulses(10.0 + 5.0 * 9));
    EXPECT_EQ(drv::SimulatedBoard::Laser().mode, 0);
    EXPECT_EQ(machine_.GetState(), MACHINE_IDLE);
}

// ---- programs for a stand-alone controller ----

// What the board was told to do or set: frames, service transfers, motions, outputs, the laser.
std::size_t BoardActions() {
    const auto trace = drv::SimulatedBoard::Trace();
    return static_cast<std::size_t>(std::count_if(trace.begin(), trace.end(), [](const drv::TraceRecord& record) {
        return record.kind != drv::TraceKind::Query && record.kind != drv::TraceKind::Handshake;
    }));
}

class BoardProgramTest : public BoardOutputTest {
protected:
    fs::path ProgramFile() const { return DataFolder() / "WORK.TXT"; }
    // Writes a program of the type with the machine idle and the board quiet; its bytes. The
    // board is told nothing and the machine keeps its state.
    std::string WriteProgram(std::int32_t type) {
        machine_.SetState(MACHINE_IDLE);
        EXPECT_TRUE(QuietBoard());
        ControllerProgramWriter writer(machine_);
        writer.SetProgramType(type);
        EXPECT_EQ(writer.Write(ProgramFile()), 1);
        std::this_thread::sleep_for(kQuietTime);
        EXPECT_EQ(BoardActions(), 0u);
        EXPECT_EQ(machine_.GetState(), MACHINE_IDLE);
        EXPECT_EQ(machine_.InWork(), 0);
        EXPECT_TRUE(Messages().empty());
        return testing_support::ReadBytes(ProgramFile()).value_or("");
    }
    // The library hands the board the start-up's last settings some time after they were given,
    // later still on a busy machine: the trace is cleared once the library's queue is empty and
    // the board has been told nothing for a while.
    static constexpr auto kQuietTime = std::chrono::milliseconds(200);
    static bool QuietBoard() {
        for (int tries = 0; tries < 25; ++tries) {
            for (int waits = 0; waits < 30000 && kmx::QueuedCommands() != 0; ++waits)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            drv::SimulatedBoard::WaitIdle(std::chrono::seconds(5));
            drv::SimulatedBoard::ClearTrace();
            std::this_thread::sleep_for(kQuietTime);
            if (BoardActions() == 0 && kmx::QueuedCommands() == 0) return true;
        }
        return false;
    }
    // The job starts where the head stands, so that the table need not be homed.
    void StartWhereTheHeadStands() const {
        shell::WriteIniString(DataFolder() / "JOB.ini", "Technics_Laser_Data", "AtOnceExport", "1");
    }
};

TEST_F(BoardProgramTest, TheWorkProgramCarriesTheJobAndTheStartWorkSequence) {
    ListBuilder job(10);
    AddCut(job, 50, {{20, 30}, {120, 30}});
    WriteJob(job);
    StartWhereTheHeadStands();
    StartModule(0, 0);
    // The offset left by a job started where the head stood is cleared, as a job clears it.
    machine_.Application()->workOffsetX = 7.5;
    const std::string work = WriteProgram(ControllerProgramWriter::kWorkProgram);
    EXPECT_EQ(machine_.Application()->workOffsetX, 0.0);
    for (const char* line : {"\r\nSUB001\r\n", "\r\nCMD001,2560,3840\r\n", "\r\nSUB603,", "\r\nSUB609\r\n",
                             "\r\nSUB610\r\n", "\r\nCSB001,0,0\r\n", "\r\nCSB603\r\n"})
        EXPECT_NE(work.find(line), std::string::npos) << line;
    EXPECT_TRUE(work.ends_with("\r\nWRK001"));
    EXPECT_NE(WriteProgram(ControllerProgramWriter::kConfigurationProgram), "");
}

// The Step40 card takes plain bit words unless its CardMinVer says it reads packed runs: 256 bits
// on and a word of zeros are nine words, or one run.
struct ScanBitsCase {
    const char* cardMinVer;
    std::string line;
};

std::string PlainWords() {
    std::string line = "\r\nCMD406,9";
    for (int word = 0; word < 8; ++word) line += ",ffffffff";
    return line + ",0\r\n";
}

class BoardScanBitsTest : public BoardProgramTest, public testing::WithParamInterface<ScanBitsCase> {};

TEST_P(BoardScanBitsTest, ScanBitsArePlainOrPackedByTheCardsVersion) {
    Set("Step40Card_0", "CardMinVer", GetParam().cardMinVer);
    ListBuilder job = machine_test::ScanList(10);
    job.Add(PathRecord(10, {{0, 0}})).Add(machine_test::ScanLine(0, 256, {{0, 0}, {256, 0}}));
    WriteJob(job);
    StartWhereTheHeadStands();
    StartModule(0, 0);
    EXPECT_NE(WriteProgram(ControllerProgramWriter::kWorkProgram).find(GetParam().line), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(CardVersions, BoardScanBitsTest,
                         testing::Values(ScanBitsCase{"0", PlainWords()},
                                         ScanBitsCase{"1", "\r\nCMD406,589825,200100\r\n"}));

}  // namespace
}  // namespace machine
