// The machine-side laser application on the tracking card: where the job's cells run, the table
// check, the refusals, the return to the logic origin, and what a stop leaves. The card's log is
// the oracle; positions are hand-worked in pulses of 1/128 mm.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "app/machine/CutFrameOptions.h"
#include "app/machine/LaserMachineApp.h"
#include "platform/ui/ModalRunner.h"
#include "tests/app/machine/OutputModuleTestSupport.h"

namespace machine {
namespace {

using machine_test::PathRecord;
using Log = std::vector<std::string>;

class LaserMachineAppTest : public machine_test::OutputModuleTest {
protected:
    void SetUp() override {
        OutputModuleTest::SetUp();
        // One list with one point at (1, 1).
        WriteJobOf(machine_test::ListBuilder(10).Add(PathRecord(100, {{1, 1}})));
    }
    void Job(std::string_view key, std::string_view value, std::string_view section = "Technics_Laser_Data") {
        shell::WriteIniString(Twin(), section, key, value);
    }
    // Starts the machine with the application; homes the table when asked. The log starts empty.
    void StartHomed(bool homed = true) {
        Start();
        if (homed) {
            ASSERT_EQ(machine_.CoordSystems().At(0)->GoHome(1), 1);
        }
        Tracking().log.clear();
    }
    LaserMachineApp& App() { return dynamic_cast<LaserMachineApp&>(*machine_.Application()); }
    Log Moves() { return Logged({"MoveLine2"}); }
    static std::string Line(long long x, long long y) {
        return "MoveLine2(2," + std::to_string(x) + ",3," + std::to_string(y) + ")";
    }
};

TEST_F(LaserMachineAppTest, ArrayCellsRunInSerpentineOrderWithTheirShifts) {
    struct Case {
        const char* name;
        int rows, columns;
        std::vector<ArrayCell> cells;
    };
    // One copy is 10 × 5 mm; spaces 2 and 3 give steps of 12 and 8; odd rows shift x by 0.25, odd
    // columns shift y by 0.5.
    const Case cases[] = {
        {"default", 1, 1, {{0, 0}}},
        {"two rows, three columns", 2, 3, {{0, 0}, {12, 0.5}, {24, 0}, {24.25, 8}, {12.25, 8.5}, {0.25, 8}}},
        {"no rows", 0, 1, {{0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Job("MaxX", "10");
        Job("MaxY", "5");
        Job("ExportRowSpace", "2");
        Job("ExportColumnSpace", "3");
        Job("ExportColumnCW", "0.25");
        Job("ExportRowCW", "0.5");
        Job("ExportRows", std::to_string(c.rows));
        Job("ExportColumns", std::to_string(c.columns));
        Job("TableZeroPositionX", "-100");
        Job("TableZeroPositionY", "-50");
        StartHomed();
        ASSERT_EQ(App().arrayCells.size(), c.cells.size());
        ASSERT_EQ(App().StartJob(), 1);
        // Each run puts the point (1, 1) at cell - table zero.
        Log expected;
        for (const ArrayCell& cell : c.cells)
            expected.push_back(
                Line(static_cast<long long>((101 + cell.x) * 128), static_cast<long long>((51 + cell.y) * 128)));
        EXPECT_EQ(Moves(), expected);
        EXPECT_EQ(machine_.GetState(), MACHINE_IDLE);
        EXPECT_EQ(machine_.InWork(), 0);
        EXPECT_TRUE(Messages().empty());
        machine_.Destroy();
    }
}

TEST_F(LaserMachineAppTest, AJobThatDoesNotFitTheHomedTableDoesNotStart) {
    struct Case {
        const char* name;
        const char* key;
        const char* value;
        const char* section;
    };
    const Case cases[] = {
        {"job beyond X", "ArrayMaxX", "2000", "Technics_Laser_Data"},
        {"logic origin beyond Y", "LogicOrgPosition2", "700", "CoordSystem_0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Job("LogicOrgPosition1", "0", "CoordSystem_0");
        Job("LogicOrgPosition2", "0", "CoordSystem_0");
        Job(c.key, c.value, c.section);
        StartHomed();
        App().workOffsetX = 3;
        const auto shown = Messages().size();
        EXPECT_EQ(App().StartJob(), 0);
        const Log all = Messages();
        EXPECT_EQ(Log(all.begin() + static_cast<long>(shown), all.end()), Log{"Data exceeds working table!"});
        EXPECT_TRUE(Moves().empty());
        EXPECT_EQ(App().workOffsetX, 0.0);
        machine_.Destroy();
    }
}

// Calculate asks the table check that Start makes, of the job it has just written: the check
// finds what Start refuses on a homed table, whether or not the table has been homed yet, says
// nothing itself, moves nothing and leaves the job offset and the logic origins as they were. A
// job that goes where the head stands (AtOnceExport) lies nowhere on the table yet.
TEST_F(LaserMachineAppTest, CalculatesTableCheckFindsWhatStartRefuses) {
    struct Case {
        const char* name;
        const char* key;
        const char* value;
        const char* section;
        bool off;
    };
    const Case cases[] = {
        {"on the table", "ArrayMaxX", "20", "Technics_Laser_Data", false},
        {"beyond X", "ArrayMaxX", "2000", "Technics_Laser_Data", true},
        {"below the table", "ArrayMinY", "-169", "Technics_Laser_Data", true},
        {"logic origin beyond Y", "LogicOrgPosition2", "700", "CoordSystem_0", true},
        {"placed at the head", "AtOnceExport", "1", "Technics_Laser_Data", false},
    };
    for (const Case& c : cases) {
        for (const bool homed : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.name << (homed ? ", homed" : ", not homed"));
            Job("AtOnceExport", "0");
            Job("ArrayMaxX", "10");
            Job("ArrayMinY", "0");
            Job("LogicOrgPosition1", "0", "CoordSystem_0");
            Job("LogicOrgPosition2", "0", "CoordSystem_0");
            Job(c.key, c.value, c.section);
            StartHomed(homed);
            AxisPoint origin{};
            machine_.CoordSystems().At(0)->GetLogicOrigin(origin);
            App().workOffsetX = 0;
            const auto shown = Messages().size();
            EXPECT_EQ(App().JobLiesOffTable(), c.off);
            EXPECT_EQ(Messages().size(), shown);
            EXPECT_TRUE(Tracking().log.empty());
            EXPECT_EQ(App().workOffsetX, 0.0);
            AxisPoint after{};
            machine_.CoordSystems().At(0)->GetLogicOrigin(after);
            EXPECT_EQ(after[0], origin[0]);
            EXPECT_EQ(after[1], origin[1]);
            if (homed && std::string_view(c.key) != "AtOnceExport") {
                // Start's answer on the homed table.
                EXPECT_EQ(App().StartJob(), c.off ? 0 : 1);
                EXPECT_EQ(Messages().size() - shown, c.off ? 1u : 0u);
            }
            machine_.Destroy();
        }
    }
}

TEST_F(LaserMachineAppTest, AnUnhomedTableRunsWhereTheHeadIsUnlessDatumIsRequired) {
    Job("ArrayMaxX", "2000");
    Job("LogicOrgPositionX", "10");
    StartHomed(false);
    Tracking().positions[2] = 640;  // the head at (5, 10) mm
    Tracking().positions[3] = 1280;
    EXPECT_EQ(App().StartJob(), 1);
    // The job's logic origin x 10 lands on the head: the point (1, 1) goes to (5 - 10 + 1, 10 + 1).
    EXPECT_EQ(Moves(), Log{Line(-512, 1408)});
    EXPECT_TRUE(Messages().empty());

    Set("MachineControl", "RunMustDatum", "1");
    App().ReadMachineSettings();
    Tracking().log.clear();
    EXPECT_EQ(App().StartJob(), 0);
    EXPECT_EQ(Messages(), Log{"Please Datum before run machine!"});
    EXPECT_TRUE(Tracking().log.empty());
}

TEST_F(LaserMachineAppTest, TheJobEndsAtTheLogicOriginAndAMissingOneMovesNothing) {
    struct Case {
        const char* name;
        const char* x;
        const char* y;
        Log returnMoves;
    };
    // Pulses of 0.00484375 mm: 100 mm is 20645.16 pulses, 50 mm 10322.58.
    const Case cases[] = {
        {"logic origin (100, 50)", "100", "50", {"MoveLine2(2,20645,3,10322)"}},
        {"no logic origin", nullptr, nullptr, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* key : {"OneAxisOnePulseMoveLength", "TwoAxisOnePulseMoveLength"})
            Set("TWOAXIS_0", key, "0.00484375");
        std::filesystem::remove(Twin());
        if (c.x) {
            Job("LogicOrgPosition1", c.x, "CoordSystem_0");
            Job("LogicOrgPosition2", c.y, "CoordSystem_0");
        }
        StartHomed();
        ASSERT_EQ(App().StartJob(), 1);
        Log moves = Moves();
        ASSERT_FALSE(moves.empty());
        moves.erase(moves.begin());  // the point of the job
        EXPECT_EQ(moves, c.returnMoves);
        machine_.Destroy();
    }
}

TEST_F(LaserMachineAppTest, AStopEndsTheJobWithOutputsOffAndNothingMoving) {
    Job("ExportColumns", "3");
    Job("LogicOrgPosition1", "20", "CoordSystem_0");
    Job("LogicOrgPosition2", "20", "CoordSystem_0");
    StartHomed();
    // The operator stops while the machine waits for the first cell.
    Tracking().isDoneAnswers = {0};
    Tracking().onIsDone = [this](int) {
        if (machine_.GetState() == MACHINE_RUNNING) machine_.SetState(MACHINE_IDLE);
    };
    EXPECT_EQ(App().StartJob(), 1);
    const Log& log = Tracking().log;
    const auto stop = std::find(log.begin(), log.end(), "Stop");
    ASSERT_NE(stop, log.end());
    EXPECT_EQ(Moves().size(), 1U);  // the first cell only, and no return to the logic origin
    for (const char* off : {"WriteOutput(0,0,0)", "WriteOutput(4,4,0)", "WriteOutput(2,2,0)", "SetMoveMode(1)"})
        EXPECT_NE(std::find(stop, log.end(), off), log.end()) << off;
    EXPECT_EQ(machine_.GetState(), MACHINE_IDLE);
    EXPECT_EQ(machine_.InWork(), 0);
}

// A job checks its file at the first cell only; a file calculated again before the next job is
// checked again.
TEST_F(LaserMachineAppTest, EveryJobChecksItsFileAgain) {
    Job("ExportColumns", "3");
    StartHomed();
    ui::ModalScript::Instance().Start();
    EXPECT_EQ(App().StartJob(), 1);
    EXPECT_EQ(Moves().size(), 3U);
    WriteJobOf(machine_test::ListBuilder(10).Add(PathRecord(0, {{1, 1}})));
    Tracking().log.clear();
    EXPECT_EQ(App().StartJob(), 1);
    EXPECT_TRUE(Moves().empty());
    EXPECT_EQ(Messages().size(), 1U);
}

TEST_F(LaserMachineAppTest, StatusTextCountsTheCellAndTheFinishedRuns) {
    Job("ExportColumns", "2");
    StartHomed();
    App().StartJob();
    EXPECT_EQ(App().GetStatusText(), "[Time:1 count:2.][finished:2 times]");
}

TEST_F(LaserMachineAppTest, PlanningSeesTheOperatorsCorrectionsWhileTheApplicationLives) {
    Start();
    App().offsetLaserPower = 5;
    App().offsetWorkSpeedPer = 0.5;
    EXPECT_EQ(technics::GetMachineSideHooks().OffsetLaserPower(), 5);
    EXPECT_EQ(technics::GetMachineSideHooks().OffsetWorkSpeedPer(), 0.5);
    technics::GetMachineSideHooks().ResetCorrections();
    EXPECT_EQ(App().offsetWorkSpeedPer, 1.0);
    machine_.Destroy();
    EXPECT_EQ(technics::GetMachineSideHooks().OffsetWorkSpeedPer(), 1.0);
    EXPECT_EQ(technics::GetMachineSideHooks().OffsetLaserPower(), 0.0);
}

// Answers the cut dialog with the next answer, after setting the speed field to 8.
class ScriptedCutDialog : public CutFrameOptionsDialog {
public:
    CutFrameAnswer Run(CutFrameFields& fields) override {
        shown.push_back(fields.power + " " + fields.power2 + " " + fields.offsetLength + " " + fields.speed);
        fields.speed = "8";
        return answer;
    }
    CutFrameAnswer answer = CutFrameAnswer::Cut;
    Log shown;
};

class FrameTest : public LaserMachineAppTest {
protected:
    void SetUp() override {
        LaserMachineAppTest::SetUp();
        Job("ArrayMaxX", "10");
        Job("ArrayMaxY", "5");
        SetCutFrameOptionsDialog(&dialog_);
    }
    void TearDown() override {
        SetCutFrameOptionsDialog(nullptr);
        LaserMachineAppTest::TearDown();
    }
    // The frame's moves: the approach (MoveLine2Alt) and the sides.
    Log Frame() { return Logged({"MoveLine2Alt", "MoveLine2("}); }
    ScriptedCutDialog dialog_;
};

TEST_F(FrameTest, TheWalkStartsAtTheCornerNearestTheLogicOriginAndGoesCounterClockwise) {
    struct Case {
        const char* name;
        const char* originX;
        const char* originY;
        Log frame;
    };
    const std::string p1 = Line(0, 0), p2 = Line(1280, 0), p3 = Line(1280, 640), p4 = Line(0, 640);
    const Case cases[] = {
        {"origin at P2", "10.5", "0", {"MoveLine2Alt(2,1280,3,0)", p3, p4, p1, p2}},
        {"origin at the centre", "5", "2.5", {"MoveLine2Alt(2,0,3,0)", p2, p3, p4, p1}},
        {"origin far away", "110000", "0", {"MoveLine2Alt(2,0,3,0)", p2, p3, p4, p1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Set("TWOAXIS_0", "OneAxisTableMaxPosition", "200000");
        Job("LogicOrgPosition1", c.originX, "CoordSystem_0");
        Job("LogicOrgPosition2", c.originY, "CoordSystem_0");
        StartHomed();
        EXPECT_EQ(App().WalkFrame(0), 1);
        Log frame = Frame();
        ASSERT_GE(frame.size(), 5U);
        frame.resize(5);  // the return to the logic origin follows
        EXPECT_EQ(frame, c.frame);
        // A walk: no power, the laser never switched.
        EXPECT_TRUE(Logged({"WriteOutput(0,", "WriteOutput(1,", "WriteOutput(2,"}).empty());
        EXPECT_EQ(Logged({"SetMoveMode"}), (Log{"SetMoveMode(2)", "SetMoveMode(1)"}));
        EXPECT_EQ(machine_.GetState(), MACHINE_IDLE);
        EXPECT_EQ(App().workOffsetX, 0.0);
        machine_.Destroy();
    }
}

TEST_F(FrameTest, CornerAccelerationGoesInWholePulses) {
    for (const char* key : {"OneAxisOnePulseMoveLength", "TwoAxisOnePulseMoveLength"})
        Set("TWOAXIS_0", key, "0.00484375");
    StartHomed();
    EXPECT_EQ(App().WalkFrame(0), 1);
    const auto& params = Tracking().processParams;
    const auto gwacc =
        std::find_if(params.begin(), params.end(), [](const auto& p) { return p.key == "CHANGSPEED_CFG_GWACC"; });
    ASSERT_NE(gwacc, params.end());
    EXPECT_EQ(gwacc->value, "20645");
}

TEST_F(FrameTest, AnEmptyJobWalksNothing) {
    Job("ArrayMaxX", "0");
    Job("ArrayMaxY", "0.0005");
    StartHomed();
    EXPECT_EQ(App().WalkFrame(0), 0);
    EXPECT_TRUE(Tracking().log.empty());
}

TEST_F(FrameTest, TheCutDialogSavesOnlyOnSaveOrCutAndOnlyCutMoves) {
    struct Case {
        CutFrameAnswer answer;
        const char* storedSpeed;
        int result;
    };
    const Case cases[] = {
        {CutFrameAnswer::Closed, "", 0}, {CutFrameAnswer::Save, "8.00000", 0}, {CutFrameAnswer::Cut, "8.00000", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.storedSpeed);
        std::filesystem::remove(Twin());
        Job("ArrayMaxX", "10");
        Job("ArrayMaxY", "5");
        Set("MachineControl", "ClipBoxSpeed", "5");
        dialog_.answer = c.answer;
        StartHomed();
        EXPECT_EQ(App().WalkFrame(1), c.result);
        EXPECT_EQ(dialog_.shown.back(), "40.0 40.0 2.00 5.0");
        EXPECT_EQ(shell::ReadIniString(Twin(), "Technics_Laser_Data", "ClipBoxSpeed", ""), c.storedSpeed);
        EXPECT_EQ(Frame().empty(), c.result == 0);
        if (c.answer != CutFrameAnswer::Cut) machine_.Destroy();
    }
    // The cut: the frame 2 mm outside the extents, the laser on along the four sides only.
    const Log& log = Tracking().log;
    const auto on = std::find(log.begin(), log.end(), "WriteOutput(0,0,1)");
    const auto off = std::find(log.begin(), log.end(), "WriteOutput(0,0,0)");
    ASSERT_NE(on, log.end());
    ASSERT_NE(off, log.end());
    EXPECT_EQ(Log(on + 1, off), (Log{"SetVectorProfile(1280,1024,153600)", "SetVertexSpeed(1280)", Line(1536, -256),
                                     "SetVertexSpeed(1280)", Line(1536, 896), "SetVertexSpeed(1280)", Line(-256, 896),
                                     "SetVertexSpeed(1280)", Line(-256, -256)}));
}

TEST_F(FrameTest, AStopDuringTheWalkEndsItWithoutTheReturn) {
    Job("LogicOrgPosition1", "20", "CoordSystem_0");
    Job("LogicOrgPosition2", "20", "CoordSystem_0");
    StartHomed();
    Tracking().isDoneAnswers = {0};
    Tracking().onIsDone = [this](int) {
        if (machine_.GetState() == MACHINE_RUNNING) machine_.SetState(MACHINE_IDLE);
    };
    EXPECT_EQ(App().WalkFrame(0), 1);
    EXPECT_EQ(Frame().size(), 5U);
    EXPECT_EQ(Logged({"SetMoveMode"}), (Log{"SetMoveMode(2)", "SetMoveMode(1)"}));
    EXPECT_EQ(machine_.GetState(), MACHINE_IDLE);
}

}  // namespace
}  // namespace machine
