// The device layer and the flash export.
#include "tests/controller/BoardFixture.h"

#include "controller/DeviceAccess.h"
#include "platform/drivers/BoardLock.h"
#include "platform/win/DataFolder.h"
#include "shell/settings/ModuleSettings.h"

namespace {

using namespace kmx;
using drv::SimulatedBoard;
using kmx::testing::BoardTest;

using DeviceAccess = BoardTest;

// Runs the device functions and the flash export against a simulated board and compares return
// codes, recorded warnings and the simulator's own state. A case sets the simulator's options
// through Configure first and calls the exports afterwards, because the options decide how the
// open and the control calls go. The flash cases start on a board that is already open, with the
// unlock word placed in its flash information. Closing matters too: a case that opens the board
// several times closes it before configuring the next round.
TEST_F(DeviceAccess, BoardIndexAbove16IsRefusedBeforeAnyDriverCall) {
    Configure([](drv::BoardOptions&) {});
    EXPECT_EQ(open_board_device(17), kBadBoardIndex);
    EXPECT_FALSE(SimulatedBoard::IsOpen());
    BoardRegions regions;
    EXPECT_EQ(board_addresses(17, regions), kBadBoardIndex);
    EXPECT_EQ(release_board_device(17), kBadBoardIndex);
    EXPECT_EQ(release_board_device(0), kNoDriverHandle);
}

TEST_F(DeviceAccess, RefusedOpenCheckClosesTheDevice) {
    Configure([](drv::BoardOptions& options) { options.refuseOpenCheck = true; });
    EXPECT_EQ(open_board_device(0), kBadBoardIndex);
    EXPECT_FALSE(SimulatedBoard::IsOpen());
}

TEST_F(DeviceAccess, AbsentDriverGivesNoHandle) {
    Configure([](drv::BoardOptions& options) { options.present = false; });
    EXPECT_EQ(open_board_device(0), kNoDriverHandle);
    close_board_device(0);
}

TEST_F(DeviceAccess, FailingControlCallsAreNamedInWarnings) {
    Configure([](drv::BoardOptions& options) { options.failControlCalls = true; });
    // The open still succeeds while control calls fail. The failure first shows in the return
    // codes of the two calls below.
    EXPECT_EQ(open_board_device(0), kDeviceDone);
    BoardRegions regions;
    EXPECT_EQ(board_addresses(0, regions), kBadBoardIndex);
    EXPECT_EQ(release_board_device(0), kControlCallFailed);
    const auto& asked = ui::ModalScript::Instance().Asked();
    // Three calls leave two boxes. ASSERT ends the case here on a wrong count, so the indexing
    // below cannot run past the list.
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].text, "Comem device number 0 was not found.");
    EXPECT_TRUE(asked[1].text.endsWith(" while creating linear pointers to BARs."));
    // The mask 0xF0 keeps the icon bits of the box type and drops the button bits.
    EXPECT_EQ(asked[1].type & 0xF0, MB_ICONWARNING);
    close_board_device(0);
    EXPECT_FALSE(SimulatedBoard::IsOpen());
    EXPECT_EQ(init_board(), -1);
}

// Both -11 and 0 fall back to the general text, so 0 has no wording of its own.
TEST(DriverErrors, TextsByCode) {
    EXPECT_EQ(DriverErrorText(-1), "Invalid region detected");
    EXPECT_EQ(DriverErrorText(-9), "Device not found");
    EXPECT_EQ(DriverErrorText(-11), "An error was reported that is not in our table");
    EXPECT_EQ(DriverErrorText(0), "An error was reported that is not in our table");
}

class FlashAccess : public BoardTest {
protected:
    void SetUp() override {
        BoardTest::SetUp();
        // The word goes in before OpenBoard, so the board is already carrying it when it opens.
        Configure([](drv::BoardOptions& options) { options.flashInfo[7] = 0x600DF1A5; });
        OpenBoard();
    }
};

// Types 1 and 3 return -3 until type 5 has been given the exact word. A wrong word, here one
// lower, also returns 0, so only the next write tells whether the unlock worked.
TEST_F(FlashAccess, WritesWaitForTheUnlockWord) {
    int block[3] = {0x7000, 0x1234, 0x5678};
    EXPECT_EQ(access_flash(1, block), -3);
    EXPECT_EQ(access_flash(3, block), -3);
    int wrong[3] = {0x600DF1A4, 0, 0};
    EXPECT_EQ(access_flash(5, wrong), 0);
    EXPECT_EQ(access_flash(1, block), -3);
    int key[3] = {0x600DF1A5, 0, 0};
    EXPECT_EQ(access_flash(5, key), 0);
    EXPECT_EQ(access_flash(1, block), 0);
    EXPECT_EQ(access_flash(3, block), 0);
    // The log is read once the board is idle. Type 1 adds all three words of the block and type 3
    // only the first two, which gives five entries.
    SimulatedBoard::WaitIdle(std::chrono::seconds(5));
    EXPECT_EQ(SimulatedBoard::FlashLog(), (std::vector<uint32_t>{0x7000, 0x1234, 0x5678, 0x7000, 0x1234}));
}

TEST_F(FlashAccess, TypeFourUnlocksOnlyWithTheConfiguredKey) {
    int block[3] = {0, 1, 2};
    EXPECT_EQ(access_flash(4, block), 0);  // no key set: nothing unlocks
    EXPECT_EQ(access_flash(1, block), -3);
    shell::ModuleSettings settings([] { return win::DataFolder(); });
    // The key is stored as hexadecimal text while the board is open, and the next type 4 call
    // already honours it without a reopen.
    settings.WriteProfileString("kmx40ls", "FlashUnlockKey", "0xC0FFEE");
    int key[3] = {0xC0FFEE, 0, 0};
    EXPECT_EQ(access_flash(4, key), 0);
    EXPECT_EQ(access_flash(1, block), 0);
}

TEST_F(FlashAccess, ReadsWordsAndRefusesUnknownTypes) {
    int block[3] = {0x7801, 0, 0};
    // Type 2 takes the address from block[0] and overwrites it with the word read, so 0x7801
    // becomes 0x03000412.
    EXPECT_EQ(access_flash(2, block), 0);
    EXPECT_EQ(block[0], 0x03000412);
    EXPECT_EQ(access_flash(0, block), -1);
    EXPECT_EQ(access_flash(6, block), -1);
}

// Another program (the version tool) holds the board: it is not opened, not even reset.
TEST_F(DeviceAccess, ABoardHeldElsewhereIsNotOpened) {
    Configure([](drv::BoardOptions&) {});
    drv::BoardLock other;
    ASSERT_TRUE(other.Acquire(0));
    EXPECT_NE(init_board(), 0);
    EXPECT_FALSE(SimulatedBoard::IsOpen());
    // An empty trace shows that the refused call did not touch the board.
    EXPECT_TRUE(SimulatedBoard::Trace().empty());
    other.Release();
    // The same call succeeds once the lock is free, so the refusal leaves nothing behind that
    // blocks a retry.
    EXPECT_EQ(init_board(), 0);
}

// The hardware version answers a flash query of its own address; unset it reads as all ones.
TEST_F(DeviceAccess, HardwareVersionAnswersItsFlashQuery) {
    for (const uint32_t hardware : {0x01020304u, 0xFFFFFFFFu}) {
        Configure([hardware](drv::BoardOptions& options) { options.hardwareVersion = hardware; });
        OpenBoard();
        int block[3] = {static_cast<int>(drv::kHardwareVersionAddress), 0, 0};
        EXPECT_EQ(access_flash(2, block), 0);
        // The block holds signed ints. The cast lets all ones, stored as -1, compare equal to
        // 0xFFFFFFFF.
        EXPECT_EQ(static_cast<uint32_t>(block[0]), hardware);
        CloseBoard();
    }
}

TEST_F(FlashAccess, FailedWriteTransferIsAFailure) {
    int key[3] = {0x600DF1A5, 0, 0};
    // Unlocking comes before the fault, so the -1 below stems from the transfer and not from the
    // lock, which would give -3.
    ASSERT_EQ(access_flash(5, key), 0);
    SimulatedBoard::InjectFault(drv::BoardFault::Silence);
    int block[3] = {1, 2, 3};
    EXPECT_EQ(access_flash(1, block), -1);
}

TEST_F(FlashAccess, ClosedBoardRefusesFlashAccess) {
    CloseBoard();
    int block[3] = {0x7801, 0, 0};
    EXPECT_EQ(access_flash(2, block), -1);
    EXPECT_EQ(get_board_ver(), -1);
}

}  // namespace
