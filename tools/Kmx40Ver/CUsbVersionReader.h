#pragma once
// Reads the USB firmware and USB driver versions of the controller straight from the EZ-USB
// generic driver ("EZUSB-0", else "EZUSB-1"), each request guarded by the transfer watchdog, which
// aborts the device's pipes when a request hangs.
#include <QString>

#include <string>

namespace kmx40ver {

struct UsbVersions {
    QString firmware;  // " 1.2.0.3", or empty when no byte came back
    QString driver;
};

class CUsbVersionReader {
public:
    // The window's events are handled while the requests run.
    UsbVersions Read();
    // The device name the last read opened (or tried last).
    const std::string& DeviceName() const { return name_; }

private:
    UsbVersions ReadNow();

    std::string name_ = "EZUSB-0";
};

}  // namespace kmx40ver
