#pragma once
// The face of the PCI controller's kernel driver, all that the controller library sees of it:
// enumerating the device interfaces of its class, opening a device by path or by name, the
// driver's control codes, closing, and the last error of the calling thread.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace drv {

using DeviceHandle = intptr_t;
constexpr DeviceHandle kInvalidDeviceHandle = -1;

constexpr const char* kBoardInterfaceClass = "{63DB4B70-A62E-43A7-AD94-14DE4C74719A}";
constexpr const char* kBoardDeviceName = "\\\\.\\kmx40ls";

// The driver's control codes; every input buffer is the board index as one 32-bit word.
constexpr uint32_t kIoctlOpenCheck = 0x222004;        // out: status, value
constexpr uint32_t kIoctlConfiguration = 0x22200C;    // out: 64-byte block, status
constexpr uint32_t kIoctlRegionAddresses = 0x222028;  // out: RegionAddresses
constexpr uint32_t kIoctlRelease = 0x22202C;          // out: status

struct OpenCheckReply {
    int32_t status = 0;
    int32_t value = 0;
};

struct ConfigurationReply {
    uint8_t block[64] = {};
    int32_t status = 0;
};

// The four memory regions' addresses are 64 bits wide here: a pointer of this process.
struct RegionAddresses {
    uint64_t bar[4] = {};
    int32_t unused[2] = {};
    int32_t status = 0;
};

struct ReleaseReply {
    int32_t status = 0;
};

// Last errors, as the Win32 codes.
constexpr uint32_t kErrorSuccess = 0;
constexpr uint32_t kErrorFileNotFound = 2;
constexpr uint32_t kErrorInvalidHandle = 6;
constexpr uint32_t kErrorGenFailure = 31;
constexpr uint32_t kErrorInvalidFunction = 1;

// The device paths of the present interfaces of a class.
std::vector<std::string> PresentDeviceInterfaces(const std::string& interfaceClass);
// A device path or the device name; kInvalidDeviceHandle when nothing answers.
DeviceHandle OpenDevice(const std::string& path);
// False when the call failed (then LastDeviceError says why).
bool DeviceIoControl(DeviceHandle handle, uint32_t code, const void* in, size_t inSize, void* out, size_t outSize,
                     size_t* returned);
bool CloseDevice(DeviceHandle handle);
// Called by a host thread between two looks at the board memory while it waits for the board:
// a board without a processor of its own (the simulated one) takes a turn of its firmware on
// the caller's thread. True when it did; false when the caller should give the processor away.
bool LendDeviceTurn();
// Called by a host thread after it wrote board words that the firmware acts on by itself (the
// reset words, the start words): a board whose firmware rests while it has nothing to do (the
// simulated one) looks at once. The mail needs no call: the host lends turns while it waits for
// the answer, and a lent turn wakes the board when it leaves motion to run.
void NotifyDevice();
uint32_t LastDeviceError();

}  // namespace drv
