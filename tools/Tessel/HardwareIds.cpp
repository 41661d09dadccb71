/*
 * Tries the INF file of the 64-bit folder, then that of the 32-bit one, and hands the ids of the
 * first file that names any to the USB driver layer as numbers.
 */
#include "tools/Tessel/HardwareIds.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/drivers/UsbIo.h"
#include "platform/win/DataFolder.h"
#include "tools/SetupKmx40/UsbHardwareIds.h"

namespace tessel {
namespace {

constexpr const char* kInfFolders[] = {"KXUSBamd64", "KXUSBX86"};
constexpr const char* kInfName = "KMX7720.INF";

// ReadUsbHardwareIds delivers exactly four hex digits, so the value fits 16 bits: "04b4" becomes
// 0x04B4.
uint16_t Hex(const std::string& digits) { return static_cast<uint16_t>(std::strtoul(digits.c_str(), nullptr, 16)); }

}  // namespace

void UseInfHardwareIds() {
    for (const char* folder : kInfFolders) {
        std::ifstream file(win::DataFolder() / folder / kInfName, std::ios::binary);
        if (!file) continue;
        const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        std::vector<drv::UsbHardwareId> ids;
        for (const setupkmx::UsbHardwareId& id : setupkmx::ReadUsbHardwareIds(bytes))
            ids.push_back({Hex(id.vendor), Hex(id.product)});
        // A file without ids counts like a missing one: the next folder gets its turn.
        if (ids.empty()) continue;
        drv::SetUsbHardwareIds(ids);
        return;
    }
}

}  // namespace tessel
