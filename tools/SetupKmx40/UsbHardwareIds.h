#pragma once
// The USB hardware ids that a driver's INF file names ("USB\VID_04B4&PID_8613"), as the udev rule
// needs them: four lower-case hex digits each, since udev compares them with the device's
// attributes exactly and the kernel writes them in lower case.
#include <string>
#include <string_view>
#include <vector>

namespace setupkmx {

struct UsbHardwareId {
    std::string vendor;   // "04b4"
    std::string product;  // "8613"
    bool operator==(const UsbHardwareId&) const = default;
};

// Every id of the form USB\VID_xxxx&PID_yyyy (letters in any case, exactly four hex digits each,
// what follows the product id not another letter or digit), outside remarks, in the order of the
// file and each once. The text is an INF file's bytes: ASCII or UTF-8, or UTF-16LE after its byte
// order mark.
std::vector<UsbHardwareId> ReadUsbHardwareIds(std::string_view infBytes);

}  // namespace setupkmx
