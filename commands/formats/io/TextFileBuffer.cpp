/*
 * Keeps one whole file in memory and hands it out from a single position that line reads, byte
 * reads and skips share. Open or Assign must fill the buffer before the reads yield anything. The
 * position never exceeds the length, so the unsigned remainder length_ - position_ cannot wrap.
 */
#include "commands/formats/io/TextFileBuffer.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <limits>

namespace kestrix {

int TextFileBuffer::Open(const std::string& path) {
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file) return 0;
    const std::streamoff size = file.tellg();
    // From here on a failure leaves the object empty, since the old content is already gone.
    buffer_.reset();
    length_ = 0;
    position_ = 0;
    if (size < 0 || static_cast<uint64_t>(size) > std::numeric_limits<uint32_t>::max()) return 0;
    // The extra byte holds a terminating null, which the length does not count.
    auto bytes = std::make_unique_for_overwrite<char[]>(static_cast<size_t>(size) + 1);
    file.seekg(0);
    if (size > 0 && !file.read(bytes.get(), size)) return 0;
    bytes[static_cast<size_t>(size)] = '\0';
    buffer_ = std::move(bytes);
    length_ = static_cast<uint32_t>(size);
    return 1;
}

int TextFileBuffer::ReadLine(std::string& text) {
    text.clear();
    if (!buffer_) return 0;
    // Skipping leading breaks also swallows the second half of a CR LF pair: for "a\r\nb" the
    // first call stops after the CR and the second skips the LF before it takes "b".
    const auto isBreak = [](char c) { return c == '\r' || c == '\n'; };
    while (position_ < length_ && isBreak(buffer_[position_])) ++position_;
    const uint32_t start = position_;
    while (position_ < length_ && !isBreak(buffer_[position_])) ++position_;
    text.assign(buffer_.get() + start, position_ - start);
    if (position_ < length_) {
        ++position_;  // past the break
        return 1;
    }
    return 0;
}

uint32_t TextFileBuffer::ReadBytes(void* destination, uint32_t count) {
    if (!buffer_) return 0;
    const uint32_t copied = std::min(count, length_ - position_);
    if (copied > 0) std::memcpy(destination, buffer_.get() + position_, copied);
    position_ += copied;
    return copied;
}

void TextFileBuffer::Advance(uint64_t count) {
    position_ += static_cast<uint32_t>(std::min<uint64_t>(count, length_ - position_));
}

void TextFileBuffer::Assign(std::string_view bytes) {
    auto copy = std::make_unique_for_overwrite<char[]>(bytes.size() + 1);
    std::memcpy(copy.get(), bytes.data(), bytes.size());
    copy[bytes.size()] = '\0';
    buffer_ = std::move(copy);
    length_ = static_cast<uint32_t>(bytes.size());
    position_ = 0;
}

void TextFileBuffer::Close() {
    buffer_.reset();
    length_ = 0;
    position_ = 0;
}

}  // namespace kestrix
