/*
 * Passes the driver calls on to either the real-device end or the simulation, and gives callers
 * handle numbers of its own. OpenUsbDevice chooses the end and the handle map remembers that
 * choice, so later control and close calls reach the same end even if the hardware ids have
 * changed. One mutex guards the ids and the map, and it is not held during calls into an end,
 * since those can block.
 */
#include "platform/drivers/UsbIo.h"

#include <cstring>
#include <map>
#include <mutex>

#include "platform/drivers/UsbEnd.h"

namespace drv {
namespace {

struct HeldUsbDevice {
    detail::UsbEnd* end = nullptr;
    intptr_t handle = -1;
};

struct Face {
    std::mutex mutex;
    std::vector<UsbHardwareId> ids;
    std::map<UsbHandle, HeldUsbDevice> handles;
    UsbHandle next = 1;
};

Face& TheFace() {
    static Face face;
    return face;
}

// A present controller of the ids is served by the real end; everything else by the simulation.
detail::UsbEnd& ChooseEnd() {
    Face& face = TheFace();
    std::vector<UsbHardwareId> ids;
    {
        std::lock_guard lock(face.mutex);
        // Copied so that the search for a device runs without the mutex.
        ids = face.ids;
    }
    if (detail::UsbEnd* real = ids.empty() ? nullptr : detail::RealUsbEnd(ids)) return *real;
    return detail::SimulatedUsbEnd();
}

// Copies the entry out, so a transfer that blocks leaves other threads free to abort or close.
bool Find(UsbHandle handle, HeldUsbDevice* device) {
    Face& face = TheFace();
    std::lock_guard lock(face.mutex);
    const auto found = face.handles.find(handle);
    if (found == face.handles.end()) return false;
    *device = found->second;
    return true;
}

}  // namespace

namespace detail {

uint32_t PipeOf(const void* in, size_t inSize) {
    uint32_t pipe = 0;
    if (in && inSize >= sizeof pipe) std::memcpy(&pipe, in, sizeof pipe);
    return pipe;
}

}  // namespace detail

void SetUsbHardwareIds(const std::vector<UsbHardwareId>& ids) {
    Face& face = TheFace();
    std::lock_guard lock(face.mutex);
    face.ids = ids;
}

std::vector<UsbDeviceEntry> PresentUsbDevices(const std::string& setupClass) {
    if (setupClass != kUsbSetupClass) return {};
    return ChooseEnd().Present();
}

bool RestartUsbDevice(const std::string& setupClass, size_t index) {
    return setupClass == kUsbSetupClass && ChooseEnd().Restart(index);
}

// Keeps what follows the last backslash: \\.\EZUSB-0 gives EZUSB-0, and a name without one is
// returned whole.
std::string UsbDeviceName(const std::string& path) {
    const size_t slash = path.find_last_of('\\');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

UsbHandle OpenUsbDevice(const std::string& path) {
    detail::UsbEnd& end = ChooseEnd();
    const intptr_t handle = end.Open(UsbDeviceName(path));
    if (handle < 0) return kInvalidUsbHandle;
    Face& face = TheFace();
    std::lock_guard lock(face.mutex);
    const UsbHandle ours = face.next++;
    face.handles[ours] = {&end, handle};
    return ours;
}

bool UsbDeviceIoControl(UsbHandle handle, uint32_t code, const void* in, size_t inSize, void* out, size_t outSize,
                        size_t* returned) {
    if (returned) *returned = 0;
    HeldUsbDevice device;
    if (!Find(handle, &device)) return false;
    // An end may leave the count untouched, as the simulation does for an aborted transfer, so it
    // starts at zero.
    size_t count = 0;
    const bool done = device.end->Control(device.handle, code, in, inSize, out, outSize, &count);
    if (returned) *returned = count;
    return done;
}

bool CloseUsbDevice(UsbHandle handle) {
    HeldUsbDevice device;
    {
        Face& face = TheFace();
        std::lock_guard lock(face.mutex);
        const auto found = face.handles.find(handle);
        if (found == face.handles.end()) return false;
        device = found->second;
        // The entry goes first, so of two threads closing the same handle just one passes it on.
        face.handles.erase(found);
    }
    device.end->Close(device.handle);
    return true;
}

}  // namespace drv
