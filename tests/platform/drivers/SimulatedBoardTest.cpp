#include "platform/drivers/SimulatedBoard.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <tuple>
#include <vector>

#include "platform/drivers/DeviceIo.h"

namespace {

using namespace drv;

class SimulatedBoardTest : public ::testing::Test {
protected:
    void SetUp() override { SimulatedBoard::Reset(); }
    void TearDown() override { SimulatedBoard::Reset(); }

    static int32_t Status(DeviceHandle handle, uint32_t code) {
        // Room for the largest reply; the open check's is read out of its first bytes.
        alignas(RegionAddresses) unsigned char reply[sizeof(RegionAddresses)] = {};
        const int32_t index = 0;
        size_t returned = 0;
        if (!DeviceIoControl(handle, code, &index, sizeof index, reply, sizeof reply, &returned)) return -100;
        if (code != kIoctlOpenCheck) return 0;
        OpenCheckReply openCheck;
        std::memcpy(&openCheck, reply, sizeof openCheck);
        return openCheck.status;
    }

    static uint32_t* FirstWindow(DeviceHandle handle) {
        RegionAddresses regions;
        const int32_t index = 0;
        if (!DeviceIoControl(handle, kIoctlRegionAddresses, &index, sizeof index, &regions, sizeof regions, nullptr))
            return nullptr;
        return reinterpret_cast<uint32_t*>(regions.bar[0]);
    }

    // Resets the board until it answers 0x5555; false when it never did within the time.
    static bool Boot(uint32_t* bar0) {
        std::atomic_ref<uint32_t> control(bar0[kResetControlWord]);
        // The firmware looks at the word now and then, and a loaded machine may let a short pulse
        // pass unseen: the pulse is given again until the board answers or the time is spent.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!MailIs(bar0, 0x5555, std::chrono::seconds(0)) && std::chrono::steady_clock::now() < deadline) {
            control = 3;
            NotifyDevice();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            control = 0;
            NotifyDevice();
            MailIs(bar0, 0x5555, std::chrono::seconds(1));
        }
        return MailIs(bar0, 0x5555, std::chrono::seconds(0));
    }

    // Waits until the board's mail is `mail`, at most `limit`.
    static bool MailIs(uint32_t* bar0, uint32_t mail, std::chrono::milliseconds limit) {
        std::atomic_ref<uint32_t> board(bar0[kBoardMailWord]);
        const auto answerBy = std::chrono::steady_clock::now() + limit;
        while (board.load() != mail && std::chrono::steady_clock::now() < answerBy) std::this_thread::yield();
        return board.load() == mail;
    }
};

TEST_F(SimulatedBoardTest, FirstOpenCreatesTheBoardAndLastCloseDropsIt) {
    const auto interfaces = PresentDeviceInterfaces(kBoardInterfaceClass);
    ASSERT_EQ(interfaces.size(), 1u);
    const DeviceHandle first = OpenDevice(interfaces[0]);
    const DeviceHandle second = OpenDevice(kBoardDeviceName);
    ASSERT_NE(first, kInvalidDeviceHandle);
    ASSERT_NE(second, kInvalidDeviceHandle);
    EXPECT_TRUE(SimulatedBoard::IsOpen());
    EXPECT_TRUE(CloseDevice(first));
    EXPECT_TRUE(SimulatedBoard::IsOpen());
    EXPECT_TRUE(CloseDevice(second));
    EXPECT_FALSE(SimulatedBoard::IsOpen());
    EXPECT_FALSE(CloseDevice(second));
    EXPECT_EQ(LastDeviceError(), kErrorInvalidHandle);
}

TEST_F(SimulatedBoardTest, AbsentBoardHasNoInterfaceAndOpensNothing) {
    BoardOptions options;
    options.present = false;
    SimulatedBoard::Configure(options);
    EXPECT_TRUE(PresentDeviceInterfaces(kBoardInterfaceClass).empty());
    EXPECT_EQ(OpenDevice(kBoardDeviceName), kInvalidDeviceHandle);
    EXPECT_EQ(LastDeviceError(), kErrorFileNotFound);
}

TEST_F(SimulatedBoardTest, ControlCallsAnswerAsConfigured) {
    BoardOptions options;
    options.refuseOpenCheck = true;
    options.failControlCalls = true;
    SimulatedBoard::Configure(options);
    const DeviceHandle handle = OpenDevice(kBoardDeviceName);
    EXPECT_EQ(Status(handle, kIoctlOpenCheck), 1);
    EXPECT_EQ(Status(handle, kIoctlRegionAddresses), -100);
    EXPECT_EQ(LastDeviceError(), kErrorGenFailure);
    CloseDevice(handle);
}

// The board comes up after the reset words and its boot delay, with 0x5555 in its mail.
TEST_F(SimulatedBoardTest, BoardAnswersItsResetAfterTheBootDelay) {
    BoardOptions options;
    options.bootDelay = std::chrono::milliseconds(0);
    SimulatedBoard::Configure(options);
    const DeviceHandle handle = OpenDevice(kBoardDeviceName);
    uint32_t* bar0 = FirstWindow(handle);
    ASSERT_NE(bar0, nullptr);
    EXPECT_EQ(std::atomic_ref<uint32_t>(bar0[kBoardMailWord]).load(), 0u);
    EXPECT_TRUE(Boot(bar0));
    CloseDevice(handle);
}

// A booted board with nothing to do rests: its thread does not look at the mail again and again
// while no host writes.
TEST_F(SimulatedBoardTest, IdleBoardRestsUntilTheHostWakesIt) {
    BoardOptions options;
    options.bootDelay = std::chrono::milliseconds(0);
    SimulatedBoard::Configure(options);
    const DeviceHandle handle = OpenDevice(kBoardDeviceName);
    uint32_t* bar0 = FirstWindow(handle);
    ASSERT_NE(bar0, nullptr);
    ASSERT_TRUE(Boot(bar0));
    // Its turns over a while of nothing; one that naps in short steps takes hundreds.
    const uint64_t before = SimulatedBoard::ThreadTurns();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_LE(SimulatedBoard::ThreadTurns() - before, 3u);
    CloseDevice(handle);
}

// The variant firmware keeps its 0x5555 until the host's 0xAAAA, then walks its exchange
// transfers by the host's mails: a header or data whose sum is wrong is refused until mail 6,
// an upload's reply carries the asked word and its negated sum, and a finished transfer is traced.
TEST_F(SimulatedBoardTest, VariantFirmwareServesTheExchangeTransfers) {
    BoardOptions options;
    options.bootDelay = std::chrono::milliseconds(0);
    options.exchangeFirmware = true;
    options.version = 0x03000418;
    SimulatedBoard::Configure(options);
    const DeviceHandle handle = OpenDevice(kBoardDeviceName);
    uint32_t* bar0 = FirstWindow(handle);
    ASSERT_NE(bar0, nullptr);
    ASSERT_TRUE(Boot(bar0));
    const auto window = [bar0](int word) { return std::atomic_ref<uint32_t>(bar0[kWindowBase + word]); };
    // This host lends no turns while it waits: it wakes the board after each mail.
    const auto host = [bar0](uint32_t mail) {
        std::atomic_ref<uint32_t>(bar0[kHostMailWord]).store(mail);
        NotifyDevice();
    };
    const auto header = [&window](int at, uint32_t what, uint32_t count, uint32_t spoil) {
        for (int i = 0; i < 16; ++i) window(at + i).store(0);
        window(at).store(what);
        window(at + 1).store(count);
        window(at + 15).store(0u - what - count + spoil);
    };
    constexpr auto kWait = std::chrono::seconds(10);
    host(0xBBBB);
    EXPECT_FALSE(MailIs(bar0, 0x100, std::chrono::milliseconds(50)));
    host(0xAAAA);
    ASSERT_TRUE(MailIs(bar0, 0x100, kWait));

    header(7144, 0xFF020000, 1, 1);
    host(2);
    EXPECT_TRUE(MailIs(bar0, 0x800, kWait));
    host(6);
    ASSERT_TRUE(MailIs(bar0, 0x100, kWait));
    header(7144, 0xFF020000, 1, 0);
    host(2);
    EXPECT_TRUE(MailIs(bar0, 0x700, kWait));
    host(9);
    ASSERT_TRUE(MailIs(bar0, 0x900, kWait));
    EXPECT_EQ(window(7160).load(), 0x03000418u);
    EXPECT_EQ(window(7161).load(), 0u - 0x03000418u);
    host(4);
    ASSERT_TRUE(MailIs(bar0, 0x100, kWait));

    header(5096, 0x60000, 1, 0);
    host(1);
    ASSERT_TRUE(MailIs(bar0, 0x300, kWait));
    window(5112).store(4096);
    window(5113).store(0);
    host(3);
    EXPECT_TRUE(MailIs(bar0, 0x500, kWait));
    host(6);
    ASSERT_TRUE(MailIs(bar0, 0x100, kWait));
    host(1);
    ASSERT_TRUE(MailIs(bar0, 0x300, kWait));
    window(5113).store(0u - 4096);
    host(3);
    ASSERT_TRUE(MailIs(bar0, 0x600, kWait));
    host(8);
    ASSERT_TRUE(MailIs(bar0, 0x100, kWait));

    std::vector<std::tuple<int, uint32_t, std::vector<uint32_t>, int>> exchanges;
    for (const TraceRecord& record : SimulatedBoard::Trace())
        if (record.kind == TraceKind::Exchange)
            exchanges.emplace_back(record.channel, record.opcode, record.words, record.event);
    EXPECT_EQ(exchanges, (std::vector<std::tuple<int, uint32_t, std::vector<uint32_t>, int>>{
                             {2, 0xFF020000, {0x03000418}, 4}, {1, 0x60000, {4096}, 0}}));
    CloseDevice(handle);
}

}  // namespace
