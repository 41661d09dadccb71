#pragma once
// Board opening, the board's flash, and closing the board again.
#include <cstdint>
#include <optional>

namespace kmx {

constexpr uint32_t kFlashInfoAddress = 0x7800;
constexpr uint32_t kFlashVersionAddress = 0x7801;
constexpr uint32_t kFlashUnlockCheckAddress = 0x7806;
constexpr uint32_t kFlashUnlockAddress = 0x7807;

// Flash services of the mailbox.
constexpr int kFlashReadService = 0xB00;
constexpr int kFlashWriteService = 0xA00;
constexpr int kFlashSecondWriteService = 0xC00;

// One flash word; nothing when the query failed.
std::optional<uint32_t> ReadFlashWord(uint32_t address);

// Flash writes start locked when the library loads.
void LockFlashWrites();

// Releases the board and marks it closed (library unload, a refused board).
void CloseBoard();

}  // namespace kmx
