/*
 * Reads and writes integers of either byte order in memory. Each read first checks that enough
 * bytes are left; the first failure is remembered, after which reads give 0 or an empty span and
 * the position stays put. A caller can therefore do several reads and test for failure once,
 * before relying on the values. The writer builds its wider integers from single bytes.
 */
#include "platform/image/detail/ByteReader.h"

namespace image::detail {

bool ByteReader::need(std::size_t count) {
    // The position never passes the end, so the subtraction cannot wrap, whereas adding count to
    // the position could overflow.
    if (failed_ || data_.size() - position_ < count) {
        failed_ = true;
        return false;
    }
    return true;
}

bool ByteReader::seek(std::size_t position) {
    // The very end is a valid position; only a read from there fails.
    if (failed_ || position > data_.size()) {
        failed_ = true;
        return false;
    }
    position_ = position;
    return true;
}

bool ByteReader::skip(std::size_t count) {
    if (!need(count)) return false;
    position_ += count;
    return true;
}

std::uint8_t ByteReader::u8() {
    if (!need(1)) return 0;
    return data_[position_++];
}

std::uint16_t ByteReader::u16le() {
    if (!need(2)) return 0;
    const auto v = static_cast<std::uint16_t>(data_[position_] | (data_[position_ + 1] << 8));
    position_ += 2;
    return v;
}

std::uint32_t ByteReader::u32le() {
    if (!need(4)) return 0;
    // Each byte is widened before the shift, as a byte moved up 24 bits could reach the sign bit
    // of an int.
    const std::uint32_t v = std::uint32_t{data_[position_]} | (std::uint32_t{data_[position_ + 1]} << 8) |
                            (std::uint32_t{data_[position_ + 2]} << 16) | (std::uint32_t{data_[position_ + 3]} << 24);
    position_ += 4;
    return v;
}

std::uint16_t ByteReader::u16be() {
    if (!need(2)) return 0;
    const auto v = static_cast<std::uint16_t>((data_[position_] << 8) | data_[position_ + 1]);
    position_ += 2;
    return v;
}

std::uint32_t ByteReader::u32be() {
    if (!need(4)) return 0;
    const std::uint32_t v = (std::uint32_t{data_[position_]} << 24) | (std::uint32_t{data_[position_ + 1]} << 16) |
                            (std::uint32_t{data_[position_ + 2]} << 8) | std::uint32_t{data_[position_ + 3]};
    position_ += 4;
    return v;
}

std::span<const std::uint8_t> ByteReader::bytes(std::size_t count) {
    if (!need(count)) return {};
    const auto part = data_.subspan(position_, count);
    position_ += count;
    return part;
}

// Seven bits per byte, highest group first, with the top bit set on all but the last: 0x81 0x00
// gives 128. Five bytes hold 35 bits, so the result is checked against 32 bits, and a fifth byte
// that still asks for more is refused.
std::optional<std::uint64_t> ByteReader::multiByteInteger() {
    std::uint64_t value = 0;
    for (int i = 0; i < 5; ++i) {
        const std::uint8_t byte = u8();
        if (failed_) return std::nullopt;
        value = (value << 7) | (byte & 0x7F);
        if (!(byte & 0x80)) return value > 0xFFFFFFFFu ? std::nullopt : std::optional<std::uint64_t>(value);
    }
    return std::nullopt;
}

void ByteWriter::u16le(std::uint16_t v) {
    u8(static_cast<std::uint8_t>(v));
    u8(static_cast<std::uint8_t>(v >> 8));
}

void ByteWriter::u32le(std::uint32_t v) {
    u16le(static_cast<std::uint16_t>(v));
    u16le(static_cast<std::uint16_t>(v >> 16));
}

void ByteWriter::u16be(std::uint16_t v) {
    u8(static_cast<std::uint8_t>(v >> 8));
    u8(static_cast<std::uint8_t>(v));
}

void ByteWriter::u32be(std::uint32_t v) {
    u16be(static_cast<std::uint16_t>(v >> 16));
    u16be(static_cast<std::uint16_t>(v));
}

// Overwrites four bytes already written, lowest first; they must exist, as nothing is appended or
// checked here.
void ByteWriter::patchU32le(std::size_t position, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes_[position + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace image::detail
