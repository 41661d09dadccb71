// "MoveTo" and the output's feed options: the move only by an idle machine that found its datum,
// clamped to the table; the feed marked changed only when a value changed; text that is no
// number changing nothing.
#include <gtest/gtest.h>

#include "app/machine/Machine.h"
#include "app/machine/coords/CoordSystemManager.h"
#include "app/machine/coords/TwoAxisCoordSystem.h"
#include "app/machine/dialogs/MoveToDlg.h"
#include "app/machine/dialogs/OutputFeedDlg.h"
#include "app/technics/LaserDataApp.h"
#include "platform/win/Clock.h"
#include "tests/app/machine/TwoAxisTestSupport.h"
#include "tests/app/machine/dialogs/MachineDialogsTestSupport.h"

namespace machine {
namespace {

using namespace machine_dialogs_test;

// A table whose datum run the test decides.
class DatumTable : public TwoAxisCoordSystem {
public:
    // Has the form of a coordinate system creator, so the registry can build this table wherever
    // the settings ask for the two-axis type.
    static std::unique_ptr<CoordSystem> Make() { return std::make_unique<DatumTable>(); }
    // Sets the datum flag directly, so a test can have a homed or an unhomed table without running
    // the axes.
    void SetHomed(bool found) { homed = found ? 1 : 0; }
};

// The fixture builds a machine whose table is a DatumTable and whose card writes its calls to a
// log. SetUp only registers types and writes settings; a test calls Start to build the machine,
// because the number of coordinate systems differs between tests.
class MoveAndFeedTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        win::SetClockRate(1000);
        // Replaces the creator under the normal type name before a machine is created. The
        // registry is shared by the whole program, so TearDown has to put the original creator
        // back.
        RegisterCoordSystemCreator(TwoAxisCoordSystem::kTypeName, DatumTable::Make);
        machine_test::TwoAxisRecordingCard::Register();
        WriteRecordingMachine(2, 1, 6);
        Set("MotionCard_0", "MotionCard_Name", machine_test::TwoAxisRecordingCard::kTypeName);
        Set("TWOAXIS_0", "NeedRevise", "0");
    }
    void TearDown() override {
        // The machine goes first, while the settings and registrations it was built with are still
        // in place.
        machine_.Destroy();
        RegisterCoordSystemCreator(TwoAxisCoordSystem::kTypeName, TwoAxisCoordSystem::Make);
        win::SetClockRate(1);
        DialogTest::TearDown();
    }
    // The number of systems must be stored before Create builds them, and the hardware is
    // initialised before the systems start on it. The modal script begins last, so messages from
    // the start-up do not count as the test's own.
    void Start(const char* systems) {
        Set("MachineControl", "CoordSystemNumber", systems);
        machine_.Create();
        machine_.Hardware().InitAll();
        machine_.CoordSystems().StartAll();
        ui::ModalScript::Instance().Start();
    }
    // The card's calls of one MoveTo OK with the fields typed.
    std::vector<std::string> MoveTo(const std::string& x, const std::string& y) {
        // Emptied for each call, so an empty result means that this OK moved nothing, whatever ran
        // before.
        Card().log.clear();
        CMoveToDlg dialog(machine_);
        EXPECT_TRUE(dialog.Create());
        Type(dialog, CMoveToDlg::kX, x);
        Type(dialog, CMoveToDlg::kY, y);
        dialog.OnOk();
        return Card().log;
    }

    Machine machine_;
};

TEST_F(MoveAndFeedTest, MoveToMovesOnlyAnIdleHomedMachineInsideTheTable) {
    Start("1");
    // The cast to a reference throws if the machine was built with the ordinary table, so a lost
    // registration ends the test here.
    auto& table = dynamic_cast<DatumTable&>(*machine_.CoordSystems().At(0));
    table.SetHomed(false);
    EXPECT_TRUE(MoveTo("100", "100").empty());  // no datum yet
    table.SetHomed(true);
    machine_.SetState(orvane::kMachineMoving);
    EXPECT_TRUE(MoveTo("100", "100").empty());  // a job runs
    machine_.SetState(orvane::kMachineIdle);
    // These calls serve as the reference for the clamping below. X 5000 can give the same log as X
    // 1000 only if it is cut back before it reaches the card and the table ends at 1000.
    const auto inside = MoveTo("1000", "50");
    EXPECT_FALSE(inside.empty());
    EXPECT_EQ(machine_.GetState(), orvane::kMachineIdle);
    EXPECT_EQ(MoveTo("5000", "50"), inside);  // clamped to the table's end
    // "nan" is listed apart from "abc" because common number parsers accept it as a floating-point
    // value, so the dialog has to refuse it explicitly.
    for (const char* typed : {"abc", "nan", ""}) {
        SCOPED_TRACE(typed);
        ui::ModalScript::Instance().Start();
        EXPECT_TRUE(MoveTo(typed, "50").empty());
        EXPECT_EQ(MessageBoxes(), ParameterError());
    }
}

TEST_F(MoveAndFeedTest, TheFeedIsMarkedChangedOnlyWhenAValueChanged) {
    struct Case {
        const char* name;
        const char* systems;
        const char* length;  // null: left as shown
        const char* delay;
        bool taken;
        int level;
    };
    // Level 1 is expected only where an accepted value differs from the stored one. The third row
    // has a single system: the feed's length and speed are disabled there, but a new delay of 3
    // still counts. In the refused rows one bad field rejects the whole entry and the level stays
    // 0.
    const Case cases[] = {
        {"same values", "2", nullptr, "0", true, 0},
        {"new length", "2", "12.5", "0", true, 1},
        {"new delay with one system", "1", nullptr, "3", true, 1},
        {"length no number", "2", "abc", "0", false, 0},
        {"delay no number", "2", nullptr, "nan", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row needs a machine with its own number of systems, so the one from the row before
        // is taken down first.
        machine_.Destroy();
        Start(c.systems);
        technics::LaserDataApp dataApp;
        dataApp.feedLength = 10;
        dataApp.feedSpeed = 3.5;
        dataApp.feedDelayTime = 0;
        // Cleared after the fields are filled, so a level of 1 afterwards can only come from the
        // dialog.
        dataApp.Technics().MarkModified(0);
        COutputFeedDlg dialog(machine_, dataApp);
        ASSERT_TRUE(dialog.Create());
        // Values are shown with two decimals. In the first row "10.00" stays as shown and must
        // read back as equal to 10, or the mere format would mark the feed as changed.
        EXPECT_EQ(TextOf(dialog, COutputFeedDlg::kLength), "10.00");
        EXPECT_EQ(TextOf(dialog, COutputFeedDlg::kSpeed), "3.50");
        const bool withFeed = std::string(c.systems) != "1";
        EXPECT_EQ(dialog.GetDlgItem(COutputFeedDlg::kLength)->isEnabled(), withFeed);
        EXPECT_EQ(dialog.GetDlgItem(COutputFeedDlg::kSpeed)->isEnabled(), withFeed);
        EXPECT_TRUE(dialog.GetDlgItem(COutputFeedDlg::kDelay)->isEnabled());
        if (c.length) Type(dialog, COutputFeedDlg::kLength, c.length);
        Type(dialog, COutputFeedDlg::kDelay, c.delay);
        EXPECT_EQ(dialog.OnOk(), c.taken);
        EXPECT_EQ(dataApp.Technics().GetModifiedLevel(), c.level);
        EXPECT_EQ(MessageBoxes(), c.taken ? NoMessage() : ParameterError());
        if (!c.taken) {
            EXPECT_EQ(dataApp.feedLength, 10);
        }
    }
}

}  // namespace
}  // namespace machine
