// The flash export: reading and writing the board's flash through the mailbox services.
#include <atomic>
#include <cstdlib>
#include <string>

#include "controller/BoardMailbox.h"
#include "controller/BoardOpening.h"
#include "controller/DeviceAccess.h"
#include "controller/kmx40ls.h"
#include "platform/win/DataFolder.h"
#include "shell/settings/ModuleSettings.h"

using namespace kmx;

namespace {

constexpr int kFlashLocked = -3;

std::atomic<bool> flashUnlocked{false};

// The key that unlocks flash writes for type 4, from the library's settings; none set, none
// unlocks. A key built into the library would be the same on every board and in every copy.
std::optional<uint32_t> ConfiguredUnlockKey() {
    const shell::ModuleSettings settings([] { return win::DataFolder(); });
    const std::string text = settings.ReadProfileString("kmx40ls", "FlashUnlockKey", "");
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    const unsigned long long key = std::strtoull(text.c_str(), &end, 0);
    if (end == text.c_str() || *end != '\0' || key > 0xFFFFFFFFull) return std::nullopt;
    return static_cast<uint32_t>(key);
}

int WriteService(int service, int count, const int* block) {
    if (!flashUnlocked) return kFlashLocked;
    return Mailbox().send_board_command(service, count, block) == 0 ? 0 : -1;
}

}  // namespace

namespace kmx {

std::optional<uint32_t> ReadFlashWord(uint32_t address) {
    int word = static_cast<int>(address);
    if (Mailbox().query_board(kFlashReadService, 1, &word) != 0) return std::nullopt;
    return static_cast<uint32_t>(word);
}

void LockFlashWrites() { flashUnlocked = false; }

}  // namespace kmx

extern "C" {

int access_flash(int type, int* block) {
    if (!block || type < 1 || type > 5) return -1;
    if (!BoardHolder().is_open() || !Mailbox().Attached()) return -1;
    switch (type) {
    case 1:
        return WriteService(kFlashWriteService, 3, block);
    case 2:
        if (const auto word = ReadFlashWord(static_cast<uint32_t>(block[0]))) block[0] = static_cast<int>(*word);
        return 0;
    case 3:
        return WriteService(kFlashSecondWriteService, 2, block);
    case 4: {
        ReadFlashWord(kFlashUnlockCheckAddress);
        const auto key = ConfiguredUnlockKey();
        if (key && static_cast<uint32_t>(block[0]) == *key) flashUnlocked = true;
        return 0;
    }
    default: {
        const auto word = ReadFlashWord(kFlashUnlockAddress);
        if (word && static_cast<uint32_t>(block[0]) == *word) flashUnlocked = true;
        return 0;
    }
    }
}

}  // extern "C"
