// libFuzzer entry: the input is a whole INF file. Every id read must have the form the udev rule
// needs (four lower-case hex digits each), each once, and the ids must read the same from the
// file's text again.
#include <string>

#include "tests/support/FuzzSupport.h"
#include "tools/SetupKmx40/UsbHardwareIds.h"

namespace {

using fuzz_support::Fault;

bool IsRuleDigits(const std::string& digits) {
    if (digits.size() != 4) return false;
    for (const char c : digits)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

std::vector<fuzz_support::Bytes> MakeSeeds() {
    using fuzz_support::BytesOf;
    return {
        BytesOf("[Version]\r\nSignature=\"$CHICAGO$\"\r\n[Devices]\r\n%Dev%=Install, USB\\VID_04B4&PID_8613\r\n"),
        BytesOf("; USB\\VID_1111&PID_2222\r\nDesc=\"a;b\", usb\\vid_04b4&pid_1004&REV_0001\r\n"),
        BytesOf("\xFF\xFEU\0S\0B\0\\\0V\0I\0D\0_\0"
                "0\0"
                "4\0B\0"
                "4\0&\0P\0I\0D\0_\0"
                "8\0"
                "6\0"
                "1\0"
                "3\0"),
    };
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz_support::WriteSeedsWhenAsked(*argc, *argv, MakeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto ids = setupkmx::ReadUsbHardwareIds(text);
    std::string rewritten;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (!IsRuleDigits(ids[i].vendor) || !IsRuleDigits(ids[i].product))
            Fault("an id without four lower-case hex digits");
        for (std::size_t j = 0; j < i; ++j)
            if (ids[j] == ids[i]) Fault("an id read twice");
        rewritten += "USB\\VID_" + ids[i].vendor + "&PID_" + ids[i].product + "\r\n";
    }
    if (setupkmx::ReadUsbHardwareIds(rewritten) != ids) Fault("the ids read otherwise from their own lines");
    return 0;
}
