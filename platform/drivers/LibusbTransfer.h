#pragma once
// The transfer loop of the real-device end, apart from libusb itself so that tests can drive it
// with a stand-in for libusb_bulk_transfer: short transfers, time-outs, a device gone.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace drv::detail {

// libusb_bulk_transfer's shape: endpoint, data, length, bytes transferred, time-out in
// milliseconds; answers a libusb error code (0 success).
using BulkTransferCall =
    std::function<int(uint8_t endpoint, uint8_t* data, int length, int* transferred, unsigned timeoutMilliseconds)>;

enum class TransferEnd {
    Done,     // all bytes out, or a read that returned what arrived
    Aborted,  // the pipe was aborted while the transfer waited: `bytes` is what went before
    Gone,     // the device went away
    Failed,   // any other libusb error
};

struct TransferOutcome {
    TransferEnd end = TransferEnd::Failed;
    size_t bytes = 0;
};

// libusb cannot be woken from another handle as the driver's pipe abort wakes a transfer, so the
// transfer waits in slices of this length and looks at `abort` between them.
constexpr unsigned kTransferSliceMilliseconds = 100;

// Writes all `length` bytes (an OUT endpoint), or reads at most `length` and returns at the first
// data (an IN endpoint, bit 7 of the endpoint set), until done, aborted or failed.
TransferOutcome RunBulkTransfer(const BulkTransferCall& call, uint8_t endpoint, uint8_t* data, size_t length,
                                const std::atomic<bool>& abort);

}  // namespace drv::detail
