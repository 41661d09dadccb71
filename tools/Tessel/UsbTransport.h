#pragma once
// The USB transport of the link library: the device names "EZUSB-0" .. "EZUSB-8", opening by
// port with a remembered name per port and a spare name, reopening, restarting the controller,
// bulk writes and reads through the driver face, and the watchdog around every transfer.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/drivers/UsbIo.h"
#include "tools/Kmx40Ver/TransferWatchdog.h"

namespace tessel {

constexpr int kFirstPort = 1;
constexpr int kLastPort = 8;
constexpr int kDeviceNames = 9;

class UsbTransport {
public:
    UsbTransport();
    ~UsbTransport();
    UsbTransport(const UsbTransport&) = delete;
    UsbTransport& operator=(const UsbTransport&) = delete;

    // Port 1 to 8; true when a device opened. Clears the link error flag.
    bool OpenByPort(int port);
    // The current name again, then the name with its last digit swapped; the error flag stays.
    bool Reopen();
    void Close();
    // Disables and enables the first present controller whose description is one of the two the
    // controller's driver gives.
    void RestartController();

    // The bytes the driver took, the length byte of a short message included; 0 when closed.
    size_t BulkWrite(const uint8_t* message, size_t length);
    // One bulk read of at most a bulk packet into `into`; the bytes returned, 0 when closed.
    size_t BulkRead(uint8_t* into);

    bool IsOpen() const { return open_; }
    const std::string& CurrentName() const { return currentName_; }
    const std::string& RememberedName(int port) const { return portNames_.at(static_cast<size_t>(port - kFirstPort)); }
    const std::string& SpareName() const { return spareName_; }
    const std::string& Log() const { return log_; }
    kmxusb::TransferWatchdog* Watchdog() const { return watchdog_.get(); }

private:
    bool OpenFile(const std::string& name);
    void ChooseSpareName();
    void StartWatchdog();
    void CloseHandle();
    bool Transfer(uint32_t code, uint32_t pipe, uint8_t* data, size_t length, size_t* done);

    bool open_ = false;
    drv::UsbHandle handle_ = drv::kInvalidUsbHandle;
    std::string currentName_;
    std::string log_;  // what the opens said; nothing reads it
    std::unique_ptr<kmxusb::TransferWatchdog> watchdog_;
    std::array<std::string, kLastPort> portNames_{};
    std::string spareName_;
    std::array<bool, kDeviceNames> inUse_{true};
};

// The driver name of a digit: "EZUSB-<digit>".
std::string DeviceName(int digit);

}  // namespace tessel
