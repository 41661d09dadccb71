#pragma once
// What serves the USB driver face: the simulated controller or the real-device end. Handles are
// the end's own; the face maps them to its handles.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/drivers/UsbIo.h"

namespace drv::detail {

class UsbEnd {
public:
    virtual ~UsbEnd() = default;
    virtual std::vector<UsbDeviceEntry> Present() = 0;
    virtual bool Restart(size_t index) = 0;
    // The device of a driver name ("EZUSB-0"); -1 when none answers.
    virtual intptr_t Open(const std::string& name) = 0;
    virtual bool Control(intptr_t handle, uint32_t code, const void* in, size_t inSize, void* out, size_t outSize,
                         size_t* returned) = 0;
    virtual void Close(intptr_t handle) = 0;
};

UsbEnd& SimulatedUsbEnd();
// The real-device end when libusb sees a device of one of the ids, else null.
UsbEnd* RealUsbEnd(const std::vector<UsbHardwareId>& ids);

// The pipe number a bulk or abort request carries; 0 when the input is too short.
uint32_t PipeOf(const void* in, size_t inSize);

}  // namespace drv::detail
