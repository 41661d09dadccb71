#include "platform/drivers/SimulatedBoard.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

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
    RegionAddresses regions;
    const int32_t index = 0;
    ASSERT_TRUE(DeviceIoControl(handle, kIoctlRegionAddresses, &index, sizeof index, &regions, sizeof regions, nullptr));
    auto* bar0 = reinterpret_cast<uint32_t*>(regions.bar[0]);
    std::atomic_ref<uint32_t> control(bar0[kResetControlWord]);
    std::atomic_ref<uint32_t> mail(bar0[kBoardMailWord]);
    EXPECT_EQ(mail.load(), 0u);
    // The firmware looks at the word now and then, and a loaded machine may let a short pulse
    // pass unseen: the pulse is given again until the board answers or the time is spent.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (mail.load() != 0x5555 && std::chrono::steady_clock::now() < deadline) {
        control = 3;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        control = 0;
        const auto answerBy = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        while (mail.load() != 0x5555 && std::chrono::steady_clock::now() < answerBy) std::this_thread::yield();
    }
    EXPECT_EQ(mail.load(), 0x5555u);
    CloseDevice(handle);
}

}  // namespace
