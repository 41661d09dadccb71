#include "commands/draw/shx/ShxFormat.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <string>
#include <string_view>

namespace kestrix {

namespace {

// The signature line and the big-font information block must fit these buffers.
constexpr std::size_t kMaxSignatureLength = 255;
constexpr uint32_t kMaxInfoBlockLength = 512;
// Offsets are 32-bit numbers; a larger file cannot be described by its own index.
constexpr uint64_t kMaxFileSize = UINT32_MAX;

struct SignatureKind {
    std::string_view text;
    ShxFontKind kind;
};

constexpr std::array kSignatures = {
    SignatureKind{"AutoCAD-86 shapes 1.0", ShxFontKind::Shapes},
    SignatureKind{"AutoCAD-86 shapes 1.1", ShxFontKind::Shapes},
    SignatureKind{"AutoCAD-86 unifont 1.0", ShxFontKind::Unifont},
    SignatureKind{"AutoCAD-86 bigfont 1.0", ShxFontKind::BigFont},
};

// Raised inside this file when the structure runs past the end of the file.
struct TruncatedFont {};

// Little-endian reads from a stream whose size is known, so that every count and offset can be
// checked against the end of the file before it is used.
class FileCursor {
public:
    explicit FileCursor(std::istream& in) : in_(in) {
        in_.seekg(0, std::ios::end);
        size_ = static_cast<uint64_t>(std::max<std::streamoff>(in_.tellg(), 0));
        in_.seekg(0, std::ios::beg);
    }

    uint64_t Size() const { return size_; }
    uint64_t Position() const { return position_; }
    uint64_t Remaining() const { return size_ - position_; }

    std::optional<uint32_t> TryRead(int byteCount) {
        if (Remaining() < static_cast<uint64_t>(byteCount)) return std::nullopt;
        std::array<unsigned char, 4> bytes{};
        in_.read(reinterpret_cast<char*>(bytes.data()), byteCount);
        if (in_.gcount() != byteCount) return std::nullopt;
        position_ += byteCount;
        uint32_t value = 0;
        for (int i = byteCount - 1; i >= 0; --i) value = (value << 8) | bytes[i];
        return value;
    }
    uint32_t Read(int byteCount) {
        const auto value = TryRead(byteCount);
        if (!value) throw TruncatedFont{};
        return *value;
    }
    uint8_t ReadU8() { return static_cast<uint8_t>(Read(1)); }
    uint16_t ReadU16() { return static_cast<uint16_t>(Read(2)); }

    bool TrySeek(uint64_t position) {
        if (position > size_) return false;
        in_.clear();
        in_.seekg(static_cast<std::streamoff>(position));
        position_ = position;
        return static_cast<bool>(in_);
    }
    void Skip(uint64_t byteCount) {
        if (byteCount > Remaining() || !TrySeek(position_ + byteCount)) throw TruncatedFont{};
    }
    // Up to byteCount bytes from the current position, fewer at the end of the file.
    std::vector<uint8_t> ReadBlock(uint64_t byteCount) {
        std::vector<uint8_t> block(std::min(byteCount, Remaining()));
        in_.read(reinterpret_cast<char*>(block.data()), static_cast<std::streamsize>(block.size()));
        block.resize(static_cast<std::size_t>(std::max<std::streamsize>(in_.gcount(), 0)));
        position_ += block.size();
        return block;
    }

private:
    std::istream& in_;
    uint64_t size_ = 0;
    uint64_t position_ = 0;
};

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

ShxFontKind KindOfSignature(std::string_view text) {
    for (const auto& signature : kSignatures)
        if (EqualIgnoringCase(text, signature.text)) return signature.kind;
    return ShxFontKind::None;
}

// The text before the first carriage return; nothing when there is none within the buffer.
std::optional<std::string> ReadSignatureLine(std::istream& in) {
    std::string text;
    for (int c = in.get(); c != std::char_traits<char>::eof(); c = in.get()) {
        if (c == '\r') return text;
        if (text.size() == kMaxSignatureLength) return std::nullopt;
        text.push_back(static_cast<char>(c));
    }
    return std::nullopt;
}

// The font information: a zero-terminated name, then above, below and modes and, for an
// extended big font (withWidth), the width four bytes after the name's end. Bytes the block
// does not hold leave their fields as they were.
void ReadFontInfoBlock(const std::vector<uint8_t>& block, bool withWidth, ShxFontInfo& info) {
    const auto nameEnd = std::find(block.begin(), block.end(), uint8_t{0});
    if (nameEnd == block.end()) return;
    const std::size_t j = static_cast<std::size_t>(nameEnd - block.begin());
    if (j + 1 < block.size()) info.above = block[j + 1];
    if (j + 2 < block.size()) info.below = block[j + 2];
    if (j + 3 < block.size()) info.modes = block[j + 3];
    if (withWidth && j + 4 < block.size()) info.width = block[j + 4];
}

std::vector<uint8_t> ReadDefinitionBlock(FileCursor& cursor, const ShxIndexEntry& entry) {
    if (!cursor.TrySeek(entry.offset)) return {};
    return cursor.ReadBlock(entry.length);
}

// Plain shape files and small fonts: a counted index of (number, length) pairs followed by the
// definitions back to back. A first number of 0 marks a text font whose first definition is
// the font information.
void ReadShapesIndex(FileCursor& cursor, ShxFontHeader& header) {
    const uint16_t firstNumber = cursor.ReadU16();
    cursor.ReadU16();  // last number
    const uint16_t count = cursor.ReadU16();
    if (cursor.Remaining() < uint64_t{count} * 4) throw TruncatedFont{};
    uint64_t offset = cursor.Position() + uint64_t{count} * 4;
    for (uint16_t i = 0; i < count; ++i) {
        const uint16_t number = cursor.ReadU16();
        const uint16_t length = cursor.ReadU16();
        if (offset > kMaxFileSize) throw TruncatedFont{};
        header.index.push_back({number, length, static_cast<uint32_t>(offset)});
        offset += length;
    }
    if (count == 0 || firstNumber != 0) return;
    ReadFontInfoBlock(ReadDefinitionBlock(cursor, header.index.front()), false, header.info);
    header.index.erase(header.index.begin());
}

// Unicode fonts: a header with the font information, then (number, length, definition) records
// to the end of the file. The recorded offset passes over the definition's empty name.
void ReadUnifontIndex(FileCursor& cursor, ShxFontHeader& header) {
    cursor.Read(4);    // shape count
    cursor.ReadU16();  // information length
    while (cursor.ReadU8() != 0) {}
    header.info.above = cursor.ReadU8();
    header.info.below = cursor.ReadU8();
    header.info.modes = cursor.ReadU8();
    header.info.encoding = cursor.ReadU8();
    cursor.Skip(2);
    for (;;) {
        const auto number = cursor.TryRead(2);
        const auto length = number ? cursor.TryRead(2) : std::nullopt;
        if (!length) break;
        header.index.push_back({*number, *length, static_cast<uint32_t>(cursor.Position() + 1)});
        if (*length > cursor.Remaining() || !cursor.TrySeek(cursor.Position() + *length)) break;
    }
}

// Big fonts: escape ranges (not needed, the caller passes whole double-byte codes), then
// (number, length, offset) entries up to the font information block that the first entry
// points at.
void ReadBigFontIndex(FileCursor& cursor, ShxFontHeader& header) {
    cursor.Skip(4);
    const uint8_t rangeCount = static_cast<uint8_t>(cursor.ReadU16() & 0xFF);
    cursor.Skip(uint64_t{rangeCount} * 4);
    cursor.ReadU16();  // number of the information entry
    const uint16_t infoLength = cursor.ReadU16();
    const uint32_t infoOffset = cursor.Read(4);
    if (infoLength > kMaxInfoBlockLength || infoOffset > cursor.Size()) throw TruncatedFont{};
    while (cursor.Position() < infoOffset) {
        const auto number = cursor.TryRead(2);
        const auto length = number ? cursor.TryRead(2) : std::nullopt;
        const auto offset = length ? cursor.TryRead(4) : std::nullopt;
        if (!offset) break;
        if (*number != 0) header.index.push_back({*number, *length, *offset});
    }
    ReadFontInfoBlock(ReadDefinitionBlock(cursor, {0, infoLength, infoOffset}), true, header.info);
}

void ReadIndexOfKind(FileCursor& cursor, ShxFontHeader& header) {
    switch (header.kind) {
    case ShxFontKind::Shapes:
        ReadShapesIndex(cursor, header);
        break;
    case ShxFontKind::Unifont:
        ReadUnifontIndex(cursor, header);
        break;
    case ShxFontKind::BigFont:
        ReadBigFontIndex(cursor, header);
        break;
    case ShxFontKind::None:
        break;
    }
}

}  // namespace

ShxFontKind ReadShxSignature(std::istream& in) {
    const auto text = ReadSignatureLine(in);
    return text ? KindOfSignature(*text) : ShxFontKind::None;
}

ShxFontHeader ReadShxFontHeader(std::istream& in) {
    FileCursor cursor(in);
    ShxFontHeader header;
    if (cursor.Size() > kMaxFileSize) return header;
    header.kind = ReadShxSignature(in);
    if (header.kind == ShxFontKind::None) return header;
    try {
        // The line feed and end-of-file mark after the carriage return are not checked.
        const std::streamoff afterReturn = in.tellg();
        if (afterReturn < 0 || !cursor.TrySeek(static_cast<uint64_t>(afterReturn) + 2)) throw TruncatedFont{};
        ReadIndexOfKind(cursor, header);
    } catch (const TruncatedFont&) {
        return {};
    }
    return header;
}

}  // namespace kestrix
