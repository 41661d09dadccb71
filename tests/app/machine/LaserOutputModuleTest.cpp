// The laser output module on the tracking card: which lists of a file reach the card, the move
// mode and the calls of each record, the retries of refused commands with pause and stop, and
// scanning. The card's log is the oracle; targets are hand-worked in pulses of 1/128 mm.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/machine/coords/OneAxisCoordSystem.h"
#include "tests/app/machine/OutputModuleTestSupport.h"

namespace machine {
namespace {

using machine_test::CommandRecord;
using machine_test::LiftRecord;
using machine_test::ListBuilder;
using machine_test::PathRecord;
using machine_test::ProcessRecord;
using machine_test::WithParam;
using Log = std::vector<std::string>;

// Adds nothing to the shared fixture: it gives these tests their own suite name and serves as the
// base of RefusalTest. A typical test writes a job, calls Start, adjusts the card double, then
// calls Run and compares the log.
class LaserOutputTest : public machine_test::OutputModuleTest {};

// The Y of each path equals its X, so the expected text names its list at once: the path at 2 mm
// is logged as 2 * 128 = 256 on both axes.
TEST_F(LaserOutputTest, OnlyListsOfTheBlockOnEnabledLayersReachTheCard) {
    auto list = [](int colour, const char* block, double at) {
        ListBuilder builder(colour);
        builder.Header("BLOCKNUMBER", block, "SPLITBLOCK").Add(PathRecord(100, {{at, at}}));
        return builder;
    };
    // Layer 20 is switched off in the twin; layer 30 has no key there; the last list has no layer.
    SetLayer(10, "TechnicsNeedOutput", "1");
    // Together with the absent key of layer 30 this separates "switched off" from "not said": a
    // layer without TechnicsNeedOutput still runs, and only an explicit 0 holds its lists back.
    SetLayer(20, "TechnicsNeedOutput", "0");
    // The last list has colour -1 and a path at 5 mm that would log as 640. Its path must stay
    // away from the card, yet its pen offset header must still reach the application.
    WriteJobOf(list(10, "0", 1), list(10, "1", 2), list(20, "1", 3), list(30, "1", 4),
               list(-1, "1", 5).Header("TECHPATH_PENOFFSETX", "2.5"));
    struct Case {
        std::int32_t block;
        Log moves;
        double penOffsetX;
    };
    // Block 1 keeps the lists at 2 mm and 4 mm (256 and 512), loses the one at 3 mm to the
    // switched-off layer and the one at 5 mm for want of a layer. Block 2 has no list at all, and
    // Run still answers 1. Its offset of 0.0 follows a case with 2.5, so the value must not carry
    // over from the run before.
    const Case cases[] = {
        {0, {"MoveLine2(2,128,3,128)"}, 0.0},
        {1, {"MoveLine2(2,256,3,256)", "MoveLine2(2,512,3,512)"}, 2.5},
        {2, {}, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.block);
        Start();
        Module().blockNumber = c.block;
        EXPECT_EQ(Module().Run(), 1);
        EXPECT_EQ(Logged({"MoveLine2"}), c.moves);
        EXPECT_EQ(machine_.Application()->penOffsetX, c.penOffsetX);
    }
    EXPECT_TRUE(Messages().empty());
}

// Two ways to have nothing to run, told apart by the message: a missing file is passed over
// silently, while a readable file of another type is reported. Run answers 0 for both.
TEST_F(LaserOutputTest, AFileOfAnotherModuleOrNoneIsNotRun) {
    Start();
    EXPECT_EQ(Module().Run(), 0);  // no file yet: nothing to say
    EXPECT_TRUE(Messages().empty());
    // The file is well formed and holds a path that could run, so the type name given to the
    // writer is the one thing that can cause the refusal.
    technics::OutputDataWriter writer("Other");
    ASSERT_TRUE(writer.Create(OutputFile().string()));
    auto list = ListBuilder(10).Add(PathRecord(100, {{1, 1}})).Take();
    ASSERT_TRUE(writer.WriteList(*list));
    ASSERT_TRUE(writer.Close());
    EXPECT_EQ(Module().Run(), 0);
    EXPECT_EQ(Messages(), Log{"Invalid file type."});
    // The whole log is empty, so the type is checked before even the first SetMoveMode goes out.
    EXPECT_TRUE(Tracking().log.empty());
}

// Compares the complete log, so an added, lost or swapped call fails as well. Mode 2 is the normal
// course; mode 0 appears only for a reference speed below ConstantSpeed on a card and output mode
// that allow it.
TEST_F(LaserOutputTest, TheReferenceSpeedChoosesTheMoveMode) {
    // The three figures are start speed, speed and acceleration in pulses: 10 * 128 = 1280, 100 *
    // 128 = 12800 and 1200 * 128 = 153600. The travel profile differs in its speed alone, 300 *
    // 128 = 38400.
    const std::string workPath = "SetVectorProfile(1280,12800,153600)";
    const std::string travel = "SetVectorProfile(1280,38400,153600)";
    const Log pathInMode2 = {"SetMoveMode(2)",
                             "StartSending",
                             workPath,
                             "SetVertexSpeed(1280)",
                             "MoveLine2(2,1280,3,2560)",
                             "SetVertexSpeed(1280)",
                             "MoveLine2(2,3840,3,5120)",
                             "FinishPath",
                             "StartMove",
                             "SetMoveMode(1)"};
    // A null pointer leaves the header or parameter out of the file altogether, which is how a
    // case asks for the default.
    struct Case {
        const char* name;
        const char* referenceSpeed;  // none: the default 100
        const char* outputModeEx;
        int cardType;
        double speed;
        const char* circleAcc;
        Log log;
    };
    // In the mode 0 case the head first travels to the start point in mode 1, then the path is
    // sent in mode 0 with that point repeated as its first vertex. A speed of -10000 marks a
    // travel path: it takes the travel profile, MoveLine2Alt and no vertex speeds. A CIR_ACC of
    // 500 replaces the acceleration, 500 * 128 = 64000, and leaves both speeds alone.
    const Case cases[] = {
        {"default reference speed", nullptr, nullptr, 100101, 100, nullptr, pathInMode2},
        {"at ConstantSpeed", "50", nullptr, 100101, 100, nullptr, pathInMode2},
        {"below ConstantSpeed",
         "20",
         nullptr,
         100101,
         100,
         nullptr,
         {"SetMoveMode(0)", "StartSending", "SetMoveMode(1)", travel, "MoveLine2(2,1280,3,2560)", "SetMoveMode(0)",
          workPath, "SetVertexSpeed(1280)", "MoveLine2(2,1280,3,2560)", "SetVertexSpeed(1280)",
          "MoveLine2(2,3840,3,5120)", "FinishPath", "StartMove", "SetMoveMode(1)"}},
        {"below, point tracking", "20", "OUTPUTMODE_XYTRACKPOINT", 100101, 100, nullptr, pathInMode2},
        {"below, big card", "20", nullptr, 200001, 100, nullptr, pathInMode2},
        {"travel speed",
         nullptr,
         nullptr,
         100101,
         -10000,
         nullptr,
         {"SetMoveMode(2)", "StartSending", travel, "MoveLine2Alt(2,1280,3,2560)", "MoveLine2Alt(2,3840,3,5120)",
          "FinishPath", "StartMove", "SetMoveMode(1)"}},
        {"circle acceleration",
         nullptr,
         nullptr,
         100101,
         100,
         "500",
         {"SetMoveMode(2)", "StartSending", "SetVectorProfile(1280,12800,64000)", "SetVertexSpeed(1280)",
          "MoveLine2(2,1280,3,2560)", "SetVertexSpeed(1280)", "MoveLine2(2,3840,3,5120)", "FinishPath", "StartMove",
          "SetMoveMode(1)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ListBuilder list(10);
        if (c.referenceSpeed) list.Header("TECHPATH_REF_FSPEED", c.referenceSpeed);
        if (c.outputModeEx) list.Header("TECHPATH_OUTPUTMODE_EX", c.outputModeEx);
        auto path = PathRecord(c.speed, {{10, 20}, {30, 40}});
        // Has to be set before the path is moved into the list in the next step, as the pointer is
        // empty afterwards.
        if (c.circleAcc) path->params.SetParam(kCodeGroup, "CIR_ACC", c.circleAcc);
        WriteJobOf(list.Add(std::move(path)));
        Start();
        Tracking().cardType = c.cardType;
        EXPECT_EQ(Module().Run(), 1);
        EXPECT_EQ(Tracking().log, c.log);
    }
}

// The offset is added in millimetres before the change to pulses: X (10 + 1) * 128 = 1408, Y (20 -
// 2) * 128 = 2304. The module's position is kept in millimetres with the offset included, so it
// ends at 31 and 38 and not at the file's 30 and 40.
TEST_F(LaserOutputTest, OffsetsMoveEveryPointAndThePositionFollows) {
    WriteJobOf(ListBuilder(10).Add(PathRecord(-10000, {{10, 20}, {30, 40}})));
    Start();
    Module().SetOffsetAndPosition(1, -2, 0, 0, 0, 0);
    EXPECT_EQ(Module().Run(), 1);
    EXPECT_EQ(Logged({"MoveLine2Alt"}), (Log{"MoveLine2Alt(2,1408,3,2304)", "MoveLine2Alt(2,3968,3,4864)"}));
    EXPECT_EQ(Module().positionX, 31);
    EXPECT_EQ(Module().positionY, 38);
}

// One list holds a record of each kind, so the log shows both the translation and that the file's
// order is kept. The records are framed by the same start and end calls as a path in mode 2.
TEST_F(LaserOutputTest, EachRecordBecomesItsCardCalls) {
    auto wait = std::make_unique<technics::OutputCommand2Record>();
    wait->code = 5;
    wait->value1 = 1;
    wait->value2 = 30;
    auto delay = std::make_unique<technics::OutputValueRecord>();
    delay->value = 0.5;
    // A single backlash record carries both axes and becomes two card calls: BACKLASH_ONEAXIS goes
    // to axis 2 and BACKLASH_TWOAXIS to axis 3.
    auto backlash =
        WithParam(WithParam(ProcessRecord(technics::kBacklashSet), "BACKLASH_ONEAXIS", "7"), "BACKLASH_TWOAXIS", "9");
    // The empty 3D polyline at the end adds no call: FinishPath follows directly on the second
    // SetBacklash. It must also not make the run fail.
    WriteJobOf(ListBuilder(10)
                   .Add(std::move(delay))
                   .Add(CommandRecord(2, 1))
                   .Add(std::move(wait))
                   .Add(ProcessRecord(11001))
                   .Add(std::move(backlash))
                   .Add(std::make_unique<technics::OutputPolyline3dRecord>()));
    Start();
    EXPECT_EQ(Module().Run(), 1);
    EXPECT_EQ(Tracking().log, (Log{"SetMoveMode(2)", "StartSending", "Delay(0.50)", "WriteOutput(2,2,1)",
                                   "WaitInput(5,1,30)", "BeginProcess(11001)", "SetBacklash(2,7)", "SetBacklash(3,9)",
                                   "FinishPath", "StartMove", "SetMoveMode(1)"}));
}

// The target is worked out in millimetres and then logged for axis 4 in pulses. The profile is the
// same in each case, as the speed of 20 gives 20 * 128 = 2560.
TEST_F(LaserOutputTest, LiftMovesGoToTheOneAxisSystemWithinItsTable) {
    struct Case {
        const char* name;
        double target;
        const char* relative;  // ("Orvane", "UpLen")
        const char* upLength;  // UPLEN
        bool homed;
        const char* move;
    };
    // Working height: 30 - 4 = 26 mm, 26 * 128 = 3328. Relative: the axis reads 1280 pulses or 10
    // mm, and 10 - 3 = 7 mm gives 896, so a relative lift is subtracted. Beyond the table: 500 mm
    // is cut to 100 mm (12800) once homed, but goes out whole (64000) before homing, when the
    // limit is not applied.
    const Case cases[] = {
        {"absolute", 5, nullptr, nullptr, false, "MoveAxis(4,640)"},
        {"working height", kWorkingHeight, nullptr, "4", false, "MoveAxis(4,3328)"},
        {"relative to the read position", 3, "1", nullptr, false, "MoveAxis(4,896)"},
        {"beyond the table once homed", 500, nullptr, nullptr, true, "MoveAxis(4,12800)"},
        {"beyond the table before homing", 500, nullptr, nullptr, false, "MoveAxis(4,64000)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto lift = LiftRecord(20, c.target);
        if (c.relative) lift->params.SetParam("Orvane", "UpLen", c.relative);
        if (c.upLength) lift->params.SetParam(kLaserGroup, "UPLEN", c.upLength);
        WriteJobOf(ListBuilder(10).Add(std::move(lift)));
        Start();
        // Both values are set for each case, though only the working height uses the first and
        // only the relative lift the second. The other cases thus also show that an absolute
        // target ignores them.
        machine_.Application()->alignMachineZPos = 30;
        Tracking().positions[4] = 1280;
        // Homing drives the same axis through the same card. The state is put back to running for
        // the work, and the log is emptied so that calls made by homing cannot mix with the
        // lift's.
        if (c.homed) {
            machine_.CoordSystems().At(1)->GoHome(1);
            ASSERT_EQ(machine_.CoordSystems().At(1)->IsHomed(), 1);
            machine_.SetState(MACHINE_RUNNING);
            Tracking().log.clear();
        }
        EXPECT_EQ(Module().Run(), 1);
        EXPECT_EQ(Logged({"SetAxisProfile", "MoveAxis"}), (Log{"SetAxisProfile(4,256,2560,153600)", c.move}));
    }
}

// ---- refusals, pause and stop ----

class RefusalTest : public LaserOutputTest {
protected:
    // The module pumps messages while it waits for the card, which makes the pump the place where
    // a test can act as the operator in the middle of a run. The count goes up before the hook is
    // called, so a hook sees 1 on its first pump.
    void SetUp() override {
        LaserOutputTest::SetUp();
        machine_.SetMessagePump([this] {
            ++pumps_;
            if (onPump_) onPump_();
            return 1;
        });
    }
    int pumps_ = 0;
    // May stay empty: the pump then only counts.
    std::function<void()> onPump_;
};

// The card starts at the first refusal, so that it makes room, and again at the end of the list,
// which that start marks as complete for the card.
TEST_F(RefusalTest, ARefusedCommandStartsTheCardAndIsRepeatedUntilTaken) {
    // The two refusals are limited to SetVertexSpeed, so the profile before it passes. The first
    // refusal is followed by StartMove, the second is not: the card is started once and the
    // command is simply tried again until it is taken, with the same arguments.
    WriteJobOf(ListBuilder(10).Add(PathRecord(100, {{10, 20}})));
    Start();
    Tracking().refuseNext = 2;
    Tracking().refuseOnly = "SetVertexSpeed";
    EXPECT_EQ(Module().Run(), 1);
    EXPECT_EQ(Tracking().log,
              (Log{"SetMoveMode(2)", "StartSending", "SetVectorProfile(1280,12800,153600)",
                   "Refused SetVertexSpeed(1280)", "StartMove", "Refused SetVertexSpeed(1280)", "SetVertexSpeed(1280)",
                   "MoveLine2(2,1280,3,2560)", "FinishPath", "StartMove", "SetMoveMode(1)"}));
    // One pump for each refusal, so the window stays responsive while the card is full.
    EXPECT_EQ(pumps_, 2);
}

// The pause arrives during the refusal itself, after the command was offered and before it was
// taken. The command must survive the pause: it is sent once after Resume, neither lost nor
// doubled.
TEST_F(RefusalTest, APauseWhileACommandIsRefusedHoldsTheCardUntilStart) {
    WriteJobOf(ListBuilder(10).Add(PathRecord(100, {{10, 20}})));
    Start();
    Tracking().refuseNext = 1;
    Tracking().refuseOnly = "MoveLine2";
    Tracking().onRefusal = [this] { machine_.SetState(MACHINE_PAUSED); };
    // Ends the pause on the third pump. Without this the module would go on waiting, since nothing
    // else in the test changes the state.
    onPump_ = [this] {
        if (pumps_ == 3) machine_.SetState(MACHINE_RUNNING);
    };
    EXPECT_EQ(Module().Run(), 1);
    // StartMove comes before Pause: the refusal is answered by starting the card first, and the
    // pause is noticed after that.
    EXPECT_EQ(Logged({"Refused", "StartMove", "Pause", "Resume", "MoveLine2"}),
              (Log{"Refused MoveLine2(2,1280,3,2560)", "StartMove", "Pause", "Resume", "MoveLine2(2,1280,3,2560)",
                   "StartMove"}));
    EXPECT_EQ(pumps_, 4);  // three while paused, one after
}

// The first MoveLine2 is refused and the pump that follows sets the machine idle. What is still to
// come covers a vertex of the same path, each kind of moving record, the laser switched on, and a
// second list, so the stop has to hold at each of these places.
TEST_F(RefusalTest, AfterAStopNothingThatMovesLeavesTheModule) {
    auto backlash = WithParam(ProcessRecord(technics::kBacklashSet), "BACKLASH_ONEAXIS", "7");
    WriteJobOf(ListBuilder(10)
                   .Add(PathRecord(100, {{10, 20}, {30, 40}}))
                   .Add(std::move(backlash))
                   .Add(LiftRecord(20, 5))
                   .Add(CommandRecord(0, 1))
                   .Add(PathRecord(-10000, {{50, 60}})),
               ListBuilder(10).Add(LiftRecord(20, 6)).Add(PathRecord(100, {{70, 80}})));
    Start();
    Tracking().refuseNext = 1;
    Tracking().refuseOnly = "MoveLine2";
    onPump_ = [this] { machine_.SetState(MACHINE_IDLE); };
    EXPECT_EQ(Module().Run(), 0);
    const Log& log = Tracking().log;
    // The first StartMove is the answer to the refusal, so it comes just before the pump that
    // stops the machine. Entries after it were logged with the stop in force or by the stop
    // itself.
    const auto stop = std::find(log.begin(), log.end(), "StartMove");
    ASSERT_NE(stop, log.end());
    const Log afterStop(stop + 1, log.end());
    // Backlash settings still go; the stop itself switches the laser off and stops the card.
    for (const auto& entry : afterStop)
        for (const char* motion : {"MoveLine", "MoveAxis", "SetVectorProfile", "SetVertexSpeed", "SetAxisProfile",
                                   "Delay", "WriteOutput(0,0,1)", "StartMove", "BeginProcess"})
            EXPECT_EQ(entry.find(motion), std::string::npos) << entry;
    EXPECT_NE(std::find(afterStop.begin(), afterStop.end(), "SetBacklash(2,7)"), afterStop.end());
    EXPECT_NE(std::find(afterStop.begin(), afterStop.end(), "WriteOutput(0,0,0)"), afterStop.end());
    EXPECT_NE(std::find(afterStop.begin(), afterStop.end(), "Stop"), afterStop.end());
    EXPECT_TRUE(Messages().empty());
}

// ---- the coordinate system and the output mode ----

TEST_F(LaserOutputTest, AListForAOneAxisSystemIsRefusedWithItsMessage) {
    auto list = ListBuilder(10).Add(PathRecord(100, {{1, 1}})).Take();
    list->coordSystemId = 1;
    std::vector<std::unique_ptr<technics::OutputRecordList>> lists;
    lists.push_back(std::move(list));
    lists.push_back(ListBuilder(10).Add(PathRecord(100, {{2, 2}})).Take());
    WriteJob(std::move(lists));
    Start();
    EXPECT_EQ(Module().Run(), 0);
    EXPECT_EQ(Messages(), Log{"Reference frame  dosen't match!"});
    EXPECT_TRUE(Logged({"MoveLine2"}).empty());
}

// Hands the list straight to RunList, so the mode is judged per list, apart from the type of the
// file. It shares its message with a wrong file type, and nothing is logged, not even a move mode.
TEST_F(LaserOutputTest, AListOfAnUnknownOutputModeRunsNothing) {
    Start();
    auto list = ListBuilder(10, "OUTPUTMODE_XYZ").Add(PathRecord(100, {{1, 1}})).Take();
    EXPECT_EQ(Module().RunList(*list), 0);
    EXPECT_EQ(Messages(), Log{"Invalid file type."});
    EXPECT_TRUE(Tracking().log.empty());
}

TEST_F(LaserOutputTest, TheSecondXAxisTakesEveryLayerButEngraving) {
    Set("TWOAXIS_0", "SupportTwoXAxis", "1");
    SetLayer(10, "TechnicsMode", "TECHNICS_LASERENGRAVE");
    SetLayer(20, "TechnicsMode", "TECHNICS_LASERCUT");
    WriteJobOf(ListBuilder(10).Add(PathRecord(100, {{1, 1}})), ListBuilder(20).Add(PathRecord(100, {{2, 2}})),
               ListBuilder(20).Add(PathRecord(100, {{3, 3}})));
    Start();
    EXPECT_EQ(Module().Run(), 1);
    // The relay switches once, after the engraving's path and before the cut's.
    EXPECT_EQ(Logged({"WriteOutput(5", "MoveLine2(2,1"}).size(), 2u);
    const Log switched = Logged({"WriteOutput(5", "MoveLine2"});
    ASSERT_GE(switched.size(), 3u);
    EXPECT_EQ(switched[0], "MoveLine2(2,128,3,128)");
    EXPECT_EQ(switched[1], "WriteOutput(5,5,1)");
    // The third list is a cut as well and finds the second axis already chosen, so the relay is
    // not written again.
    EXPECT_EQ(std::count(switched.begin(), switched.end(), "WriteOutput(5,5,1)"), 1);
}

// The technics factory takes a process type in any case; so does the choice of the X axis.
TEST_F(LaserOutputTest, EngravingNamedInAnyCaseKeepsTheFirstXAxis) {
    Set("TWOAXIS_0", "SupportTwoXAxis", "1");
    SetLayer(10, "TechnicsMode", "technics_laserengrave");
    SetLayer(20, "TechnicsMode", "Technics_LaserGradeEngrave");
    WriteJobOf(ListBuilder(10).Add(PathRecord(100, {{1, 1}})), ListBuilder(20).Add(PathRecord(100, {{2, 2}})));
    Start();
    EXPECT_EQ(Module().Run(), 1);
    EXPECT_EQ(Logged({"MoveLine2(2,128", "MoveLine2(2,256"}).size(), 2u);
    EXPECT_TRUE(Logged({"WriteOutput(5"}).empty());
}

// ---- scanning ----

TEST_F(LaserOutputTest, AScanListSetsTheScanUpThenMovesAndScansLineByLine) {
    auto process = ProcessRecord(technics::kEngraveScanSet);
    for (const auto& [key, value] :
         {std::pair{"ENGRAVE_CFG_SCANSPEED", "100"}, std::pair{"ENGRAVE_CFG_SCANACC", "1000"},
          std::pair{"ENGRAVE_CFG_SCANSTARTSPEED", "10"}})
        process->params.SetParam(kLaserGroup, key, value);
    auto line = std::make_unique<technics::OutputPointListRecord>();
    line->d2 = 10;
    line->d4 = 20;
    line->pairs = {{5, 255}, {20, 0}};
    WriteJobOf(ListBuilder(10, "OUTPUTMODE_XYSCAN")
                   .Add(std::move(process))
                   .Add(WithParam(PathRecord(50, {{0, 10}}), "TECHPATH_ENGRAVE_YACC", "0"))
                   .Add(std::move(line))
                   .Add(CommandRecord(0, 1)));
    // The same file is run once for each card type. The calls must be identical; the difference
    // lies in how often the card is asked whether it is done.
    for (const int cardType : {100101, 200001}) {
        SCOPED_TRACE(cardType);
        Start();
        Tracking().cardType = cardType;
        EXPECT_EQ(Module().Run(), 1);
        EXPECT_EQ(Tracking().log, (Log{"SetMoveMode(3)", "SetAxisProfile(2,1280,12800,128000)", "BeginProcess(12001)",
                                       "SetVectorProfile(1280,6400,153600)", "MoveLine2(2,0,3,1280)",
                                       "WriteScanLine(2,2560) 640:255.00 2560:0.00", "MoveAxis(2,2560)",
                                       "WriteOutput(0,0,1)", "SetMoveMode(1)"}));
        // The scan lengths reach the card in X pulses: 200 mm and 10 mm by default.
        const auto& params = Tracking().processParams;
        // Answers "?" for a key that did not reach the card, so a missing parameter fails the
        // comparison with a readable text.
        const auto value = [&](const char* key) {
            for (const auto& triple : params)
                if (triple.key == key) return triple.value;
            return std::string("?");
        };
        EXPECT_EQ(value("ENGRAVE_CFG_SCANMAXLENGTH"), "25600");
        EXPECT_EQ(value("ENGRAVE_CFG_SCANBUFFERLEN"), "1280");
        EXPECT_EQ(Module().positionX, 20);
        EXPECT_EQ(Module().positionY, 10);
        // A big card is waited for after each move and each line and at the end; a small one at
        // the end of the file only.
        EXPECT_EQ(Tracking().isDoneCalls, cardType == 200001 ? 4 : 1);
    }
}

// With 0.004 mm to a pulse the 200 mm become 200 / 0.004 = 50000. The usual pulse length would
// give 25600, so the test fails if the length does not follow the X axis setting.
TEST_F(LaserOutputTest, TheScanLengthIsCountedInPulsesOfTheXAxis) {
    Set("TWOAXIS_0", "OneAxisOnePulseMoveLength", "0.004");
    WriteJobOf(ListBuilder(10, "OUTPUTMODE_XYSCAN")
                   .Add(WithParam(ProcessRecord(technics::kGradeEngraveScanSet), "ENGRAVE_CFG_SCANMAXLENGTH", "200")));
    Start();
    EXPECT_EQ(Module().Run(), 1);
    ASSERT_FALSE(Tracking().processParams.empty());
    EXPECT_EQ(Tracking().processParams.front().value, "50000");
}

// A line the card cannot take stops the work with a message before the line: the head does not run
// it, and nothing after it is sent.
TEST_F(LaserOutputTest, AScanLineTheCardRefusesStopsTheWorkWithAMessage) {
    auto line = std::make_unique<technics::OutputPointListRecord>();
    line->d4 = 20;
    line->pairs = {{5, 255}, {20, 0}};
    WriteJobOf(ListBuilder(10, "OUTPUTMODE_XYSCAN").Add(std::move(line)).Add(CommandRecord(2, 1)));
    Start();
    // Unlike a refused command, this answer is final: the line is offered once and not repeated,
    // the machine goes idle, and neither the move to the line's end nor the output after it is
    // sent.
    Tracking().scanLineAnswer = -1;
    EXPECT_EQ(Module().Run(), 0);
    EXPECT_EQ(Messages(), Log{"A scan line is longer than the motion card can take, the work is stopped !"});
    EXPECT_EQ(machine_.GetState(), MACHINE_IDLE);
    EXPECT_EQ(Logged({"WriteScanLine"}).size(), 1u);
    EXPECT_TRUE(Logged({"MoveAxis", "WriteOutput(2"}).empty());
}

// The machine is already paused when Run begins, and the first pump turns the pause into a stop.
// Pause without Resume shows that leaving the wait is not taken for a restart, so the record held
// back by the pause is dropped too.
TEST_F(LaserOutputTest, AStopThatEndsAPauseInAScanSendsNothingMore) {
    auto line = std::make_unique<technics::OutputPointListRecord>();
    line->d4 = 20;
    WriteJobOf(ListBuilder(10, "OUTPUTMODE_XYSCAN").Add(CommandRecord(2, 1)).Add(std::move(line)));
    Start();
    machine_.SetMessagePump([this] {
        machine_.SetState(MACHINE_IDLE);
        return 1;
    });
    machine_.SetState(MACHINE_PAUSED);
    EXPECT_EQ(Module().Run(), 0);
    EXPECT_EQ(Logged({"Pause", "Resume"}), Log{"Pause"});
    EXPECT_TRUE(Logged({"WriteScanLine", "MoveAxis", "WriteOutput(2"}).empty());
}

}  // namespace
}  // namespace machine
