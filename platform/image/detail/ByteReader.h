#pragma once
// Bounds-checked reading and plain writing of the little- and big-endian fields of the formats
// the kit decodes itself. A read past the end sets the reader's failed flag and gives 0, so a
// decoder reads a header field by field and checks once.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace image::detail {

class ByteReader {
public:
    explicit ByteReader(std::span<const std::uint8_t> data) : data_(data) {}

    std::size_t position() const { return position_; }
    std::size_t size() const { return data_.size(); }
    std::size_t remaining() const { return failed_ ? 0 : data_.size() - position_; }
    bool failed() const { return failed_; }
    void fail() { failed_ = true; }

    // Moves to an absolute position; past the end fails.
    bool seek(std::size_t position);
    bool skip(std::size_t count);

    std::uint8_t u8();
    std::uint16_t u16le();
    std::uint32_t u32le();
    std::int32_t i32le() { return static_cast<std::int32_t>(u32le()); }
    std::uint16_t u16be();
    std::uint32_t u32be();
    // The next count bytes (empty and failed when fewer remain).
    std::span<const std::uint8_t> bytes(std::size_t count);
    // WBMP's multi-byte integer: 7 bits a byte, high bit set on every byte but the last.
    // Nothing for a value beyond 32 bits or a cut-off number.
    std::optional<std::uint64_t> multiByteInteger();

private:
    bool need(std::size_t count);

    std::span<const std::uint8_t> data_;
    std::size_t position_ = 0;
    bool failed_ = false;
};

class ByteWriter {
public:
    void u8(std::uint8_t v) { bytes_.push_back(v); }
    void u16le(std::uint16_t v);
    void u32le(std::uint32_t v);
    void u16be(std::uint16_t v);
    void u32be(std::uint32_t v);
    void append(std::span<const std::uint8_t> data) { bytes_.insert(bytes_.end(), data.begin(), data.end()); }
    void append(std::string_view text) { bytes_.insert(bytes_.end(), text.begin(), text.end()); }
    void zeros(std::size_t count) { bytes_.insert(bytes_.end(), count, 0); }
    // Overwrites 4 bytes at an earlier position (sizes known only after the data).
    void patchU32le(std::size_t position, std::uint32_t v);

    std::size_t size() const { return bytes_.size(); }
    std::vector<std::uint8_t>& bytes() { return bytes_; }
    std::vector<std::uint8_t> take() { return std::move(bytes_); }

private:
    std::vector<std::uint8_t> bytes_;
};

}  // namespace image::detail
