// The real-device end: a controller of the INF's vendor and product ids found by libusb. Its
// devices take the driver names in the order libusb lists them ("EZUSB-0" the first); the
// driver's pipe numbers count the endpoints of the first interface. No controller was attached
// while this was written: the transfer loop is tested through its seam only.
#include <libusb.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include "platform/drivers/LibusbTransfer.h"
#include "platform/drivers/UsbEnd.h"

namespace drv::detail {
namespace {

constexpr const char* kNamePrefix = "EZUSB-";
constexpr const char* kDescription = "KMX7720 Driver";
constexpr unsigned kControlTimeoutMilliseconds = 1000;
constexpr uint8_t kVendorIn = 0xC0;  // device to host, vendor, to the device

struct DeviceList {
    // Declared before count because count's initializer fills it through &list; in the opposite
    // order its own null initializer would run afterwards and lose the pointer. A failed listing
    // leaves a negative count, so loops over it do nothing.
    libusb_device** list = nullptr;
    ssize_t count = 0;
    explicit DeviceList(libusb_context* context) : count(libusb_get_device_list(context, &list)) {}
    ~DeviceList() {
        // The 1 also drops the list's reference on each device, so a device outlives the list only
        // if a further reference was taken, as Matching does.
        if (list) libusb_free_device_list(list, 1);
    }
    DeviceList(const DeviceList&) = delete;
    DeviceList& operator=(const DeviceList&) = delete;
};

// One opened controller, shared by the handles of its name, with the abort flags of its pipes.
struct OpenController {
    libusb_device_handle* handle = nullptr;
    std::vector<uint8_t> endpoints;  // pipe number -> endpoint address
    // One flag per direction, not per pipe. Control sets it on one thread while RunBulkTransfer
    // polls it on another, hence the atomic.
    std::atomic<bool> abortRead = false;
    std::atomic<bool> abortWrite = false;
    // Counts the handles Open gave out, changed under the end's mutex_. The shared_ptr's own count
    // would not do, since byName_ holds a share too and would keep it above zero.
    int refs = 0;
    // Runs when the last share goes, which can be later than Close if a transfer on another thread
    // still holds one. A null handle means libusb_open failed and there is nothing to release.
    ~OpenController() {
        if (!handle) return;
        libusb_release_interface(handle, 0);
        libusb_close(handle);
    }
};

class LibusbEnd final : public UsbEnd {
public:
    LibusbEnd() {
        // With a null context Matching finds no devices, so a failed start looks like a machine
        // without a controller.
        if (libusb_init(&context_) != 0) context_ = nullptr;
    }
    ~LibusbEnd() override {
        handles_.clear();
        if (context_) libusb_exit(context_);
    }

    void SetIds(const std::vector<UsbHardwareId>& ids) {
        std::lock_guard lock(mutex_);
        ids_ = ids;
    }

    bool AnyPresent() { return !Matching().empty(); }

    // Only the number of entries varies; an entry's position is the digit that Open expects after
    // the prefix.
    std::vector<UsbDeviceEntry> Present() override {
        return std::vector<UsbDeviceEntry>(Matching().size(), UsbDeviceEntry{kDescription, true});
    }

    bool Restart(size_t index) override {
        const std::vector<libusb_device*> devices = Matching();
        libusb_device_handle* handle = nullptr;
        // The index is checked first, so a stale or too large one never reaches libusb_open. This
        // handle is separate from those of Open and is closed whatever the reset answers.
        if (index >= devices.size() || libusb_open(devices[index], &handle) != 0) return false;
        const bool reset = libusb_reset_device(handle) == 0;
        libusb_close(handle);
        return reset;
    }

    intptr_t Open(const std::string& name) override {
        // Exactly one character may follow the prefix: "EZUSB-1" passes and gives index 1,
        // "EZUSB-10" is turned away.
        if (name.rfind(kNamePrefix, 0) != 0 || name.size() != std::strlen(kNamePrefix) + 1) return -1;
        const size_t index = static_cast<size_t>(name.back() - '0');
        // Called before the lock is taken because Matching locks the same mutex_, which is not
        // recursive; the other order would deadlock.
        const std::vector<libusb_device*> devices = Matching();
        std::lock_guard lock(mutex_);
        // The lookup creates an empty entry for a new name, which is why the failure path erases
        // it. A name already open shares its controller, and the device is not opened a second
        // time.
        std::shared_ptr<OpenController>& controller = byName_[name];
        if (!controller && index < devices.size()) controller = OpenDevice(devices[index]);
        if (!controller) {
            byName_.erase(name);
            return -1;
        }
        ++controller->refs;
        handles_[next_] = {name, controller};
        return next_++;
    }

    bool Control(intptr_t handle, uint32_t code, const void* in, size_t inSize, void* out, size_t outSize,
                 size_t* returned) override {
        // The copy keeps the controller alive through the call even if another thread closes the
        // handle. mutex_ is free again by then, so an abort can get in while a transfer waits.
        std::shared_ptr<OpenController> controller = Find(handle);
        if (!controller) return false;
        const uint32_t pipe = PipeOf(in, inSize);
        switch (code) {
        case kIoctlUsbBulkWrite:
            // For a write too, the payload travels in the out buffer; the in buffer only names the
            // pipe.
            return Bulk(*controller, pipe, controller->abortWrite, out, outSize, returned);
        case kIoctlUsbBulkRead:
            return Bulk(*controller, pipe, controller->abortRead, out, std::min(outSize, kUsbBulkPacket), returned);
        // Only raises the flag and returns without waiting; a running transfer notices it before
        // its next slice, so after about kTransferSliceMilliseconds at most.
        case kIoctlUsbAbortPipe:
            (pipe == kUsbReadPipe ? controller->abortRead : controller->abortWrite) = true;
            return true;
        case kIoctlUsbVendorRequest:
            return Vendor(*controller, in, inSize, out, outSize, returned);
        case kIoctlUsbDriverVersion:
            return LibraryVersion(out, outSize, returned);
        default:
            return false;
        }
    }

    void Close(intptr_t handle) override {
        std::lock_guard lock(mutex_);
        const auto found = handles_.find(handle);
        if (found == handles_.end()) return;
        // Taking the name away at zero makes the next Open of it open the device afresh. It comes
        // before the handle's erase because it still reads the name stored there.
        if (--found->second.controller->refs == 0) byName_.erase(found->second.name);
        handles_.erase(found);
    }

private:
    struct Handle {
        std::string name;
        std::shared_ptr<OpenController> controller;
    };

    // Lists the devices whose vendor and product both match an id, in libusb's order. The pointers
    // hold until the next call, which takes its new references before dropping the old, so a
    // device in both lists is never freed between.
    std::vector<libusb_device*> Matching() {
        std::lock_guard lock(mutex_);
        std::vector<libusb_device*> found;
        if (!context_) return found;
        DeviceList devices(context_);
        for (ssize_t i = 0; i < devices.count; ++i) {
            libusb_device_descriptor descriptor{};
            if (libusb_get_device_descriptor(devices.list[i], &descriptor) != 0) continue;
            for (const UsbHardwareId& id : ids_)
                if (id.vendor == descriptor.idVendor && id.product == descriptor.idProduct)
                    found.push_back(libusb_ref_device(devices.list[i]));
        }
        // The references taken above keep the devices once the list goes; the caller's use is
        // short, so they are dropped on the next call.
        for (libusb_device* device : held_) libusb_unref_device(device);
        held_ = found;
        return found;
    }

    static std::shared_ptr<OpenController> OpenDevice(libusb_device* device) {
        auto controller = std::make_shared<OpenController>();
        if (libusb_open(device, &controller->handle) != 0) {
            // Cleared so that the destructor does not release or close a handle that was never
            // opened.
            controller->handle = nullptr;
            return nullptr;
        }
        // Has to precede the claim, since libusb detaches the kernel's driver while claiming and
        // attaches it again on release.
        libusb_set_auto_detach_kernel_driver(controller->handle, 1);
        if (libusb_claim_interface(controller->handle, 0) != 0) return nullptr;
        libusb_config_descriptor* config = nullptr;
        // Without a descriptor the endpoint list stays empty: the controller still opens and takes
        // vendor requests, but Bulk refuses every pipe.
        if (libusb_get_active_config_descriptor(device, &config) == 0) {
            const libusb_interface_descriptor& setting = config->interface[0].altsetting[0];
            for (int i = 0; i < setting.bNumEndpoints; ++i)
                controller->endpoints.push_back(setting.endpoint[i].bEndpointAddress);
            libusb_free_config_descriptor(config);
        }
        return controller;
    }

    std::shared_ptr<OpenController> Find(intptr_t handle) {
        std::lock_guard lock(mutex_);
        const auto found = handles_.find(handle);
        return found == handles_.end() ? nullptr : found->second.controller;
    }

    static bool Bulk(OpenController& controller, uint32_t pipe, std::atomic<bool>& abort, void* data, size_t length,
                     size_t* returned) {
        if (pipe >= controller.endpoints.size() || !data) return false;
        // Drops an abort left from a time when nothing was running, which would otherwise end this
        // transfer before its first byte.
        abort = false;
        const BulkTransferCall call = [&](uint8_t endpoint, uint8_t* bytes, int count, int* transferred,
                                          unsigned timeout) {
            return libusb_bulk_transfer(controller.handle, endpoint, bytes, count, transferred, timeout);
        };
        const TransferOutcome outcome =
            RunBulkTransfer(call, controller.endpoints[pipe], static_cast<uint8_t*>(data), length, abort);
        *returned = outcome.bytes;
        // An aborted transfer counts as success, with the bytes moved so far in *returned.
        return outcome.end == TransferEnd::Done || outcome.end == TransferEnd::Aborted;
    }

    static bool Vendor(OpenController& controller, const void* in, size_t inSize, void* out, size_t outSize,
                       size_t* returned) {
        UsbVendorRequestBlock block;
        if (!in || inSize < sizeof block || !out) return false;
        std::memcpy(&block, in, sizeof block);
        // The length field of a control transfer has 16 bits, so a buffer of 70000 bytes asks for
        // 65535. A shorter answer is no failure; its size goes to *returned.
        const int got = libusb_control_transfer(
            controller.handle, kVendorIn, block.request, block.value, block.index, static_cast<unsigned char*>(out),
            static_cast<uint16_t>(std::min<size_t>(outSize, 0xFFFF)), kControlTimeoutMilliseconds);
        if (got < 0) return false;
        *returned = static_cast<size_t>(got);
        return true;
    }

    // The driver's version stands for libusb's here.
    static bool LibraryVersion(void* out, size_t outSize, size_t* returned) {
        const libusb_version* version = libusb_get_version();
        // Each part keeps its low 8 bits, so 300 would become 44. A caller with room for 2 bytes
        // gets major and minor.
        const uint8_t bytes[4] = {static_cast<uint8_t>(version->major), static_cast<uint8_t>(version->minor),
                                  static_cast<uint8_t>(version->micro), static_cast<uint8_t>(version->nano)};
        if (!out) return false;
        *returned = std::min(outSize, sizeof bytes);
        std::memcpy(out, bytes, *returned);
        return true;
    }

    std::mutex mutex_;
    libusb_context* context_ = nullptr;
    std::vector<UsbHardwareId> ids_;
    std::vector<libusb_device*> held_;
    std::map<std::string, std::shared_ptr<OpenController>> byName_;
    std::map<intptr_t, Handle> handles_;
    // Starts at 1 and only grows, so a handle is never mistaken for Open's -1 and a closed number
    // does not come back.
    intptr_t next_ = 1;
};

}  // namespace

// A libusb context runs a device-event thread for as long as it lives, so the question whether a
// controller is present at all is asked through a context of its own that ends with the answer:
// a program on a machine without the controller carries no thread of libusb's.
bool AnyControllerPresent(const std::vector<UsbHardwareId>& ids) {
    libusb_context* context = nullptr;
    if (libusb_init(&context) != 0) return false;
    bool found = false;
    {
        // The inner scope frees the list before libusb_exit ends the context it came from.
        DeviceList devices(context);
        for (ssize_t i = 0; i < devices.count && !found; ++i) {
            libusb_device_descriptor descriptor{};
            if (libusb_get_device_descriptor(devices.list[i], &descriptor) != 0) continue;
            for (const UsbHardwareId& id : ids)
                found = found || (id.vendor == descriptor.idVendor && id.product == descriptor.idProduct);
        }
    }
    libusb_exit(context);
    return found;
}

// The static end, with its lasting context, is made only once a probe has found a controller.
// Later calls probe again and replace the ids, which must be set before AnyPresent compares
// against them.
UsbEnd* RealUsbEnd(const std::vector<UsbHardwareId>& ids) {
    if (!AnyControllerPresent(ids)) return nullptr;
    static LibusbEnd end;
    end.SetIds(ids);
    return end.AnyPresent() ? &end : nullptr;
}

}  // namespace drv::detail
