#pragma once
// The link error flag: one bit of a process-wide word, set by a failed exchange or a page the
// transport did not take whole, cleared when a link is opened by port. While it is set every
// exchange fails at once.
#include <atomic>
#include <cstdint>

namespace tessel {

inline std::atomic<uint32_t> linkStateWord{0};
constexpr uint32_t kLinkErrorBit = 0x1;

inline bool LinkErrorSet() { return (linkStateWord.load() & kLinkErrorBit) != 0; }
inline void SetLinkError() { linkStateWord.fetch_or(kLinkErrorBit); }
inline void ClearLinkError() { linkStateWord.fetch_and(~kLinkErrorBit); }

}  // namespace tessel
