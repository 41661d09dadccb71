// The library-wide state: start values, the axis check, the counters and the debug switch.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "controller/DebugSwitch.h"
#include "controller/ErrorReport.h"
#include "controller/LibraryLoad.h"
#include "controller/LibraryState.h"
#include "tests/support/TempFolder.h"

namespace {

using kmx::State;

// The library keeps its state for the whole process, so it is reset on both sides of a test:
// before, so that leftovers cannot decide the result, and after, so that nothing set here reaches
// another suite in the same program.
class LibraryStateTest : public testing::Test {
protected:
    void SetUp() override { kmx::ResetLibraryState(); }
    void TearDown() override {
        // A receiver outlives the test that installed it unless it is removed, and would go on
        // counting texts during later tests.
        kmx::SetDebugTextReceiver(nullptr);
        kmx::ResetLibraryState();
    }
};

// Runs in a folder of its own, as the library reads software.ini from the current directory.
class InFolder {
public:
    // Members are built in the order they are declared, so the temporary folder exists before the
    // body makes it the current directory. The destructor goes back to the old directory before
    // folder_ is destroyed, so the folder is no longer in use when it goes.
    InFolder() : previous_(std::filesystem::current_path()) { std::filesystem::current_path(folder_.path()); }
    ~InFolder() { std::filesystem::current_path(previous_); }
    // Binary mode keeps the \r\n of the test text as written, on a platform that translates line
    // ends too.
    void Write(const std::string& name, const std::string& text) const {
        std::ofstream(folder_.path() / name, std::ios::binary) << text;
    }

private:
    testing_support::TempFolder folder_;
    std::filesystem::path previous_;
};

TEST_F(LibraryStateTest, LoadStartsFromTheInitialValues) {
    // These fields, one counter and the error history are moved off their start values first;
    // otherwise the checks below would pass even if loading reset nothing.
    State().board_open = 1;
    State().messages_on = 0;
    State().batch_flag = true;
    State().senddata_flag = 0;
    State().sender_state = kmx::kSenderRunning;
    State().send_failed = true;
    kmx::CountCounter(5);
    kmx::PushErrorCode(7);

    // An empty folder keeps a software.ini from the real working directory from changing the
    // debug_switch expected below.
    const InFolder folder;
    kmx::OnLibraryLoad();

    EXPECT_EQ(State().board_open, 0);
    EXPECT_EQ(State().messages_on, 1);
    EXPECT_FALSE(State().batch_flag);
    EXPECT_EQ(State().senddata_flag, 2);
    EXPECT_EQ(State().sender_state, kmx::kSenderIdle);
    EXPECT_EQ(State().stop_request, 0);
    EXPECT_FALSE(State().send_failed);
    EXPECT_EQ(kmx::CounterValues(), (std::array<double, 10>{}));
    EXPECT_EQ(kmx::ErrorHistory(), (std::array<int, 10>{}));
    EXPECT_EQ(State().debug_switch, 0);
}

TEST_F(LibraryStateTest, UnloadAsksTheSenderToStop) {
    kmx::OnLibraryUnload();
    EXPECT_EQ(State().stop_request, 2);
}

TEST_F(LibraryStateTest, LoadReadsTheDebugSwitchOfTheCurrentDirectory) {
    const InFolder folder;
    folder.Write(kmx::kDebugSwitchFile, "[Debug]\r\ndebugwin=3\r\n");
    kmx::OnLibraryLoad();
    EXPECT_EQ(State().debug_switch, 3);
}

// Keys match in either case and the last matching line wins, so 2 followed by 0 gives 0. Blanks
// before the number are skipped, text after it is ignored, and a number too large for an int stops
// at the nearest int limit.
TEST(DebugSwitch, ReadsTheLastSwitchLine) {
    const struct {
        const char* text;
        int expected;
    } cases[] = {
        {"", 0},
        {"DEBUGWIN=1", 1},
        {"debugwin=5\n", 5},
        {"DebugWin=2\r\nDEBUGWIN=0\r\n", 0},
        {"DEBUGWIN=0\nDEBUGWIN=-4 trailing", -4},
        {"DEBUGWIN=  7x", 7},
        {" DEBUGWIN=1", 0},  // the key must start the line
        {"DEBUGWIN 1\nDEBUGWIN:1", 0},
        {"DEBUGWIN=abc", 0},
        {"DEBUGWIN=99999999999999999999", 2147483647},
        {"DEBUGWIN=-99999999999999999999", -2147483647 - 1},
    };
    for (const auto& c : cases) EXPECT_EQ(kmx::ReadDebugSwitch(c.text), c.expected) << c.text;
}

TEST(DebugSwitch, MissingFileGivesZero) {
    const testing_support::TempFolder folder;
    EXPECT_EQ(kmx::ReadDebugSwitchFile(folder.path() / kmx::kDebugSwitchFile), 0);
}

struct AxisCheckCase {
    const char* name;
    int boardOpen;
    bool sendFailed;
    int axis;
    int expected;
};

// The order of the checks shows in the mixed rows: a closed board gives -1 even for axis 5, while
// on an open board axis 5 gives -2 even with the latch set. The latch gives -1 only for an axis
// from 2 to 4.
TEST_F(LibraryStateTest, CheckAxis) {
    const AxisCheckCase cases[] = {
        {"closed board", 0, false, 2, -1}, {"closed board, bad axis", 0, false, 5, -1},
        {"axis 1", 1, false, 1, -2},       {"axis 2", 1, false, 2, 0},
        {"axis 4", 1, false, 4, 0},        {"axis 5", 1, false, 5, -2},
        {"latch set", 1, true, 3, -1},     {"latch set, bad axis", 1, true, 5, -2},
    };
    for (const AxisCheckCase& c : cases) {
        State().board_open = c.boardOpen;
        State().send_failed = c.sendFailed;
        EXPECT_EQ(kmx::check_axis(c.axis), c.expected) << c.name;
    }
}

TEST_F(LibraryStateTest, CountersSetAndCount) {
    kmx::SetCounter(4, -17.0);
    kmx::CountCounter(3);
    kmx::CountCounter(3);
    kmx::SetCounter(9, 0.0);
    kmx::CountCounter(9);
    const auto values = kmx::CounterValues();
    EXPECT_EQ(values[4], -17.0);
    EXPECT_EQ(values[3], 2.0);
    EXPECT_EQ(values[9], 1.0);
}

TEST_F(LibraryStateTest, CountStartsAgainOnlyAboveAMillion) {
    kmx::SetCounter(1, 1000000.0);
    // The limit is tested before the count is added: 1000000 is not above a million and becomes
    // 1000001, and only the next count starts again at 1.
    kmx::CountCounter(1);
    EXPECT_EQ(kmx::CounterValues()[1], 1000001.0);
    kmx::CountCounter(1);
    EXPECT_EQ(kmx::CounterValues()[1], 1.0);
}

TEST_F(LibraryStateTest, CounterOutsideTheTenIsIgnored) {
    // Valid indexes run from 0 to 9, so 10 and -1 lie just past either end.
    kmx::SetCounter(10, 5.0);
    kmx::CountCounter(-1);
    EXPECT_EQ(kmx::CounterValues(), (std::array<double, 10>{}));
}

int debugTexts = 0;

// Sets and counts share one tally, whatever the counter: 1000 counts stay silent, the single set
// is update 1001 and brings the first text, and another 1001 counts bring the second.
TEST_F(LibraryStateTest, DebugWindowTakesEvery1001stUpdate) {
    debugTexts = 0;
    kmx::SetDebugTextReceiver([] { ++debugTexts; });
    for (int i = 0; i < 1000; ++i) kmx::CountCounter(1);
    EXPECT_EQ(debugTexts, 0);
    kmx::SetCounter(7, 3.0);
    EXPECT_EQ(debugTexts, 1);
    for (int i = 0; i < 1001; ++i) kmx::CountCounter(2);
    EXPECT_EQ(debugTexts, 2);
}

}  // namespace
