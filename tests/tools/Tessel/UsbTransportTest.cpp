// The transport: device names by port, the restart of the controller, the watchdog's thread.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/drivers/UsbIo.h"
#include "tests/tools/Tessel/TesselTestSupport.h"
#include "tools/Tessel/UsbTransport.h"

namespace tessel_test {
namespace {

using drv::SimulatedUsbController;
using drv::SimulatedUsbDevice;

// Checks the transport by the records the simulated controller keeps of opens, restarts, reads,
// writes and aborts. Tests that need particular devices configure them before the link opens,
// because opening is when names are tried and restarts happen. The watchdog is tested through a
// read that hangs and also alone, with a counting callback. Both of those tests speed up the
// simulated clock, so long waits take little real time. Failed open attempts are in the trace too,
// so this list gives the full order of the names tried.
std::vector<std::string> OpenAttempts() {
    std::vector<std::string> names;
    for (const drv::UsbTraceRecord& record : SimulatedUsbController::Trace())
        if (record.kind == drv::UsbTraceKind::Open) names.push_back(record.device);
    return names;
}

int Restarts() {
    const std::vector<drv::UsbTraceRecord> trace = SimulatedUsbController::Trace();
    return static_cast<int>(std::count_if(trace.begin(), trace.end(), [](const drv::UsbTraceRecord& record) {
        return record.kind == drv::UsbTraceKind::Restart;
    }));
}

class Transport : public LinkTest {
protected:
    // Replaces the list of attached devices and leaves the other options at their defaults. It has
    // to run before OpenLink.
    void Devices(std::vector<SimulatedUsbDevice> devices) {
        drv::UsbControllerOptions options;
        options.devices = std::move(devices);
        SimulatedUsbController::Configure(options);
    }
};

TEST_F(Transport, PortTriesTheSpareNameAndRemembersIt) {
    // Only the second name exists, so the first attempt must fail and the spare must be taken. The
    // two names then change places, and the log has one line for each attempt.
    Devices({{"EZUSB-1", "KMX7720 Driver", true}});
    tessel::UsbTransport& transport = Link().Transport();
    EXPECT_EQ(Link().OpenLink(3, 9600), 0);
    EXPECT_EQ(OpenAttempts(), (std::vector<std::string>{"EZUSB-0", "EZUSB-1"}));
    EXPECT_EQ(transport.RememberedName(3), "EZUSB-1");
    EXPECT_EQ(transport.CurrentName(), "EZUSB-1");
    EXPECT_EQ(transport.SpareName(), "EZUSB-0");
    EXPECT_EQ(transport.Log(), "打开设备失败,请检查设备名是正确\r\n打开设备成功\r\n");
    SimulatedUsbController::ClearTrace();
    EXPECT_EQ(Link().OpenLink(3, 9600), 0);
    // The remembered name is tried first now, so the missing EZUSB-0 is not asked for again.
    EXPECT_EQ(OpenAttempts(), (std::vector<std::string>{"EZUSB-1"}));
    EXPECT_EQ(Link().SendData(Bytes{1}), 0);
}

TEST_F(Transport, NoDeviceOpensUnderEitherName) {
    // The device present has a name that port 1 does not try, so both attempts fail and nothing is
    // remembered.
    Devices({{"EZUSB-5", "KMX7720 Driver", true}});
    EXPECT_EQ(Link().OpenLink(1, 9600), 1);
    EXPECT_EQ(OpenAttempts(), (std::vector<std::string>{"EZUSB-0", "EZUSB-1"}));
    EXPECT_TRUE(Link().Transport().RememberedName(1).empty());
    EXPECT_FALSE(Link().Transport().IsOpen());
    win::SetClockRate(kTimeoutClockRate);
    EXPECT_EQ(Link().SendData(Bytes{1}), 1) << "the ENQ finds no device for three seconds";
    EXPECT_EQ(Shown(tessel::kTimeoutMessage), 1);
}

// Only a device whose description is exactly one of the controller's two is restarted.
TEST_F(Transport, RestartMatchesDescriptionsExactly) {
    struct Case {
        const char* description;
        bool hasNode;
        int restarts;
    };
    // A shortened or lengthened description must not match, and a matching one without a node
    // gives no restart either.
    const Case cases[] = {
        {"KMX7720 Driver", true, 1}, {"KX Slave USB(68013A) Driver", true, 1}, {"", true, 0},
        {"KMX7720", true, 0},        {"KMX7720 Driver (2)", true, 0},          {"KMX7720 Driver", false, 0},
    };
    for (const Case& c : cases) {
        // The unrelated device stands first, so the search has to go past it. The open must
        // succeed with or without a restart.
        Devices({{"", "Other Device", true}, {"EZUSB-0", c.description, c.hasNode}});
        SimulatedUsbController::ClearTrace();
        EXPECT_EQ(Link().OpenLink(1, 9600), 0) << c.description;
        EXPECT_EQ(Restarts(), c.restarts) << '"' << c.description << '"';
    }
}

TEST_F(Transport, ShortMessagesGoBehindTheirLength) {
    OpenPort();
    tessel::UsbTransport& transport = Link().Transport();
    const Bytes page254(254, 9), page255(255, 9), page600(600, 9);
    // The result counts bytes on the wire: 254 gains a length byte and gives 255, while 255 goes
    // out bare and gives the same number.
    EXPECT_EQ(transport.BulkWrite(page254.data(), page254.size()), 255u);
    EXPECT_EQ(transport.BulkWrite(page255.data(), page255.size()), 255u);
    EXPECT_EQ(transport.BulkWrite(page600.data(), page600.size()), 600u);
    std::vector<size_t> sizes;
    for (const Bytes& write : Writes()) sizes.push_back(write.size());
    // The 600 bytes are split into 512 and 88, and the short rest gets no length byte of its own.
    EXPECT_EQ(sizes, (std::vector<size_t>{255, 255, 512, 88}));
    transport.Close();
    EXPECT_EQ(transport.BulkWrite(page254.data(), page254.size()), 0u);
}

// A read that hangs is aborted by the watchdog and comes back empty; closing ends the thread.
TEST_F(Transport, WatchdogAbortsAHungReadAndEndsWithTheDevice) {
    OpenPort();
    tessel::UsbTransport& transport = Link().Transport();
    win::SetClockRate(kTimeoutClockRate);
    uint8_t read[drv::kUsbBulkPacket];
    const uint32_t start = win::GetTickCount();
    EXPECT_EQ(transport.BulkRead(read), 0u);
    // The unsigned difference stays right even if the tick count wraps. At this clock rate 6000 ms
    // are about 240 ms of real time.
    EXPECT_GE(win::GetTickCount() - start, 6000u);
    win::SetClockRate(1.0);
    // Must hold before the pointer is used below; the watchdog exists only while the device is
    // open.
    ASSERT_NE(transport.Watchdog(), nullptr);
    // A starved test thread may let the watchdog abort once more before the read is over.
    EXPECT_GE(transport.Watchdog()->Aborts(), 1);
    EXPECT_TRUE(Transfers(drv::UsbTraceKind::Read).empty());
    // The read ends with the first pipe's abort, while the watchdog goes on to the second.
    const auto abortedPipes = [] {
        std::vector<uint32_t> pipes;
        for (const drv::UsbTraceRecord& record : SimulatedUsbController::Trace())
            if (record.kind == drv::UsbTraceKind::Abort) pipes.push_back(record.value);
        return pipes;
    };
    std::vector<uint32_t> aborted = abortedPipes();
    // Waits in real time, at most 2000 times 5 ms or about ten seconds, for the second abort to
    // reach the trace.
    for (int tries = 0; aborted.size() < 2 && tries < 2000; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        aborted = abortedPipes();
    }
    // Stops the test here if fewer than two aborts came, since the next line reads two elements.
    ASSERT_GE(aborted.size(), 2u);
    EXPECT_EQ(std::vector<uint32_t>(aborted.begin(), aborted.begin() + 2), (std::vector<uint32_t>{3, 1}));
    transport.Close();
    EXPECT_EQ(transport.Watchdog(), nullptr);
    EXPECT_EQ(SimulatedUsbController::OpenDevices(), 0);
}

TEST_F(Transport, WatchdogStaysQuietBetweenTransfers) {
    // Atomic because the callback can run on the watchdog's thread, and declared outside the block
    // so that it outlives the watchdog.
    std::atomic<int> aborts = 0;
    {
        kmxusb::TransferWatchdog watchdog([&] { ++aborts; });
        win::SetClockRate(1000.0);
        watchdog.Resume();
        watchdog.Suspend();
        // 20 seconds on the simulated clock pass while the watchdog is suspended, well beyond the
        // 6 after which the hung read was given up.
        const uint32_t start = win::GetTickCount();
        while (win::GetTickCount() - start < 20000) win::Sleep(1000);
    }
    // Read after the block has destroyed the watchdog, so no late abort can be missed.
    EXPECT_EQ(aborts.load(), 0);
}

}  // namespace
}  // namespace tessel_test
