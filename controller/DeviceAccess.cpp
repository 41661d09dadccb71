/*
 * Opens a board through its kernel driver, hands out the addresses of its memory regions and
 * restarts its processor. Each board index has an entry in one mutex-guarded table:
 * open_board_device fills it, board_addresses copies from it, and close_board_device empties it.
 * DeviceHolder strings these together for board 0: lock, open, look up the addresses, attach the
 * mailbox, reset. Its release() runs the way back, and a failure after the open goes through it
 * too. Registers are reached as 32-bit words in region 0.
 */
#include "controller/DeviceAccess.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>

#include "controller/BoardMailbox.h"
#include "controller/ErrorReport.h"
#include "platform/drivers/DeviceIo.h"
#include "platform/drivers/SimulatedBoard.h"
#include "platform/ui/ModalRunner.h"
#include "platform/win/Clock.h"
#include "shell/settings/MessagePump.h"

namespace kmx {

namespace {

constexpr int kResetStepMilliseconds = 250;
constexpr int64_t kResetAnswerSeconds = 3;
constexpr uint32_t kBoardAlive = 0x5555;

struct DeviceObject {
    int index = 0;
    std::array<uint8_t, 64> configuration{};
    BoardRegions regions{};
    bool hasRegions = false;
};

// The two fields vary independently: when no driver is found, open_board_device still stores a
// device object beside an invalid handle.
struct DeviceEntry {
    drv::DeviceHandle handle = drv::kInvalidDeviceHandle;
    std::unique_ptr<DeviceObject> device;
};

// The table, the mailbox and the holder are built while the library loads (OnLibraryLoad), so
// they are destroyed after the library's unload, which releases the board through them, and go
// with the library when dlclose unloads it.
struct DeviceTable {
    std::mutex mutex;
    // Index 16 is valid, so the array needs 17 entries.
    std::array<DeviceEntry, kMaxBoardIndex + 1> entries;
};

DeviceTable& Table() {
    static DeviceTable table;
    return table;
}

bool ValidIndex(int index) { return index >= 0 && index <= kMaxBoardIndex; }

// True means that the call itself went through. The driver's own verdict is in reply.status, which
// callers have to test as well.
template <typename Reply>
bool Control(drv::DeviceHandle handle, uint32_t code, int index, Reply& reply) {
    const int32_t in = index;
    size_t returned = 0;
    return drv::DeviceIoControl(handle, code, &in, sizeof in, &reply, sizeof reply, &returned);
}

void ShowWarning(const std::string& text) { ShowLibraryBox(text, MB_ICONWARNING); }

// The driver's handle on an NT-family system: the first present interface of the board's class,
// whatever the board index.
drv::DeviceHandle OpenDriver() {
    const std::vector<std::string> interfaces = drv::PresentDeviceInterfaces(drv::kBoardInterfaceClass);
    if (interfaces.empty()) return drv::kInvalidDeviceHandle;
    return drv::OpenDevice(interfaces.front());
}

uint32_t* Bar0(const BoardRegions& regions) { return reinterpret_cast<uint32_t*>(regions[0]); }

// `word` counts 32-bit words, not bytes: word 2 is at byte offset 8. Atomic stores keep the
// register writes in program order. Region 0 must be non-zero, which a successful board_addresses
// guarantees.
std::atomic_ref<uint32_t> BoardWord(const BoardRegions& regions, int word) {
    return std::atomic_ref<uint32_t>(Bar0(regions)[word]);
}

}  // namespace

std::string DriverErrorText(int code) {
    switch (code) {
    case -1:
        return "Invalid region detected";
    case -2:
        return "Invalid Local processor address detected";
    case -3:
        return "Region was totally obscured by another";
    case -4:
        return "Bad page table detected";
    case -5:
        return "Memory allocation error";
    case -6:
        return "Memory alread allocated.  Must deallocate before allocating.";
    case -7:
        return "Driver is not resident";
    case -8:
        return "Invalid comem ID";
    case -9:
        return "Device not found";
    case -10:
        return "Unknown error code detected";
    default:
        return "An error was reported that is not in our table";
    }
}

// Expects a closed entry, since the old handle is replaced without being closed. kDeviceDone says
// that the driver handle is open, not that the board's addresses were obtained; board_addresses
// answers kBadBoardIndex when they are missing.
int open_board_device(int index) {
    if (!ValidIndex(index)) return kBadBoardIndex;
    std::lock_guard lock(Table().mutex);
    DeviceEntry& entry = Table().entries[index];
    entry.handle = OpenDriver();
    if (entry.handle != drv::kInvalidDeviceHandle) {
        drv::OpenCheckReply check;
        if (Control(entry.handle, drv::kIoctlOpenCheck, index, check) && check.status != 0) {
            drv::CloseDevice(entry.handle);
            entry.handle = drv::kInvalidDeviceHandle;
            return kBadBoardIndex;
        }
    }
    auto device = std::make_unique<DeviceObject>();
    device->index = index;
    // The lambda lets a failed check skip the mapping by returning, while the device object is
    // still stored below.
    [&] {
        drv::OpenCheckReply check;
        if (Control(entry.handle, drv::kIoctlOpenCheck, index, check) && check.status != 0) return;
        drv::ConfigurationReply configuration;
        const bool configured = Control(entry.handle, drv::kIoctlConfiguration, index, configuration);
        // A call that fails with kErrorInvalidFunction brings no warning, and a missing
        // configuration does not stop the lookup of the addresses.
        if (configured && configuration.status == 0)
            std::copy(std::begin(configuration.block), std::end(configuration.block), device->configuration.begin());
        else if (configured || drv::LastDeviceError() != drv::kErrorInvalidFunction) {
            char text[64];
            // %x prints hexadecimal: index 16 appears as 10.
            std::snprintf(text, sizeof text, "Comem device number %x was not found.", static_cast<unsigned>(index));
            ShowWarning(text);
        }
        drv::RegionAddresses addresses;
        if (Control(entry.handle, drv::kIoctlRegionAddresses, index, addresses) && addresses.status == 0) {
            std::copy(std::begin(addresses.bar), std::end(addresses.bar), device->regions.begin());
            // A zero first address counts as no addresses, because the registers and the mailbox
            // are reached through region 0.
            device->hasRegions = addresses.bar[0] != 0;
        } else if (drv::LastDeviceError() != drv::kErrorInvalidFunction) {
            ShowWarning(DriverErrorText(addresses.status) + " while " + "creating linear pointers to BARs.");
        }
    }();
    entry.device = std::move(device);
    if (entry.handle == drv::kInvalidDeviceHandle) return kNoDriverHandle;
    return kDeviceDone;
}

int board_addresses(int index, BoardRegions& regions) {
    if (!ValidIndex(index)) return kBadBoardIndex;
    std::lock_guard lock(Table().mutex);
    const DeviceObject* device = Table().entries[index].device.get();
    if (!device || !device->hasRegions) return kBadBoardIndex;
    regions = device->regions;
    return kDeviceDone;
}

void close_board_device(int index) {
    if (!ValidIndex(index)) return;
    std::lock_guard lock(Table().mutex);
    DeviceEntry& entry = Table().entries[index];
    if (entry.handle != drv::kInvalidDeviceHandle) drv::CloseDevice(entry.handle);
    entry.handle = drv::kInvalidDeviceHandle;
    entry.device.reset();
}

int release_board_device(int index) {
    if (!ValidIndex(index)) return kBadBoardIndex;
    std::lock_guard lock(Table().mutex);
    const DeviceEntry& entry = Table().entries[index];
    if (entry.handle == drv::kInvalidDeviceHandle) return kNoDriverHandle;
    drv::ReleaseReply reply;
    if (!Control(entry.handle, drv::kIoctlRelease, index, reply)) return kControlCallFailed;
    return reply.status;
}

int reset_board(int index) {
    BoardRegions regions;
    // board_addresses drops the table lock before returning, so this function holds no lock during
    // its waits. The three pauses add up to 750 ms before the first look at the board's answer.
    if (board_addresses(index, regions) != kDeviceDone) return 1;
    BoardWord(regions, drv::kResetControlWord) = 3;
    drv::NotifyDevice();
    win::Sleep(kResetStepMilliseconds);
    BoardWord(regions, drv::kResetControlWord) = 1;
    BoardWord(regions, drv::kResetMaskWord) = 1023;
    BoardWord(regions, drv::kResetParameterWord) = 100881;
    drv::NotifyDevice();
    win::Sleep(kResetStepMilliseconds);
    BoardWord(regions, drv::kResetControlWord) = 0;
    drv::NotifyDevice();
    win::Sleep(kResetStepMilliseconds);
    // The low 16 bits decide: 0xABCD5555 counts as an answer.
    const auto answered = [&] { return (BoardWord(regions, drv::kBoardMailWord).load() & 0xFFFF) == kBoardAlive; };
    const int64_t start = win::CalendarSeconds();
    while (!answered()) {
        // Keeps this thread's windows responsive; message handlers can therefore run in the middle
        // of a reset.
        shell::PumpWaitingMessages();
        // A last look when the time is up: the board may have answered while this thread waited
        // for a processor between its look at the mail and its look at the clock.
        if (win::CalendarSeconds() - start > kResetAnswerSeconds && !answered()) {
            report_fatal_error(kDeviceStartFailed);
            return 2;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    BoardWord(regions, drv::kHostMailWord) = 0xAAAA;
    BoardWord(regions, drv::kStartWord) = 1023;
    drv::NotifyDevice();
    return 0;
}

DeviceHolder& BoardHolder() {
    // The table first: it outlives the holder, which releases the board through it.
    Table();
    static DeviceHolder holder;
    return holder;
}

int DeviceHolder::open() {
    // `||` stops at a failed Acquire, so the driver is not opened without the lock. Held() spares
    // a second Acquire when this holder already has it.
    if ((!lock_.Held() && !lock_.Acquire(0)) || open_board_device(0) != kDeviceDone) {
        lock_.Release();
        report_fatal_error(kDriverOpenFailed);
        return 1;
    }
    // A board that fails after it was opened is closed again, so that a later attempt starts
    // from a closed device.
    const auto fail = [this](int result) {
        release();
        return result;
    };
    BoardRegions regions;
    if (board_addresses(0, regions) != kDeviceDone) return fail(2);
    Mailbox().Attach(Bar0(regions));
    if (reset_board(0) != 0) return fail(3);
    // Set only after the reset. If the second lookup fails, fail() calls release(), which clears
    // the flag again.
    open_ = true;
    if (board_addresses(0, regions) != kDeviceDone) return fail(2);
    Mailbox().Attach(Bar0(regions));
    return 0;
}

// The handle is closed whatever the release answered: a handle kept open keeps the board's
// memory mapped in a library that no longer uses it.
void DeviceHolder::release() {
    // The release call needs the handle, so it precedes the close. The mailbox drops its pointer
    // before the handle behind that memory is closed, and the lock goes last, so that another
    // program cannot take the board before it is closed here.
    release_board_device(0);
    Mailbox().Attach(nullptr);
    close_board_device(0);
    open_ = false;
    lock_.Release();
}

}  // namespace kmx
