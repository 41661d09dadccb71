#pragma once
// The USB controller behind the driver face of UsbIo.h, simulated in the process.
//
// Each open device is one socketpair(AF_UNIX, SOCK_SEQPACKET), so that every bulk transfer is
// one record, as on the wire, and the controller serves it on a thread of its own: it answers the
// ENQ, EOT, ACK and NAK handshake, checks the host's frames by their checksum, replies with a
// status and a checksum (a reply longer than a bulk packet in two records), answers the vendor
// request for its USB firmware version and keeps a store of files. A pipe abort wakes a transfer
// blocked on that pipe. Tests shape the devices, set answers, inject faults and read the trace.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace drv {

struct SimulatedUsbDevice {
    std::string name = "EZUSB-0";  // the driver's device name; empty: present but never opens
    std::string description = "KMX7720 Driver";
    bool hasNode = true;
};

struct UsbControllerOptions {
    std::vector<SimulatedUsbDevice> devices{SimulatedUsbDevice{}};
    std::array<uint8_t, 4> firmwareVersion{1, 2, 0, 3};
    std::array<uint8_t, 4> driverVersion{1, 0, 0, 8};
    size_t fileCapacity = 16;  // stored files before a new one is answered "full" (129)
};

enum class UsbFault {
    HangTransfer,        // the next bulk write hangs until its pipe is aborted
    Silence,             // the controller ignores the next host records, one per count
    NakAfterFrame,       // a good frame is answered with NAK and then nothing
    BadReplyChecksum,    // a reply goes out with a wrong checksum; sent again after the host's NAK
    ShortPage,           // the next bulk write takes half its bytes and the driver then takes none
    Unplug,              // every device goes away: transfers fail, blocked ones return, nothing opens
    HangVersionRequest,  // the next version request hangs until the read pipe is aborted, then gives nothing
};

enum class UsbTraceKind { Open, Write, Read, Abort, VendorRequest, Restart };

struct UsbTraceRecord {
    UsbTraceKind kind = UsbTraceKind::Write;
    std::string device;          // the device name (Restart: its description)
    uint32_t value = 0;          // Write, Read, Abort: the pipe; Open: 1 opened, 0 refused;
                                 // VendorRequest: the control code
    std::vector<uint8_t> bytes;  // what went over the pipe
    uint32_t tick = 0;           // win::GetTickCount when it happened
};

struct StoredUsbFile {
    std::array<uint8_t, 11> nameField{};
    uint32_t size = 0;
    std::vector<uint8_t> bytes;
};

class SimulatedUsbController {
public:
    // Shape of the devices from now on; Reset() also closes nothing but clears faults, answers,
    // the store and the trace.
    static void Configure(const UsbControllerOptions& options);
    static void Reset();

    static void InjectFault(UsbFault fault, int times = 1);
    // The next `times` requests of message type `type` are answered with `status` and no payload,
    // without their effect on the store.
    static void SetStatus(uint8_t type, uint8_t status, int times = 1);
    // Payloads of the next replies to type 16 (commands and data), one per reply; an empty
    // queue answers an empty payload.
    static void QueueReply(std::vector<uint8_t> payload);

    static std::vector<UsbTraceRecord> Trace();
    static void ClearTrace();
    static std::vector<StoredUsbFile> Files();
    static void SetFiles(std::vector<StoredUsbFile> files);
    static int OpenDevices();
};

}  // namespace drv
