// The continuous-path exports against a board that executes: what playback sends, that it
// waits for curves still being described, where the laser goes on and off and its power changes,
// and the path the board ran, vertex by vertex, through a pause and up to a stop.
#include <algorithm>
#include <cmath>
#include <iostream>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/controller/PathVertices.h"
#include "tests/controller/QueueFixture.h"
#include "tests/platform/drivers/PauseTrace.h"

#include "controller/BoardFloat.h"
#include "controller/BoardOpcodes.h"
#include "controller/PathPlayback.h"
#include "platform/win/Clock.h"

namespace {

using namespace kmx;
using drv::SimulatedBoard;
using kmx::testing::OpenBoardTest;
using kmx::testing::PathPoint;
using kmx::testing::ReachesEveryVertexInOrder;
using kmx::testing::RunningSums;

// Describes a closed path of these lines.
void DescribePath(const std::vector<PathPoint>& lines) {
    ASSERT_EQ(c_curve_begin(), 0);
    for (const PathPoint& line : lines)
        ASSERT_EQ(c_fast_line2(2, static_cast<int>(line[0]), 3, static_cast<int>(line[1])), 0);
    ASSERT_EQ(c_curve_end(), 0);
}

class PathPlayback : public OpenBoardTest {
protected:
    void ShapeBoard(drv::BoardOptions& options) override { options.instantMotion = true; }

    void SetUp() override {
        OpenBoardTest::SetUp();
        ASSERT_EQ(c_set_vector_profile(50, 3000, 20000), 0);
        ASSERT_EQ(c_set_move_profile(0, 4000, 30000), 0);
        ASSERT_EQ(c_set_max_accel(5000), 0);
    }

    struct Played {
        long long x = 0, y = 0;
        int lines = 0;
        double fastest = 0;
    };

    static Played PlayedLines() {
        Played played;
        for (const auto& record : ExecutedOf(kOpFastLine2)) {
            played.x += record.arguments[1];
            played.y += record.arguments[2];
            ++played.lines;
        }
        for (const auto& record : ExecutedOf(kOpSetVectorProfile))
            played.fastest = std::max(played.fastest, dsp_to_ieee_float(record.arguments[1]));
        return played;
    }

    // The sender thread has turned this many more times: playback had its chance to catch up.
    static bool SenderTurned(int turns) {
        const double start = CounterValues()[1];
        return WaitFor([&] { return CounterValues()[1] >= start + turns || !SenderThreadRunning(); });
    }

    // Where the board stood after each line it ran (axes 2 and 3).
    static std::vector<PathPoint> ExecutedPath() {
        std::vector<PathPoint> path;
        for (const auto& record : ExecutedOf(kOpFastLine2)) path.push_back({record.positions[0], record.positions[1]});
        return path;
    }
};

TEST_F(PathPlayback, RandomPolylinePlaysEveryPulseWithinTheMaximum) {
    std::mt19937 random(5000);
    std::uniform_int_distribution<int> step(-300, 300);
    ASSERT_EQ(c_set_laser_mode(1), 0);
    ASSERT_EQ(c_curve_begin(), 0);
    long long sumX = 0, sumY = 0;
    std::vector<PathPoint> lines;
    for (int i = 0; i < 5000; ++i) {
        const int dx = step(random), dy = step(random);
        ASSERT_EQ(c_fast_line2(2, dx, 3, dy), 0);
        sumX += dx;
        sumY += dy;
        lines.push_back({dx, dy});
    }
    EXPECT_EQ(check_batch_done(), 1);
    ASSERT_EQ(c_move_start(), 0);
    EXPECT_EQ(check_batch_done(), 1);
    ASSERT_EQ(c_curve_end(), 0);
    ASSERT_TRUE(WaitFor([] { return check_batch_done() == 0; }));
    const Played played = PlayedLines();
    EXPECT_EQ(played.x, sumX);
    EXPECT_EQ(played.y, sumY);
    EXPECT_LE(played.fastest, 3000 * (1 + 1e-6));
    int x = 0, y = 0;
    get_abs_pos(2, &x);
    get_abs_pos(3, &y);
    EXPECT_EQ(x, sumX);
    EXPECT_EQ(y, sumY);
    EXPECT_TRUE(ReachesEveryVertexInOrder(RunningSums(lines), ExecutedPath()));
}

// Playback that catches up with the caller waits for the curves still to come, and the path
// counts as running until it has played them all.
TEST_F(PathPlayback, CurvesDescribedSlowlyAllPlay) {
    ASSERT_EQ(c_move_start(), 0);
    ASSERT_EQ(c_curve_begin(), 0);
    long long sumX = 0;
    for (int chunk = 0; chunk < 5; ++chunk) {
        for (int i = 0; i < 20; ++i) {
            // Zigzag: every corner ends a curve.
            const int dy = (i % 2 == 0) ? 40 : -40;
            ASSERT_EQ(c_fast_line2(2, 30, 3, dy), 0);
            sumX += 30;
        }
        ASSERT_TRUE(SenderTurned(30));
        EXPECT_EQ(check_batch_done(), 1);
    }
    ASSERT_EQ(c_curve_end(), 0);
    ASSERT_TRUE(WaitFor([] { return check_batch_done() == 0; }));
    EXPECT_EQ(PlayedLines().x, sumX);
    EXPECT_EQ(PlayedLines().y, 0);
}

// Once the move has started, a path described after playback has caught up with the caller
// (before the first path, or after one path has run) still plays, in order, and the batch ends
// once all of it has run. Each gap lets the sender turn and then pauses, as a job that waits for
// an input between two paths does.
struct GapCase {
    const char* name;
    bool gapBeforeFirst;
    bool gapBetween;
};

void PrintTo(const GapCase& c, std::ostream* out) { *out << c.name; }

class PathPlaybackGaps : public PathPlayback, public ::testing::WithParamInterface<GapCase> {};

TEST_P(PathPlaybackGaps, PathsDescribedAfterTheStartAllPlay) {
    const std::vector<PathPoint> first = {{300, 400}, {300, -400}, {-200, 0}, {0, 250}};
    const std::vector<PathPoint> second = {{-500, 0}, {120, 90}, {120, -90}};
    // Playback has had its turns, and then the caller takes its time.
    const auto gap = [] {
        const bool turned = SenderTurned(30);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        return turned;
    };
    const auto done = [] { return WaitFor([] { return check_batch_done() == 0; }, std::chrono::seconds(5)); };
    ASSERT_EQ(c_move_start(), 0);
    if (GetParam().gapBeforeFirst) {
        ASSERT_TRUE(gap());
    }
    DescribePath(first);
    if (GetParam().gapBetween) {
        ASSERT_TRUE(done());
        ASSERT_TRUE(gap());
    }
    DescribePath(second);
    ASSERT_TRUE(done());
    std::vector<PathPoint> lines = first;
    lines.insert(lines.end(), second.begin(), second.end());
    const std::vector<PathPoint> vertices = RunningSums(lines);
    EXPECT_TRUE(ReachesEveryVertexInOrder(vertices, ExecutedPath()));
    EXPECT_EQ(PlayedLines().x, vertices.back()[0]);
    EXPECT_EQ(PlayedLines().y, vertices.back()[1]);
}

INSTANTIATE_TEST_SUITE_P(Gaps, PathPlaybackGaps,
                         ::testing::Values(GapCase{"BeforeTheFirstPath", true, false},
                                           GapCase{"BetweenTwoPaths", false, true},
                                           GapCase{"BeforeEachPath", true, true}),
                         [](const ::testing::TestParamInfo<GapCase>& info) { return std::string(info.param.name); });

// A job that ran to its end leaves the next job's path unplayed until that job's own start,
// however the first job was started (at the end of its list, or early as a job whose card refused
// a command is, and then again at its end) and whether its end was waited for or the board just
// ran it out.
struct FinishedJobCase {
    const char* name;
    void (*describeAndStart)(const std::vector<PathPoint>& lines);
    bool waitedFor;
};

void PrintTo(const FinishedJobCase& c, std::ostream* out) { *out << c.name; }

class PathPlaybackAfterAJob : public PathPlayback, public ::testing::WithParamInterface<FinishedJobCase> {};

TEST_P(PathPlaybackAfterAJob, TheNextPathWaitsForItsOwnStart) {
    const std::vector<PathPoint> first = {{300, 400}, {300, -400}, {-200, 0}, {0, 250}};
    const std::vector<PathPoint> second = {{-500, 0}, {120, 90}, {120, -90}};
    const PathPoint firstEnd = RunningSums(first).back();
    const auto playedTo = [] { return PathPoint{PlayedLines().x, PlayedLines().y}; };
    GetParam().describeAndStart(first);
    if (GetParam().waitedFor) {
        ASSERT_TRUE(WaitFor([] { return check_batch_done() == 0; }, std::chrono::seconds(5)));
    } else {
        ASSERT_TRUE(WaitFor([&] { return !SenderThreadRunning() && playedTo() == firstEnd; }, std::chrono::seconds(5)));
    }
    const size_t firstLines = ExecutedPath().size();
    DescribePath(second);
    // The sender would have played it by now: it turns, and then the caller takes its time.
    SenderTurned(30);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(ExecutedPath().size(), firstLines);
    EXPECT_EQ(playedTo(), firstEnd);
    EXPECT_EQ(check_batch_done(), 1);
    ASSERT_EQ(c_move_start(), 0);
    ASSERT_TRUE(WaitFor([] { return check_batch_done() == 0; }, std::chrono::seconds(5)));
    std::vector<PathPoint> lines = first;
    lines.insert(lines.end(), second.begin(), second.end());
    const std::vector<PathPoint> vertices = RunningSums(lines);
    EXPECT_TRUE(ReachesEveryVertexInOrder(vertices, ExecutedPath()));
    EXPECT_EQ(playedTo(), vertices.back());
}

void DescribeThenStart(const std::vector<PathPoint>& lines) {
    DescribePath(lines);
    ASSERT_EQ(c_move_start(), 0);
}

void StartEarlyAndAtTheEnd(const std::vector<PathPoint>& lines) {
    ASSERT_EQ(c_move_start(), 0);
    DescribePath(lines);
    ASSERT_EQ(c_move_start(), 0);
}

// As a card that ran the path out before a single-axis move, and its job that starts the list at its
// end all the same.
void StartAndAgainOnceRunOut(const std::vector<PathPoint>& lines) {
    DescribePath(lines);
    ASSERT_EQ(c_move_start(), 0);
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (check_batch_done() != 0 && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    ASSERT_EQ(check_batch_done(), 0);
    ASSERT_EQ(c_move_start(), 0);
}

void StartInsideThePathAndAtTheEnd(const std::vector<PathPoint>& lines) {
    ASSERT_EQ(c_curve_begin(), 0);
    ASSERT_EQ(c_fast_line2(2, static_cast<int>(lines[0][0]), 3, static_cast<int>(lines[0][1])), 0);
    ASSERT_EQ(c_move_start(), 0);
    for (size_t n = 1; n < lines.size(); ++n)
        ASSERT_EQ(c_fast_line2(2, static_cast<int>(lines[n][0]), 3, static_cast<int>(lines[n][1])), 0);
    ASSERT_EQ(c_curve_end(), 0);
    ASSERT_EQ(c_move_start(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    FinishedJobs, PathPlaybackAfterAJob,
    ::testing::Values(FinishedJobCase{"StartedAtItsEndAndWaitedFor", DescribeThenStart, true},
                      FinishedJobCase{"StartedAtItsEndAndRunOut", DescribeThenStart, false},
                      FinishedJobCase{"StartedEarlyAndAtItsEnd", StartEarlyAndAtTheEnd, true},
                      FinishedJobCase{"StartedInsideItsPathAndAtItsEnd", StartInsideThePathAndAtTheEnd, true},
                      FinishedJobCase{"StartedAgainOnceRunOut", StartAndAgainOnceRunOut, true}),
    [](const ::testing::TestParamInfo<FinishedJobCase>& info) { return std::string(info.param.name); });

// The beam goes on, takes each new power while it stays on, and goes off where the path says so.
TEST_F(PathPlayback, LaserSwitchesAndChangesPowerWhereThePathSaysSo) {
    ASSERT_EQ(c_curve_begin(), 0);
    ASSERT_EQ(c_fast_line2(2, 1000, 3, 0), 0);
    ASSERT_EQ(c_set_laser_mode(1), 0);
    ASSERT_EQ(c_change_voltage(4000), 0);
    ASSERT_EQ(c_fast_line2(2, 0, 3, 700), 0);
    ASSERT_EQ(c_change_voltage(6500), 0);
    ASSERT_EQ(c_fast_line2(2, 300, 3, 300), 0);
    ASSERT_EQ(c_set_laser_mode(0), 0);
    ASSERT_EQ(c_fast_line2(2, -500, 3, 0), 0);
    ASSERT_EQ(c_curve_end(), 0);
    ASSERT_EQ(c_move_start(), 0);
    ASSERT_TRUE(WaitFor([] { return check_batch_done() == 0; }));
    const auto laser = Records(drv::TraceKind::Laser);
    ASSERT_EQ(laser.size(), 4u);
    EXPECT_EQ(laser[0].arguments[0], 1);
    EXPECT_EQ(laser[0].positions[0], 1000);
    EXPECT_EQ(laser[0].positions[1], 0);
    EXPECT_EQ(laser[1].arguments, (std::vector<int32_t>{1, 4000}));
    EXPECT_EQ(laser[1].positions[0], 1000);
    EXPECT_EQ(laser[1].positions[1], 0);
    EXPECT_EQ(laser[2].arguments, (std::vector<int32_t>{1, 6500}));
    EXPECT_EQ(laser[2].positions[0], 1000);
    EXPECT_EQ(laser[2].positions[1], 700);
    EXPECT_EQ(laser[3].arguments[0], 0);
    EXPECT_EQ(laser[3].arguments[1], 6500);
    EXPECT_EQ(laser[3].positions[0], 1300);
    EXPECT_EQ(laser[3].positions[1], 1000);
}

// Two shots: the head moves with the laser off, then the laser goes on, dwells and goes off where
// the head stands; the second shot, where the first one stood, is a path of actions alone and runs
// all the same.
TEST_F(PathPlayback, ShotsDwellWhereThePathBringsTheHead) {
    for (const int dwell : {30, 20}) {
        ASSERT_EQ(c_curve_begin(), 0);
        if (dwell == 30) {
            ASSERT_EQ(c_fast_line2(2, 1000, 3, 500), 0);
        }
        ASSERT_EQ(c_set_laser_mode(1), 0);
        ASSERT_EQ(c_delay_time(dwell), 0);
        ASSERT_EQ(c_set_laser_mode(0), 0);
        ASSERT_EQ(c_curve_end(), 0);
    }
    ASSERT_EQ(c_move_start(), 0);
    ASSERT_TRUE(WaitFor([] { return check_batch_done() == 0; }));
    std::vector<std::string> steps;
    for (const auto& record : SimulatedBoard::Trace()) {
        const std::string at = " " + std::to_string(record.positions[0]) + "," + std::to_string(record.positions[1]);
        if (record.kind == drv::TraceKind::Laser)
            steps.push_back((record.arguments.at(0) != 0 ? "on" : "off") + at);
        else if (record.kind == drv::TraceKind::Executed && record.opcode == kOpFastLine2)
            // The planner may split the line where its ramps end: one move all the same.
            (!steps.empty() && steps.back().rfind("line", 0) == 0 ? steps.back() : steps.emplace_back()) = "line" + at;
        else if (record.kind == drv::TraceKind::Executed && record.opcode == kOpDelayTime)
            steps.push_back("delay " + std::to_string(record.arguments.at(0)) + at);
    }
    EXPECT_EQ(steps, (std::vector<std::string>{"line 1000,500", "on 1000,500", "delay 600 1000,500", "off 1000,500",
                                               "on 1000,500", "delay 400 1000,500", "off 1000,500"}));
}

TEST_F(PathPlayback, BadSettingsAndMissingCurvesAreRefused) {
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(c_set_vector_profile(10, 100, 0), -1);
    EXPECT_EQ(c_set_vector_profile(10, kNaN, 100), -1);
    EXPECT_EQ(c_set_move_profile(0, 100, -1), -1);
    EXPECT_EQ(c_set_max_accel(0), -1);
    EXPECT_EQ(c_fast_line2(2, 10, 3, 10), -1);
    EXPECT_EQ(c_outport_bit_ex(0, 2, 1), -1);
    EXPECT_EQ(c_outport_byte_ex(0, 0x1234), 0);
    ASSERT_TRUE(WaitFor([] { return !ExecutedOf(kOpOutportData).empty(); }));
    EXPECT_EQ(ExecutedOf(kOpOutportData)[0].arguments, (std::vector<int32_t>{0xC00090, 0x1234}));
    EXPECT_EQ(check_batch_done(), 0);
}

// The end of a path drops the caller's cut-packing words, never the playback's.
TEST_F(PathPlayback, CurveEndDropsOnlyTheCallersWords) {
    ASSERT_EQ(mc_begin_cut(), 0);
    ASSERT_EQ(mc_con_line2(2, 7, 3, 0), 0);
    ASSERT_EQ(c_curve_begin(), 0);
    ASSERT_EQ(c_fast_line2(2, 100, 3, 0), 0);
    ASSERT_EQ(c_curve_end(), 0);
    ASSERT_EQ(mc_end_cut(), 0);
    ASSERT_EQ(c_move_start(), 0);
    ASSERT_TRUE(WaitFor([] { return check_batch_done() == 0; }));
    EXPECT_TRUE(ExecutedOf(kOpConLine2).empty());
    EXPECT_EQ(PlayedLines().x, 100);
}

// A pause holds the board where it is; the path goes on after the resume.
TEST_F(PathPlayback, PauseAndResumeKeepThePath) {
    ASSERT_EQ(c_curve_begin(), 0);
    for (int i = 0; i < 40; ++i) ASSERT_EQ(c_fast_line2(2, 20, 3, i % 2 == 0 ? 20 : -20), 0);
    ASSERT_EQ(c_curve_end(), 0);
    ASSERT_EQ(c_move_pause(), 0);
    ASSERT_EQ(c_move_start(), 0);
    ASSERT_TRUE(SenderTurned(200));
    EXPECT_EQ(check_batch_done(), 1);
    EXPECT_TRUE(ExecutedOf(kOpFastLine2).empty());
    ASSERT_EQ(c_move_resume(), 0);
    ASSERT_TRUE(WaitFor([] { return check_batch_done() == 0; }));
    EXPECT_EQ(PlayedLines().x, 800);
}

TEST_F(PathPlayback, StopEndsThePath) {
    ASSERT_EQ(c_curve_begin(), 0);
    for (int i = 0; i < 50; ++i) ASSERT_EQ(c_fast_line2(2, 10, 3, i % 2 == 0 ? 10 : -10), 0);
    ASSERT_EQ(c_move_start(), 0);
    ASSERT_EQ(c_move_stop(), 0);
    EXPECT_FALSE(PathCurveActive());
    EXPECT_FALSE(PlaybackPending());
    ASSERT_TRUE(WaitFor([] { return check_batch_done() == 0; }));
    // A new path after the stop plays from the start.
    ASSERT_EQ(c_curve_begin(), 0);
    ASSERT_EQ(c_fast_line2(2, 0, 3, 25), 0);
    ASSERT_EQ(c_curve_end(), 0);
    SimulatedBoard::ClearTrace();
    ASSERT_EQ(c_move_start(), 0);
    ASSERT_TRUE(WaitFor([] { return check_batch_done() == 0; }));
    EXPECT_EQ(PlayedLines().y, 25);
}

// Playback on a board whose motion takes its time, so that a pause or a stop lands mid-run, and
// whose batch FIFO holds only a few commands, so that lines still wait on the host's side then.
class ClockedPathPlayback : public PathPlayback {
protected:
    void ShapeBoard(drv::BoardOptions& options) override { options.batchFifoCapacity = 8; }

    // Forty lines with a corner after each: more than a second of the board's time.
    static std::vector<PathPoint> Zigzag() {
        std::vector<PathPoint> lines;
        for (int i = 0; i < 40; ++i) lines.push_back({30, i % 2 == 0 ? 40 : -40});
        return lines;
    }

    // Lets this much of the board's time pass while the sender thread goes on turning.
    static bool BoardTimePasses(uint32_t milliseconds) {
        const uint32_t start = win::GetTickCount();
        return WaitFor([&] { return win::GetTickCount() - start >= milliseconds; }) && SenderTurned(10);
    }
};

TEST_F(ClockedPathPlayback, PauseMidRunHoldsAndResumeLosesAndRepeatsNoLine) {
    const std::vector<PathPoint> lines = Zigzag();
    DescribePath(lines);
    ASSERT_EQ(c_move_start(), 0);
    ASSERT_TRUE(WaitFor([] { return ExecutedOf(kOpFastLine2).size() >= 5; }));
    ASSERT_EQ(c_move_pause(), 0);
    const size_t held = ExecutedOf(kOpFastLine2).size();
    ASSERT_TRUE(BoardTimePasses(500));
    EXPECT_EQ(ExecutedOf(kOpFastLine2).size(), held);
    EXPECT_EQ(check_batch_done(), 1);
    ASSERT_EQ(c_move_resume(), 0);
    ASSERT_TRUE(WaitFor([] { return check_batch_done() == 0; }));
    const std::vector<PathPoint> vertices = RunningSums(lines);
    const std::vector<PathPoint> executed = ExecutedPath();
    EXPECT_TRUE(ReachesEveryVertexInOrder(vertices, executed));
    ASSERT_FALSE(executed.empty());
    EXPECT_EQ(executed.back(), vertices.back());
    for (const auto& record : ExecutedOf(kOpFastLine2)) EXPECT_FALSE(record.cutShort);
}

// Paused, the board stands mid-line. The laser it has on goes off with the pause, before the board
// runs anything else, and comes back in its mode before the resume lets the board go on: a path's
// laser (the path's own laser switches), a scan mode queued as a setting, each paused twice (the
// second pause finds the laser dark, and must not take that for its mode). A dark board stays dark,
// and a laser a stop ended stays off through a later resume. All of it on a board that reports the
// laser mode in force and on one that answers 0 for that register, as a board without it does.
TEST_F(ClockedPathPlayback, APauseDarkensTheLaserUntilTheResume) {
    struct Case {
        const char* name;
        int mode;
        bool path;  // as a path's action, else as a queued setting
        bool stop;  // stopped while paused, then resumed
        bool modeRegister;
    };
    const Case cases[] = {{"a path's laser", 1, true, false, true},
                          {"a queued scan mode", 2, false, false, true},
                          {"dark", 0, true, false, true},
                          {"stopped while paused", 1, true, true, true},
                          {"a path's laser, no mode register", 1, true, false, false},
                          {"a queued scan mode, no mode register", 2, false, false, false},
                          {"dark, no mode register", 0, true, false, false},
                          {"stopped while paused, no mode register", 1, true, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        drv::BoardOptions options = SimulatedBoard::Options();
        options.laserModeRegister = c.modeRegister;
        SimulatedBoard::Configure(options);
        SimulatedBoard::ClearTrace();
        if (c.path) {
            ASSERT_EQ(c_curve_begin(), 0);
            ASSERT_EQ(c_set_laser_mode(c.mode), 0);
            for (const PathPoint& line : Zigzag())
                ASSERT_EQ(c_fast_line2(2, static_cast<int>(line[0]), 3, static_cast<int>(line[1])), 0);
            ASSERT_EQ(c_set_laser_mode(0), 0);
            ASSERT_EQ(c_curve_end(), 0);
            ASSERT_EQ(c_move_start(), 0);
        } else {
            ASSERT_EQ(set_laser_mode(c.mode), 0);
            for (const PathPoint& line : Zigzag())
                ASSERT_EQ(fast_line2(2, static_cast<int>(line[0]), 3, static_cast<int>(line[1])), 0);
            ASSERT_EQ(set_laser_mode(0), 0);
        }
        ASSERT_TRUE(WaitFor([] { return ExecutedOf(kOpFastLine2).size() >= 5; }));
        ASSERT_EQ(move_pause(), 0);
        ASSERT_EQ(c_move_pause(), 0);
        ASSERT_TRUE(BoardTimePasses(200));
        EXPECT_EQ(SimulatedBoard::Laser().mode, 0);
        if (c.stop) {
            ASSERT_EQ(decel_stop3(2, 3, 4), 0);
        }
        ASSERT_EQ(c_move_resume(), 0);
        ASSERT_TRUE(WaitFor([] { return check_batch_done() == 0 && !SimulatedBoard::Busy(); }));
        const auto pauses = pause_trace::Pauses();
        ASSERT_EQ(pauses.size(), 1U);
        EXPECT_EQ(pauses[0].modeAtPause, c.mode);
        pause_trace::ExpectDarkWhilePaused(pauses[0]);
        EXPECT_EQ(pauses[0].modeAtResume.has_value(), !c.stop);
        if (c.stop) {
            // Dark from the stop on, the resume after it included.
            const auto trace = SimulatedBoard::Trace();
            const auto stop = std::find_if(trace.begin(), trace.end(), pause_trace::IsStopRecord);
            ASSERT_NE(stop, trace.end());
            for (auto record = stop; record != trace.end(); ++record)
                EXPECT_EQ(pause_trace::ModeSet(*record).value_or(0), 0);
            EXPECT_EQ(SimulatedBoard::Laser().mode, 0);
        } else {
            // Every line ran, once.
            EXPECT_EQ(PlayedLines().x, 1200);
            EXPECT_EQ(PlayedLines().y, 0);
        }
    }
}

// Paused in a shot's dwell (the laser on, a delay, the laser off, inside a path): the board stands
// lit in the delay, which the pause must tell from the travel after it, where the stretch's laser
// is off. The shot keeps its whole time lit, the pause's aside, on a board with the laser-mode
// register and on one without it.
TEST_F(ClockedPathPlayback, APauseInADwellKeepsTheShotLitForItsTime) {
    constexpr int kDwellMs = 600;
    // The board's clock steps hand a travel's overrun to the dwell after it, on a busy machine tens
    // of milliseconds; a paused shot left dark after the resume would lose most of its 600.
    constexpr uint32_t kToleranceMs = 100;
    for (const bool modeRegister : {true, false}) {
        SCOPED_TRACE(modeRegister ? "the mode register" : "no mode register");
        drv::BoardOptions options = SimulatedBoard::Options();
        options.laserModeRegister = modeRegister;
        SimulatedBoard::Configure(options);
        SimulatedBoard::ClearTrace();
        ASSERT_EQ(c_curve_begin(), 0);
        for (int shot = 0; shot < 3; ++shot) {
            for (const PathPoint& line : Zigzag())
                ASSERT_EQ(c_fast_line2(2, static_cast<int>(line[0]) / 4, 3, static_cast<int>(line[1]) / 4), 0);
            ASSERT_EQ(c_set_laser_mode(1), 0);
            ASSERT_EQ(c_delay_time(kDwellMs), 0);
            ASSERT_EQ(c_set_laser_mode(0), 0);
        }
        ASSERT_EQ(c_curve_end(), 0);
        ASSERT_EQ(c_move_start(), 0);
        ASSERT_TRUE(WaitFor([] {
            return SimulatedBoard::Laser().mode == 1 && !SimulatedBoard::Moving(2) && !SimulatedBoard::Moving(3);
        }));
        ASSERT_EQ(c_move_pause(), 0);
        ASSERT_TRUE(BoardTimePasses(200));
        EXPECT_EQ(SimulatedBoard::Laser().mode, 0);
        ASSERT_EQ(c_move_resume(), 0);
        ASSERT_TRUE(WaitFor([] { return check_batch_done() == 0 && !SimulatedBoard::Busy(); }));
        const auto trace = SimulatedBoard::Trace();
        const auto pauses = pause_trace::Pauses(trace);
        ASSERT_EQ(pauses.size(), 1U);
        EXPECT_EQ(pauses[0].modeAtPause, 1);
        pause_trace::ExpectDarkWhilePaused(pauses[0]);
        // Each shot lit for its dwell, the paused one too: its time before the pause and after the
        // resume together; the pause splits it in two.
        std::vector<uint32_t> lit;
        uint32_t since = 0;
        bool on = false;
        for (const auto& record : trace) {
            const auto set = pause_trace::ModeSet(record);
            if (!set) continue;
            if (*set != 0 && !on) since = record.boardTime;
            if (*set == 0 && on) lit.push_back(record.boardTime - since);
            on = *set != 0;
        }
        EXPECT_EQ(lit.size(), 4U);
        uint32_t total = 0;
        for (const uint32_t part : lit) total += part;
        EXPECT_NEAR(static_cast<double>(total), 3.0 * kDwellMs, kToleranceMs);
        std::cout << "[ figures  ] " << (modeRegister ? "with" : "without")
                  << " the mode register: " << pauses[0].commandsUntilDark
                  << " command(s) from the pause to dark, the shots lit " << total << " ms for " << 3 * kDwellMs
                  << " ms of dwell\n";
    }
}

TEST_F(ClockedPathPlayback, StopMidRunEndsTheRunningLineAndNothingRunsAfterIt) {
    DescribePath(Zigzag());
    ASSERT_EQ(c_move_start(), 0);
    ASSERT_TRUE(WaitFor([] { return ExecutedOf(kOpFastLine2).size() >= 5; }));
    ASSERT_EQ(c_move_stop(), 0);
    ASSERT_TRUE(WaitFor([] { return check_batch_done() == 0 && !SimulatedBoard::Busy(); }));
    const size_t ran = ExecutedOf(kOpFastLine2).size();
    const uint32_t start = win::GetTickCount();
    ASSERT_TRUE(WaitFor([&] { return win::GetTickCount() - start >= 500; }));
    EXPECT_EQ(ExecutedOf(kOpFastLine2).size(), ran);
    // In the board's order: lines, at most one of them cut short and that one last, then only stops.
    const auto executed = Records(drv::TraceKind::Executed);
    const auto firstStop =
        std::find_if(executed.begin(), executed.end(), [](const auto& record) { return IsStopOpcode(record.opcode); });
    ASSERT_NE(firstStop, executed.end());
    for (auto record = firstStop; record != executed.end(); ++record)
        EXPECT_TRUE(IsStopOpcode(record->opcode)) << std::hex << record->opcode;
    std::vector<drv::TraceRecord> linesBeforeStop;
    std::copy_if(executed.begin(), firstStop, std::back_inserter(linesBeforeStop),
                 [](const auto& record) { return record.opcode == kOpFastLine2; });
    ASSERT_EQ(linesBeforeStop.size(), ran);
    for (size_t i = 0; i + 1 < linesBeforeStop.size(); ++i) EXPECT_FALSE(linesBeforeStop[i].cutShort) << i;
    int x = 0, y = 0;
    get_abs_pos(2, &x);
    get_abs_pos(3, &y);
    EXPECT_EQ(x, linesBeforeStop.back().positions[0]);
    EXPECT_EQ(y, linesBeforeStop.back().positions[1]);
}

}  // namespace
