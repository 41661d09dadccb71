#pragma once
// The face of the EZ-USB generic driver, all that the USB link library and the version tool see
// of it: the present devices of the USB setup class with their descriptions, the restart of one,
// opening a device by path ("\\.\EZUSB-0" .. "\\.\EZUSB-8") or by name, the driver's requests and
// closing.
//
// Two ends serve the face. A device of the controller's vendor and product ids (SetUsbHardwareIds)
// that libusb finds is served by the real-device end; otherwise the simulated controller of
// SimulatedUsbController.h serves it, as every test does.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace drv {

using UsbHandle = intptr_t;
constexpr UsbHandle kInvalidUsbHandle = -1;

constexpr const char* kUsbSetupClass = "{36FC9E60-C465-11CF-8056-444553540000}";
constexpr const char* kUsbDevicePathPrefix = "\\\\.\\";

// The driver's requests. Bulk transfers and the pipe abort take the pipe number as one 32-bit
// word; the two version requests take a UsbVendorRequestBlock.
constexpr uint32_t kIoctlUsbBulkWrite = 0x222051;
constexpr uint32_t kIoctlUsbBulkRead = 0x22204E;
constexpr uint32_t kIoctlUsbAbortPipe = 0x22203D;
constexpr uint32_t kIoctlUsbVendorRequest = 0x222059;
constexpr uint32_t kIoctlUsbDriverVersion = 0x222074;

constexpr uint32_t kUsbWritePipe = 1;
constexpr uint32_t kUsbReadPipe = 3;
constexpr size_t kUsbBulkPacket = 512;  // the most one bulk read returns
constexpr uint8_t kUsbFirmwareVersionRequest = 0xB6;

#pragma pack(push, 1)
struct UsbVendorRequestBlock {
    uint8_t direction = 1;    // 1: device to host
    uint8_t requestType = 2;  // 2: vendor
    uint8_t recipient = 0;    // 0: the device
    uint8_t reserved = 0;
    uint8_t request = kUsbFirmwareVersionRequest;
    uint8_t padding = 0;
    uint16_t value = 0;
    uint16_t index = 0xBEEF;
};
#pragma pack(pop)
static_assert(sizeof(UsbVendorRequestBlock) == 10);

struct UsbDeviceEntry {
    std::string description;
    bool hasNode = true;  // false: a device entry without a device node, which cannot be restarted
};

struct UsbHardwareId {
    uint16_t vendor = 0;
    uint16_t product = 0;
};

// The ids the real-device end looks for; none (the default) leaves every device to the
// simulated controller.
void SetUsbHardwareIds(const std::vector<UsbHardwareId>& ids);

// The present devices of a setup class, in enumeration order.
std::vector<UsbDeviceEntry> PresentUsbDevices(const std::string& setupClass);
// Disables and enables the device at `index` of PresentUsbDevices; false when it has no node.
bool RestartUsbDevice(const std::string& setupClass, size_t index);

// A device path or name; kInvalidUsbHandle when no device answers to it.
UsbHandle OpenUsbDevice(const std::string& path);
// False when the request failed; `returned` holds the bytes taken (writes) or given (reads).
// A transfer aborted by kIoctlUsbAbortPipe from another handle succeeds with 0 bytes.
bool UsbDeviceIoControl(UsbHandle handle, uint32_t code, const void* in, size_t inSize, void* out, size_t outSize,
                        size_t* returned);
bool CloseUsbDevice(UsbHandle handle);

// The device name of a path: what follows the last backslash.
std::string UsbDeviceName(const std::string& path);

}  // namespace drv
