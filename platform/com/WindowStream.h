#pragma once
// A read-only stream over bytes fetched by offset (a stream stored in a file), held a window at a
// time: reading a large stream touches a fixed amount of memory instead of a copy of it all.
#include <cstdint>
#include <functional>
#include <span>

#include "platform/com/ComPtr.h"
#include "platform/com/Stream.h"

namespace com {

// Fills `out` with the bytes from `offset` on; false when the medium fails.
using ReadAtFunction = std::function<bool(uint64_t offset, std::span<uint8_t> out)>;

// Bytes of a window when the caller has no reason for another size.
inline constexpr size_t kDefaultWindowBytes = size_t{1} << 20;

// A stream of `size` bytes read through `readAt`, positioned at the start. It answers SourceOf
// (a value larger than the window widens it for that value); writes and size changes are refused
// with STG_E_ACCESSDENIED, a failed fetch reads as STG_E_READFAULT.
ComPtr<IStream> CreateWindowStream(uint64_t size, ReadAtFunction readAt, size_t windowBytes = kDefaultWindowBytes);

}  // namespace com
