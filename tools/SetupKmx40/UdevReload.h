#pragma once
// Asks the running udev to read the rules again and to apply them to the controllers that are
// plugged in, so that the rule holds without a new plug-in.
#include <chrono>
#include <string>
#include <vector>

#include "tools/SetupKmx40/UsbHardwareIds.h"

namespace setupkmx {

// How long one udevadm call may take before it is stopped and counted as failed.
constexpr std::chrono::seconds kUdevadmBound{30};

// Runs "udevadm control --reload-rules", then "udevadm trigger --action=add --subsystem-match=usb
// --attr-match=idVendor=<vendor>" once per vendor, each found on PATH, started without a shell and
// awaited within the bound. Empty when done, or when there is no udevadm (the rule then applies at
// the next plug-in); otherwise the reason: the call and how it ended.
std::string ReloadUdevRules(const std::vector<UsbHardwareId>& ids, std::chrono::milliseconds bound = kUdevadmBound);

}  // namespace setupkmx
