// libFuzzer entry: the input is a whole "software.ini". Read from the file it must give what the
// text gives, and a switch line appended after it must win.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "controller/DebugSwitch.h"
#include "tests/support/FuzzSupport.h"

namespace {

std::vector<fuzz_support::Bytes> Seeds() {
    return {fuzz_support::BytesOf("DEBUGWIN=1\r\n"), fuzz_support::BytesOf("[x]\ndebugwin=-7\nDEBUGWIN=3 x\n"),
            fuzz_support::BytesOf("DEBUGWIN=99999999999999999999")};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz_support::WriteSeedsWhenAsked(*argc, *argv, Seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const int fromText = kmx::ReadDebugSwitch(text);

    static const std::filesystem::path file = fuzz_support::UniqueFile(".ini");
    fuzz_support::WriteFile(file, {data, size});
    if (kmx::ReadDebugSwitchFile(file) != fromText) fuzz_support::Fault("the file reads differently from its text");

    if (kmx::ReadDebugSwitch(std::string(text) + "\ndebugwin=42\r\n") != 42)
        fuzz_support::Fault("a switch line at the end does not win");
    return 0;
}
