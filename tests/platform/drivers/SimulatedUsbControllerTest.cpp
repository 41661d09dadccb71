// The simulated USB controller through the driver face, and the real-device end's transfer loop
// through its seam.
#include <gtest/gtest.h>

#include <libusb.h>

#include <future>
#include <thread>

#include "platform/drivers/LibusbTransfer.h"
#include "platform/drivers/SimulatedUsbController.h"
#include "platform/drivers/UsbIo.h"

namespace {

using drv::SimulatedUsbController;

// Opens, reads and closes the simulated USB controller through the driver calls, and separately
// feeds the real-device transfer loop scripted answers. The controller's settings and faults are
// static state that the tests share, so the fixture resets them before and after each test.
// Handles opened through the fixture's helper are collected and closed in teardown, ahead of that
// reset. A test that needs other settings configures them before it opens a device. The transfer
// loop test uses neither fixture nor controller: a lambda stands in for the bulk call and walks a
// list of steps.
class UsbFace : public testing::Test {
protected:
    void SetUp() override { SimulatedUsbController::Reset(); }
    void TearDown() override {
        for (drv::UsbHandle handle : handles_) drv::CloseUsbDevice(handle);
        SimulatedUsbController::Reset();
    }
    drv::UsbHandle Open(const char* path) {
        const drv::UsbHandle handle = drv::OpenUsbDevice(path);
        // Failed opens are not kept, so a test that expects a refusal leaves nothing for teardown
        // to close.
        if (handle != drv::kInvalidUsbHandle) handles_.push_back(handle);
        return handle;
    }
    // Asks for at most one bulk packet. A count of 0 comes from an empty read as well as from a
    // failed one, so a caller that must tell them apart passes `ok`.
    static size_t Read(drv::UsbHandle handle, bool* ok = nullptr) {
        uint8_t bytes[drv::kUsbBulkPacket];
        size_t got = 0;
        const bool done =
            drv::UsbDeviceIoControl(handle, drv::kIoctlUsbBulkRead, &drv::kUsbReadPipe, 4, bytes, sizeof bytes, &got);
        if (ok) *ok = done;
        return got;
    }

private:
    std::vector<drv::UsbHandle> handles_;
};

TEST_F(UsbFace, VersionRequestsAnswerTheSettings) {
    drv::UsbControllerOptions options;
    options.firmwareVersion = {4, 3, 2, 1};
    options.driverVersion = {9, 8, 7, 6};
    SimulatedUsbController::Configure(options);
    const drv::UsbHandle handle = Open("\\\\.\\EZUSB-0");
    ASSERT_NE(handle, drv::kInvalidUsbHandle);
    struct Case {
        uint32_t code;
        uint8_t request;
        bool answers;
        std::vector<uint8_t> reply;
    };
    // The control code decides which version comes back: 0xB6 gives the firmware bytes with the
    // vendor code and the driver bytes with the driver version code.
    const Case cases[] = {
        {drv::kIoctlUsbVendorRequest, 0xB6, true, {4, 3, 2, 1}},
        {drv::kIoctlUsbVendorRequest, 0xB7, false, {}},
        {drv::kIoctlUsbDriverVersion, 0xB6, true, {9, 8, 7, 6}},
    };
    for (const Case& c : cases) {
        drv::UsbVendorRequestBlock block;
        block.request = c.request;
        uint8_t reply[512] = {};
        size_t got = 0;
        EXPECT_EQ(drv::UsbDeviceIoControl(handle, c.code, &block, sizeof block, reply, sizeof reply, &got), c.answers);
        // Only the first `got` bytes are compared, so the length is checked too: 4 for an answered
        // request, 0 for the refused one.
        EXPECT_EQ(std::vector<uint8_t>(reply, reply + got), c.reply);
    }
}

TEST_F(UsbFace, DevicesOpenByTheirNamesOnly) {
    drv::UsbControllerOptions options;
    // Both entries count as present, but only the first has a name to open and a node to restart.
    // The list replaces the default one, so EZUSB-0, which the other tests open, is refused here.
    options.devices = {{"EZUSB-2", "KMX7720 Driver", true}, {"", "", false}};
    SimulatedUsbController::Configure(options);
    EXPECT_EQ(Open("\\\\.\\EZUSB-0"), drv::kInvalidUsbHandle);
    EXPECT_NE(Open("\\\\.\\EZUSB-2"), drv::kInvalidUsbHandle);
    EXPECT_EQ(drv::PresentUsbDevices(drv::kUsbSetupClass).size(), 2u);
    EXPECT_TRUE(drv::PresentUsbDevices("{00000000-0000-0000-0000-000000000000}").empty());
    EXPECT_TRUE(drv::RestartUsbDevice(drv::kUsbSetupClass, 0));
    EXPECT_FALSE(drv::RestartUsbDevice(drv::kUsbSetupClass, 1)) << "no device node";
}

// A read blocked on an idle controller returns empty once its pipe is aborted from another
// handle, or fails once the device is unplugged; nothing opens after that.
TEST_F(UsbFace, BlockedReadWakesOnAbortAndUnplug) {
    const drv::UsbHandle handle = Open("\\\\.\\EZUSB-0");
    ASSERT_NE(handle, drv::kInvalidUsbHandle);
    // The abort round has to come first: an unplugged device stays gone, and no later round could
    // open it.
    for (const bool unplug : {false, true}) {
        std::promise<void> started;
        auto reading = std::async(std::launch::async, [&] {
            // This tells only that the thread runs, not that the read is already waiting.
            started.set_value();
            bool ok = false;
            const size_t got = Read(handle, &ok);
            return std::make_pair(ok, got);
        });
        started.get_future().wait();
        // A second handle for the abort, as the first one is busy in the read. It is opened while
        // the device is still plugged in, in both rounds.
        const drv::UsbHandle other = Open("\\\\.\\EZUSB-0");
        // The abort may come before the read waits: it is given again until the read returns.
        while (reading.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) {
            if (unplug) {
                SimulatedUsbController::InjectFault(drv::UsbFault::Unplug);
            } else {
                size_t none = 0;
                drv::UsbDeviceIoControl(other, drv::kIoctlUsbAbortPipe, &drv::kUsbReadPipe, 4, nullptr, 0, &none);
            }
        }
        const auto [ok, got] = reading.get();
        // Both rounds give 0 bytes, so only the success flag tells an aborted read (true) from an
        // unplugged device (false).
        EXPECT_EQ(ok, !unplug);
        EXPECT_EQ(got, 0u);
    }
    EXPECT_EQ(drv::OpenUsbDevice("\\\\.\\EZUSB-0"), drv::kInvalidUsbHandle);
}

// The stand-in answers each call of the loop in turn: (code, bytes transferred).
struct Step {
    int code;
    // Counts even beside an error code: a timed-out slice may have moved part of the data.
    int transferred;
};

TEST(LibusbTransferLoop, ShortTransfersTimeoutsAndAGoneDevice) {
    struct Case {
        const char* name;
        uint8_t endpoint;
        size_t length;
        std::vector<Step> steps;
        // Raises the abort flag from within the last scripted call, so the loop can notice it only
        // after that call's bytes are in.
        bool abortAfterSteps;
        drv::detail::TransferEnd end;
        size_t bytes;
        size_t calls;
    };
    using drv::detail::TransferEnd;
    // A write goes on until all is sent: 40, 0 and 60 bytes make 100 in three calls. A read is
    // done with the first data it gets, so 3 of 512 bytes end it even with a timeout code. Bytes
    // moved before an abort or a lost device are still reported, as the 30 and the 10 show.
    const Case cases[] = {
        {"write at once", 0x02, 100, {{0, 100}}, false, TransferEnd::Done, 100, 1},
        {"write in slices",
         0x02,
         100,
         {{LIBUSB_ERROR_TIMEOUT, 40}, {LIBUSB_ERROR_TIMEOUT, 0}, {0, 60}},
         false,
         TransferEnd::Done,
         100,
         3},
        {"read returns a short transfer",
         0x86,
         512,
         {{LIBUSB_ERROR_TIMEOUT, 0}, {0, 8}},
         false,
         TransferEnd::Done,
         8,
         2},
        {"read with data at a slice's end", 0x86, 512, {{LIBUSB_ERROR_TIMEOUT, 3}}, false, TransferEnd::Done, 3, 1},
        {"aborted while waiting",
         0x86,
         512,
         {{LIBUSB_ERROR_TIMEOUT, 0}, {LIBUSB_ERROR_TIMEOUT, 0}},
         true,
         TransferEnd::Aborted,
         0,
         2},
        {"write aborted part way", 0x02, 100, {{LIBUSB_ERROR_TIMEOUT, 30}}, true, TransferEnd::Aborted, 30, 1},
        {"device gone",
         0x02,
         100,
         {{LIBUSB_ERROR_TIMEOUT, 10}, {LIBUSB_ERROR_NO_DEVICE, 0}},
         false,
         TransferEnd::Gone,
         10,
         2},
        {"pipe error", 0x86, 512, {{LIBUSB_ERROR_PIPE, 0}}, false, TransferEnd::Failed, 0, 1},
    };
    for (const Case& c : cases) {
        std::atomic<bool> abort = false;
        size_t calls = 0;
        const drv::detail::BulkTransferCall call = [&](uint8_t endpoint, uint8_t*, int length, int* transferred,
                                                       unsigned timeout) {
            EXPECT_EQ(endpoint, c.endpoint);
            EXPECT_EQ(timeout, drv::detail::kTransferSliceMilliseconds);
            // Calls beyond the script get the last step again, so one call too many shows as a
            // wrong count and not as an exception from `at`.
            const Step step = c.steps.at(std::min(calls, c.steps.size() - 1));
            // A step must fit what the loop still asks for: after 40 of 100 bytes, the closing 60
            // just fit.
            EXPECT_LE(step.transferred, length) << c.name;
            *transferred = step.transferred;
            if (++calls == c.steps.size() && c.abortAfterSteps) abort = true;
            return step.code;
        };
        std::vector<uint8_t> data(c.length);
        const drv::detail::TransferOutcome outcome =
            drv::detail::RunBulkTransfer(call, c.endpoint, data.data(), data.size(), abort);
        EXPECT_EQ(outcome.end, c.end) << c.name;
        EXPECT_EQ(outcome.bytes, c.bytes) << c.name;
        EXPECT_EQ(calls, c.calls) << c.name;
    }
}

}  // namespace
