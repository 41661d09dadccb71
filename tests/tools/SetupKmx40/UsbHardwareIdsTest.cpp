// The ids an INF file gives to the udev rule: only the full four-digit forms, outside remarks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/SetupKmx40/UsbHardwareIds.h"

namespace {

using setupkmx::ReadUsbHardwareIds;
using setupkmx::UsbHardwareId;

// Feeds INF texts to ReadUsbHardwareIds and compares the ids in order. This helper makes the
// UTF-16 input: a byte order mark, then each character followed by a zero byte, which is right for
// ASCII only.
std::string Utf16Le(const std::string& ascii) {
    std::string bytes = "\xFF\xFE";
    for (const char c : ascii) bytes += std::string{c, '\0'};
    return bytes;
}

TEST(UsbHardwareIds, ReadsTheFullFormsOutsideRemarksInFileOrder) {
    const struct {
        std::string inf;
        std::vector<UsbHardwareId> ids;
    } cases[] = {
        {"[Devices]\r\n%Dev% = Install, USB\\VID_04B4&PID_8613\r\n", {{"04b4", "8613"}}},
        {"%Dev%=Install,usb\\vid_04B4&pid_86aF", {{"04b4", "86af"}}},
        {"a=USB\\VID_04B4&PID_8613\nb=USB\\VID_04B4&PID_8613\nc=USB\\VID_0547&PID_1002\n",
         {{"04b4", "8613"}, {"0547", "1002"}}},
        {"; USB\\VID_1111&PID_2222\r\nx = y ; USB\\VID_3333&PID_4444\r\n", {}},
        {"Desc = \"a;b\", USB\\VID_04B4&PID_1004", {{"04b4", "1004"}}},
        {"USB\\VID_04B4&PID_1004&REV_0001, USB\\VID_04B4&PID_1005&MI_00", {{"04b4", "1004"}, {"04b4", "1005"}}},
        {"USB\\VID_04B4&PID_86131 USB\\VID_04B&PID_8613 USB\\VID_04G4&PID_8613 USB\\VID_04B4&PID_861", {}},
        {"XUSB\\VID_04B4&PID_8613 USB\\VID_04B4_PID_8613 USB\\VID_04B4&PID_8613x", {}},
        {Utf16Le("[Devices]\r\n%Dev%=Install,USB\\VID_04B4&PID_8613\r\n"), {{"04b4", "8613"}}},
        {"", {}},
    };
    // Printing the input names the failing case, as the rows have no titles.
    for (const auto& c : cases) EXPECT_EQ(ReadUsbHardwareIds(c.inf), c.ids) << c.inf;
}

}  // namespace
