// The hardware list: the cards and tables the settings make, the forwarding of id requests to the
// owning card with its local number, the current card, and refusals of what is not configured.
#include <gtest/gtest.h>

#include "app/machine/cards/HardwareList.h"
#include "platform/win/Profile.h"
#include "tests/app/machine/MachineTestSupport.h"

namespace machine {
namespace {

using machine_test::RecordingCard;
using HardwareListTest = machine_test::MachineTest;

TEST_F(HardwareListTest, EmptySettingsGiveOneCardAxisInputAndOutput) {
    HardwareList list;
    EXPECT_EQ(list.GetCardType(), 0);
    ASSERT_EQ(list.Create(), 1);
    ASSERT_EQ(list.Cards().size(), 1u);
    EXPECT_EQ(list.Cards()[0]->TypeName(), "Step40Card");
    const auto file = SettingsFile();
    EXPECT_EQ(win::GetPrivateProfileString("MachineControl", "MachineMotionCardNumber", "?", file), "1");
    EXPECT_EQ(win::GetPrivateProfileString("MotionCard_0", "MotionCard_Name", "?", file), "Step40Card");
    EXPECT_EQ(win::GetPrivateProfileString("MotionInputIO_0", "MotionCard_InputIOOID", "?", file), "-1");
    struct Table {
        const std::vector<DeviceEntry>& entries;
        std::int16_t local;
    };
    for (const Table& table : {Table{list.Axes(), 0}, Table{list.Inputs(), -1}, Table{list.Outputs(), -1}}) {
        ASSERT_EQ(table.entries.size(), 1u);
        EXPECT_EQ(table.entries[0].objectId, 0);
        EXPECT_EQ(table.entries[0].cardIndex, 0);
        EXPECT_EQ(table.entries[0].localNumber, table.local);
    }
    EXPECT_EQ(list.GetCardType(), 100101);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(HardwareListTest, CardNamesAreComparedWithoutCaseAndUnknownOnesMakeNothing) {
    Set("MachineControl", "MachineMotionCardNumber", "3");
    Set("MotionCard_0", "MotionCard_Name", "gtqgcard");
    Set("MotionCard_1", "MotionCard_Name", "NoSuchCard");
    Set("MotionCard_2", "MotionCard_Name", "recordingCARD");
    HardwareList list;
    list.Create();
    ASSERT_EQ(list.Cards().size(), 2u);
    EXPECT_EQ(list.Cards()[0]->Name(), "inert laser card");
    EXPECT_EQ(list.Cards()[1]->TypeName(), RecordingCard::kTypeName);
    // The recording card read its table from its own index.
    EXPECT_EQ(win::GetPrivateProfileString("RecordingCard_2", "LaserPowerTableNumber", "?", SettingsFile()), "20");
}

// Settings saved while the program runs (Machine Options): the tables and each card's own
// settings hold at once on the cards there are; settings that name another card change nothing,
// and the list says so.
TEST_F(HardwareListTest, SettingsReadAgainHoldOnTheSameCardsOnly) {
    Set("MachineControl", "MachineMotionCardNumber", "2");
    Set("MotionCard_0", "MotionCard_Name", RecordingCard::kTypeName);
    Set("MotionCard_1", "MotionCard_Name", RecordingCard::kTypeName);
    Set("MachineControl", "MachineOutputIONumber", "2");
    Set("MotionOutputIO_1", "MotionCard_Index", "1");
    Set("MotionOutputIO_1", "MotionCard_OutputIOOID", "3");
    HardwareList list;
    list.Create();
    ASSERT_EQ(list.Cards().size(), 2u);
    const MotionCard* first = list.Cards()[0].get();
    EXPECT_EQ(list.Cards()[1]->LaserMaxPower(), 100);

    Set("MotionOutputIO_1", "MotionCard_Index", "0");
    Set("MotionOutputIO_1", "MotionCard_OutputIOOID", "5");
    Set("RecordingCard_1", "LaserMaxPower", "80");
    EXPECT_TRUE(list.ReadSettings());
    ASSERT_EQ(list.Cards().size(), 2u);
    EXPECT_EQ(list.Cards()[0].get(), first);
    ASSERT_EQ(list.Outputs().size(), 2u);
    EXPECT_EQ(list.Outputs()[1].cardIndex, 0);
    EXPECT_EQ(list.Outputs()[1].localNumber, 5);
    EXPECT_EQ(list.Cards()[1]->LaserMaxPower(), 80);

    Set("MotionCard_1", "MotionCard_Name", "gtqgcard");
    Set("MotionOutputIO_1", "MotionCard_OutputIOOID", "6");
    EXPECT_FALSE(list.ReadSettings());
    EXPECT_EQ(list.Cards()[1]->TypeName(), RecordingCard::kTypeName);
    EXPECT_EQ(list.Outputs()[1].localNumber, 5);
}

TEST_F(HardwareListTest, BadCountsKeepTheDefaultWithAMessage) {
    for (const char* count : {"-1", "1000"}) {
        SCOPED_TRACE(count);
        Set("MachineControl", "MachineMotionCardNumber", count);
        const auto before = Messages().size();
        HardwareList list;
        list.Create();
        EXPECT_EQ(list.Cards().size(), 1u);
        EXPECT_EQ(Messages().size(), before + 1);
    }
}

TEST_F(HardwareListTest, RequestsGoToTheOwningCardWithItsLocalNumber) {
    WriteRecordingMachine(2, 1, 1);
    HardwareList list;
    list.Create();
    technics::OutputCommandRecord off;
    off.code = 0;
    off.value = 0;
    EXPECT_EQ(list.MoveAxis(1, 500), 1);
    EXPECT_EQ(list.MoveLine2(0, 10, 1, 20), 1);
    EXPECT_EQ(list.SetAxisProfile(0, 1, 2, 3), 1);
    EXPECT_EQ(list.WriteOutput(0, off), 1);
    EXPECT_EQ(list.GetPosition(1), 500);
    EXPECT_EQ(list.WaitInput(0, 1, 5.0), 1);
    // A scan line names the axis it scans on: the card counts its bitmap from where that one stands.
    EXPECT_EQ(list.WriteScanLine(0, 900, {}), 1);
    const std::vector<std::string> expected{"MoveAxis(3,500)",     "MoveLine2(2,10,3,20)", "SetAxisProfile(2,1,2,3)",
                                            "WriteOutput(0,0,0)",  "GetPosition(3)",       "WaitInput(0,1,5)",
                                            "WriteScanLine(2,900)"};
    EXPECT_EQ(Card().log, expected);
}

TEST_F(HardwareListTest, UnconfiguredIdsAreRefused) {
    WriteRecordingMachine(1, 1, 1);
    HardwareList list;
    list.Create();
    technics::OutputCommandRecord command;
    EXPECT_EQ(list.ReadInput(5), 0);
    EXPECT_EQ(list.WriteOutput(5, command), 0);
    EXPECT_EQ(list.QueryDevice(5), 0);
    EXPECT_EQ(list.MoveAxis(5, 1), 0);
    EXPECT_TRUE(Messages().empty());
    // A wait for an input nobody wired would otherwise pass at once: the job must not go on.
    EXPECT_EQ(list.WaitInput(5, 1, 1.0), 0);
    EXPECT_EQ(Messages().size(), 1u);
    EXPECT_TRUE(Card().log.empty());
}

TEST_F(HardwareListTest, AnIdRequestMakesItsCardCurrent) {
    Set("MachineControl", "MachineMotionCardNumber", "2");
    Set("MotionCard_0", "MotionCard_Name", RecordingCard::kTypeName);
    Set("MotionCard_1", "MotionCard_Name", RecordingCard::kTypeName);
    Set("MachineControl", "MachineAXISNumber", "2");
    Set("MotionAxis_1", "MotionCard_Index", "1");
    Set("MotionAxis_1", "MotionCard_axisOID", "4");
    HardwareList list;
    list.Create();
    EXPECT_EQ(list.CurrentCard(), &Card(0));
    list.MoveAxis(1, 7);
    list.Pause();
    // The wait goes to the current card, not to the input's.
    list.WaitInput(0, 1, 2.0);
    EXPECT_EQ(list.CurrentCard(), &Card(1));
    EXPECT_EQ(Card(1).log, (std::vector<std::string>{"MoveAxis(4,7)", "Pause", "WaitInput(-1,1,2)"}));
    EXPECT_TRUE(Card(0).log.empty());
}

TEST_F(HardwareListTest, InitAllStopsAtTheFirstCardThatFails) {
    Set("MachineControl", "MachineMotionCardNumber", "2");
    Set("MotionCard_0", "MotionCard_Name", RecordingCard::kTypeName);
    Set("MotionCard_1", "MotionCard_Name", RecordingCard::kTypeName);
    HardwareList list;
    list.Create();
    Card(0).openResult = 0;
    EXPECT_EQ(list.InitAll(), 0);
    EXPECT_EQ(Card(0).log, std::vector<std::string>{"Open"});
    EXPECT_TRUE(Card(1).log.empty());
}

}  // namespace
}  // namespace machine
