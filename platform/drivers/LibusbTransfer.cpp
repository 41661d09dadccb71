/*
 * Moves one buffer through the caller's bulk call in short slices, checking the abort flag before
 * each and adding up the bytes, so that every way out reports how far the transfer came.
 */
#include "platform/drivers/LibusbTransfer.h"

#include <libusb.h>

#include <algorithm>
#include <climits>

namespace drv::detail {

TransferOutcome RunBulkTransfer(const BulkTransferCall& call, uint8_t endpoint, uint8_t* data, size_t length,
                                const std::atomic<bool>& abort) {
    const bool reading = (endpoint & LIBUSB_ENDPOINT_IN) != 0;
    TransferOutcome outcome;
    // The second condition lets an empty transfer reach the device once.
    while (outcome.bytes < length || length == 0) {
        if (abort.load()) return {TransferEnd::Aborted, outcome.bytes};
        int transferred = 0;
        const size_t left = length - outcome.bytes;
        const int code = call(endpoint, data + outcome.bytes, static_cast<int>(std::min<size_t>(left, INT_MAX)),
                              &transferred, kTransferSliceMilliseconds);
        // Counted before the code is judged, since a timed-out slice may have moved data: a
        // 100-byte write that times out after 64 goes on at offset 64 with 36 left.
        outcome.bytes += static_cast<size_t>(std::max(transferred, 0));
        if (code == LIBUSB_ERROR_NO_DEVICE) return {TransferEnd::Gone, outcome.bytes};
        if (code != 0 && code != LIBUSB_ERROR_TIMEOUT) return {TransferEnd::Failed, outcome.bytes};
        // A read ends with the first data; a write with its last byte.
        if ((reading && outcome.bytes > 0) || (code == 0 && (reading || length == 0))) break;
    }
    outcome.end = TransferEnd::Done;
    return outcome;
}

}  // namespace drv::detail
