// libFuzzer over user-dirs.dirs texts, which the installer reads to find the desktop folder: a
// folder found is always absolute, so a launcher never lands relative to the working folder.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "setup/DesktopEntry.h"
#include "tests/support/FuzzSupport.h"

namespace {

std::vector<fuzz_support::Bytes> MakeUserDirsSeeds() {
    using fuzz_support::BytesOf;
    return {
        BytesOf(
            "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_MUSIC_DIR=\"$HOME/Music\"\n"),
        BytesOf("XDG_DESKTOP_DIR = \"/srv/desk\"\r\n"),
        BytesOf("XDG_DESKTOP_DIR=\"$HOME/a\\\"b\\\\\"\nXDG_DESKTOP_DIR=\"x\""),
        BytesOf("XDG_DESKTOP_DIR=\"\nXDG_DESKTOP_DIR=\"$HOME"),
    };
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz_support::WriteSeedsWhenAsked(*argc, *argv, MakeUserDirsSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto folder =
        setup::DesktopFolderFromUserDirs(std::string_view(reinterpret_cast<const char*>(data), size), "/home/u");
    if (folder && !folder->is_absolute()) fuzz_support::Fault("a relative desktop folder");
    return 0;
}
