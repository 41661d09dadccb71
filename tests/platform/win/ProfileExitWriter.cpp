// Helper of ProfileWriteBackTest, another program that shares a profile file.
//  - With the file alone: writes 50 keys to it in a batch, holding them for an hour, tells how
//    many replacements it made, and calls exit with the batch still open, so that only the write
//    at exit can put them on disk.
//  - With the file, a section, a key and a value: writes that one key, outside a batch, and ends.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/win/Profile.h"
#include "platform/win/ProfileStore.h"
#include "platform/win/ProfileWriteBack.h"

int main(int argc, char** argv) {
    if (argc == 5) return win::WritePrivateProfileString(argv[2], argv[3], std::string(argv[4]), argv[1]) ? 0 : 1;
    if (argc != 2) return 2;
    win::detail::ProfileStore::Instance().SetWriteDelay(std::chrono::hours(1));
    const win::ProfileWriteBatch batch;
    for (int k = 0; k < 50; ++k)
        if (!win::WritePrivateProfileString("Exit", "k" + std::to_string(k), std::to_string(k), argv[1])) return 1;
    std::printf("%llu replacements before exit\n", static_cast<unsigned long long>(win::PrivateProfileReplacements()));
    std::fflush(stdout);
    std::exit(0);
}
