/*
 * Opens the USB device by name, asks it for two versions and formats each reply as text. Read
 * moves that work to a thread while a local event loop keeps the window alive; ReadNow does the
 * work itself, and is called directly when there is no application object. Both requests share one
 * handle and one watchdog.
 */
#include "tools/Kmx40Ver/CUsbVersionReader.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <cstdint>
#include <thread>

#include "platform/drivers/UsbIo.h"
#include "tools/Kmx40Ver/TransferWatchdog.h"

namespace kmx40ver {

namespace {

std::string PathOf(const std::string& name) { return drv::kUsbDevicePathPrefix + name; }

QString ReplyText(const uint8_t* reply, size_t returned) {
    if (returned == 0) return {};
    return QString::asprintf(" %u.%u.%u.%u", reply[0], reply[1], reply[2], reply[3]);
}

QString Request(drv::UsbHandle handle, uint32_t code, kmxusb::TransferWatchdog& watchdog) {
    const drv::UsbVendorRequestBlock block;
    uint8_t reply[drv::kUsbBulkPacket] = {};
    size_t returned = 0;
    // The watchdog counts only during the transfer, not between requests.
    watchdog.Resume();
    const bool ok = drv::UsbDeviceIoControl(handle, code, &block, sizeof block, reply, sizeof reply, &returned);
    watchdog.Suspend();
    return ok ? ReplyText(reply, returned) : QString();
}

}  // namespace

UsbVersions CUsbVersionReader::Read() {
    // The requests run beside the window's event loop, which turns meanwhile: a request that hangs
    // until the watchdog ends it must not freeze the window for those seconds.
    if (!QCoreApplication::instance()) return ReadNow();
    UsbVersions versions;
    QEventLoop loop;
    std::thread requests([&] {
        versions = ReadNow();
        // Queued, so that a thread finishing before exec starts still ends the loop; a direct quit
        // at that point would be lost.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    // The join makes the thread's write to versions complete and visible before it is returned.
    requests.join();
    return versions;
}

UsbVersions CUsbVersionReader::ReadNow() {
    drv::UsbHandle handle = drv::OpenUsbDevice(PathOf(name_));
    if (handle == drv::kInvalidUsbHandle) {
        // The last digit flips between 0 and 1 and stays in name_, so the next read by this object
        // starts with the name tried last.
        name_.back() = name_.back() == '0' ? '1' : '0';
        handle = drv::OpenUsbDevice(PathOf(name_));
    }
    if (handle == drv::kInvalidUsbHandle) return {};
    UsbVersions versions;
    {
        // The block destroys the watchdog before the handle is closed.
        const std::string path = PathOf(name_);
        kmxusb::TransferWatchdog watchdog([path] { kmxusb::AbortUsbPipes(path); });
        versions.firmware = Request(handle, drv::kIoctlUsbVendorRequest, watchdog);
        versions.driver = Request(handle, drv::kIoctlUsbDriverVersion, watchdog);
    }
    drv::CloseUsbDevice(handle);
    return versions;
}

}  // namespace kmx40ver
