/*
 * Finds and opens the controller's device and moves bytes through bulk requests to its driver.
 * OpenByPort picks a device name from what earlier opens recorded and records its own outcome for
 * the next pick; Reopen works only from the current name and leaves those records alone. A
 * successful open sets open_ and starts a watchdog, and Close drops both along with the handle.
 * Writes and reads do nothing while open_ is false, and otherwise go through Transfer.
 */
#include "tools/Tessel/UsbTransport.h"

#include <algorithm>

#include "tools/Tessel/LinkError.h"

namespace tessel {
namespace {

constexpr const char* kOpened = "打开设备成功\r\n";
constexpr const char* kNotOpened = "打开设备失败,请检查设备名是正确\r\n";
// The controller's driver describes itself with one of these; a device matches only exactly.
constexpr const char* kControllerDescriptions[] = {"KMX7720 Driver", "KX Slave USB(68013A) Driver"};
// A message shorter than this goes out behind a byte holding its length.
constexpr size_t kLengthPrefixedBelow = 255;

std::string DevicePath(const std::string& name) { return drv::kUsbDevicePathPrefix + name; }

// The result indexes inUse_, so anything outside its nine entries becomes -1: "EZUSB-3" gives 3,
// while an empty name or one ending in 9 gives -1.
int LastDigit(const std::string& name) {
    const int digit = name.empty() ? -1 : name.back() - '0';
    return digit >= 0 && digit < kDeviceNames ? digit : -1;
}

}  // namespace

std::string DeviceName(int digit) { return "EZUSB-" + std::to_string(digit); }

UsbTransport::UsbTransport() = default;

UsbTransport::~UsbTransport() { Close(); }

void UsbTransport::RestartController() {
    const std::vector<drv::UsbDeviceEntry> devices = drv::PresentUsbDevices(drv::kUsbSetupClass);
    const auto found = std::find_if(devices.begin(), devices.end(), [](const drv::UsbDeviceEntry& device) {
        return std::any_of(std::begin(kControllerDescriptions), std::end(kControllerDescriptions),
                           [&](const char* description) { return device.description == description; });
    });
    if (found == devices.end() || !found->hasNode) return;
    // The device is identified by its position in the list, so the list must come from the same
    // setup class that is passed here.
    drv::RestartUsbDevice(drv::kUsbSetupClass, static_cast<size_t>(found - devices.begin()));
}

bool UsbTransport::OpenFile(const std::string& name) {
    CloseHandle();
    handle_ = drv::OpenUsbDevice(DevicePath(name));
    return handle_ != drv::kInvalidUsbHandle;
}

// The lowest free digit that is not the current name's; none leaves the spare name empty, and
// the next open falls back to "EZUSB-0".
void UsbTransport::ChooseSpareName() {
    const int current = LastDigit(currentName_);
    spareName_.clear();
    for (int digit = 0; digit < kDeviceNames; ++digit) {
        if (digit == current || inUse_[static_cast<size_t>(digit)]) continue;
        spareName_ = DeviceName(digit);
        return;
    }
}

bool UsbTransport::OpenByPort(int port) {
    Close();
    RestartController();
    // A reference, so the assignments in the loop update the port's entry. Port 1 is entry 0, and
    // at() throws for a port outside 1 to 8.
    std::string& remembered = portNames_.at(static_cast<size_t>(port - kFirstPort));
    bool opened = false;
    // A failed first attempt forgets the remembered name, so the second takes another. If
    // "EZUSB-3" fails while only digit 0 is marked in use, its mark is cleared, the spare becomes
    // "EZUSB-1", and that is tried next.
    for (int attempt = 0; attempt < 2 && !opened; ++attempt) {
        currentName_ = !remembered.empty() ? remembered : !spareName_.empty() ? spareName_ : DeviceName(0);
        opened = OpenFile(currentName_);
        const int digit = LastDigit(currentName_);
        if (digit >= 0) inUse_[static_cast<size_t>(digit)] = opened;
        remembered = opened ? currentName_ : std::string();
        log_ += opened ? kOpened : kNotOpened;
        // Chosen anew after a success too, so a port without a remembered name is not offered the
        // name just opened.
        ChooseSpareName();
    }
    if (opened) StartWatchdog();
    open_ = opened;
    // Done even when no device opened, so later requests are tried again instead of being refused
    // at once.
    ClearLinkError();
    return opened;
}

bool UsbTransport::Reopen() {
    RestartController();
    Close();
    bool opened = OpenFile(currentName_);
    if (!opened && !currentName_.empty()) {
        // A last digit of 0 becomes 1 and any other becomes 0, so "EZUSB-3" is followed by
        // "EZUSB-0". The changed name stays current even if this open fails, and the next Reopen
        // starts from it.
        currentName_.back() = currentName_.back() == '0' ? '1' : '0';
        opened = OpenFile(currentName_);
    }
    if (opened) StartWatchdog();
    open_ = opened;
    return opened;
}

void UsbTransport::StartWatchdog() {
    // The callback owns a copy of the name, so a later change to currentName_ cannot redirect its
    // abort to another device.
    const std::string name = currentName_;
    watchdog_ = std::make_unique<kmxusb::TransferWatchdog>([name] { kmxusb::AbortUsbPipes(DevicePath(name)); });
}

void UsbTransport::CloseHandle() {
    if (handle_ != drv::kInvalidUsbHandle) drv::CloseUsbDevice(handle_);
    handle_ = drv::kInvalidUsbHandle;
}

void UsbTransport::Close() {
    watchdog_.reset();
    CloseHandle();
    open_ = false;
}

bool UsbTransport::Transfer(uint32_t code, uint32_t pipe, uint8_t* data, size_t length, size_t* done) {
    // Resumed only for the driver call and suspended whether or not it succeeded, which keeps idle
    // time between transfers outside the watch.
    if (watchdog_) watchdog_->Resume();
    const bool ok = drv::UsbDeviceIoControl(handle_, code, &pipe, sizeof pipe, data, length, done);
    if (watchdog_) watchdog_->Suspend();
    return ok;
}

size_t UsbTransport::BulkWrite(const uint8_t* message, size_t length) {
    if (!open_) return 0;
    std::vector<uint8_t> wire;
    if (length < kLengthPrefixedBelow) wire.push_back(static_cast<uint8_t>(length));
    wire.insert(wire.end(), message, message + length);
    // A short message goes out whole with its length byte: 100 bytes become one piece of 101.
    // Longer ones are split into bulk packets. An empty message still has its length byte, so the
    // piece size is never zero and the loop advances.
    const size_t pieceSize = length < kLengthPrefixedBelow ? wire.size() : drv::kUsbBulkPacket;
    size_t total = 0;
    for (size_t at = 0; at < wire.size(); at += pieceSize) {
        const size_t piece = std::min(pieceSize, wire.size() - at);
        for (size_t taken = 0; taken < piece;) {
            size_t done = 0;
            Transfer(drv::kIoctlUsbBulkWrite, drv::kUsbWritePipe, wire.data() + at + taken, piece - taken, &done);
            // A request that moves nothing ends the write. The short total is how callers notice,
            // since the result of Transfer is not looked at; a partly taken piece is continued
            // from where it stopped.
            if (done == 0) return total;
            taken += done;
            total += done;
        }
    }
    return total;
}

// The driver is offered a full bulk packet, so the buffer must have room for one however short the
// expected answer is.
size_t UsbTransport::BulkRead(uint8_t* into) {
    if (!open_) return 0;
    size_t done = 0;
    Transfer(drv::kIoctlUsbBulkRead, drv::kUsbReadPipe, into, drv::kUsbBulkPacket, &done);
    return done;
}

}  // namespace tessel
