/*
 * Reads the section table of an ELF file straight from its bytes and hands out the contents of a
 * section by name. Open checks the file header, picks the 32-bit or 64-bit field positions,
 * decodes the section headers and resolves their names, and keeps the path with the resulting
 * list. ReadSection then opens the file again and reads the range recorded for the name. File
 * reads go through FileReader, which refuses a range outside the file, so a damaged header leads
 * to a null result.
 */
#include "shell/localisation/ElfModuleFile.h"

#include <fstream>
#include <system_error>

namespace shell {

namespace {

constexpr uint32_t kSectionWithoutFileData = 8;   // SHT_NOBITS
constexpr uint16_t kSectionIndexEscape = 0xFFFF;  // SHN_XINDEX
// Bounds the loop over the headers, since a count taken from section 0 can be a full 64-bit value.
constexpr uint64_t kMostSections = 1u << 20;

// Where the fields of the file header and of a section header sit, by ELF class.
struct ElfLayout {
    size_t headerSize;
    size_t sectionTableOffsetAt;
    size_t addressSize;
    size_t sectionEntrySizeAt;
    size_t sectionCountAt;
    size_t namesIndexAt;
    size_t sectionEntrySize;
    size_t sectionOffsetAt;
    size_t sectionLinkAt;
};

constexpr ElfLayout kElf32{52, 0x20, 4, 0x2E, 0x30, 0x32, 40, 0x10, 0x18};
constexpr ElfLayout kElf64{64, 0x28, 8, 0x3A, 0x3C, 0x3E, 64, 0x18, 0x28};

// Goes from the last byte to the first, so the highest byte is shifted furthest: the bytes 34 12
// (hex) read with size 2 give 0x12, then 0x1234. The caller must make sure that at + size lies
// within the bytes.
uint64_t ReadLittleEndian(const std::string& bytes, size_t at, size_t size) {
    uint64_t value = 0;
    for (size_t i = size; i-- > 0;) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

class FileReader {
public:
    explicit FileReader(const std::filesystem::path& path) : stream_(path, std::ios::binary) {
        std::error_code error;
        size_ = std::filesystem::file_size(path, error);
        // A file whose size is unknown cannot be range-checked, so it is closed and good() reports
        // false.
        if (error) stream_.close();
    }
    bool good() const { return stream_.is_open(); }
    uint64_t size() const { return size_; }

    std::optional<std::string> Read(uint64_t offset, uint64_t count) {
        // The subtraction cannot wrap, as offset is at most size_ by then, whereas offset + count
        // could. With a size of 100 and an offset of 90, a count of 20 exceeds the 10 bytes left
        // and is refused. The test also keeps a wild count from becoming a huge allocation.
        if (offset > size_ || count > size_ - offset) return std::nullopt;
        std::string bytes(count, '\0');
        stream_.seekg(static_cast<std::streamoff>(offset));
        stream_.read(bytes.data(), static_cast<std::streamsize>(count));
        if (!stream_) return std::nullopt;
        return bytes;
    }

private:
    std::ifstream stream_;
    uint64_t size_ = 0;
};

struct RawSection {
    uint32_t nameOffset;
    uint32_t type;
    uint64_t offset;
    uint64_t size;
    uint32_t link;
};

RawSection DecodeSection(const std::string& entry, const ElfLayout& layout) {
    RawSection section{};
    section.nameOffset = static_cast<uint32_t>(ReadLittleEndian(entry, 0, 4));
    section.type = static_cast<uint32_t>(ReadLittleEndian(entry, 4, 4));
    section.offset = ReadLittleEndian(entry, layout.sectionOffsetAt, layout.addressSize);
    // The size field directly follows the offset field and is as wide as an address: at 0x10 + 4 =
    // 0x14 in a 32-bit header, at 0x18 + 8 = 0x20 in a 64-bit one.
    section.size = ReadLittleEndian(entry, layout.sectionOffsetAt + layout.addressSize, layout.addressSize);
    section.link = static_cast<uint32_t>(ReadLittleEndian(entry, layout.sectionLinkAt, 4));
    return section;
}

// The name table is a run of zero-terminated strings, and a section refers to its name by byte
// offset. An offset past the table gives an empty name, and a last name without its zero runs to
// the table's end.
std::string NameAt(const std::string& names, uint32_t offset) {
    if (offset >= names.size()) return {};
    const size_t end = names.find('\0', offset);
    return names.substr(offset, end == std::string::npos ? std::string::npos : end - offset);
}

}  // namespace

std::optional<ElfModuleFile> ElfModuleFile::Open(const std::filesystem::path& path) {
    FileReader reader(path);
    if (!reader.good()) return std::nullopt;
    // Of these 16 bytes, the first four are the mark, byte 4 is the class (1 for 32-bit, 2 for
    // 64-bit) and byte 5 is the byte order, where 1 means little-endian.
    const std::optional<std::string> ident = reader.Read(0, 16);
    if (!ident ||
        ident->compare(0, 4,
                       "\x7F"
                       "ELF") != 0 ||
        (*ident)[5] != 1)
        return std::nullopt;
    const char elfClass = (*ident)[4];
    if (elfClass != 1 && elfClass != 2) return std::nullopt;
    const ElfLayout& layout = elfClass == 2 ? kElf64 : kElf32;

    const std::optional<std::string> header = reader.Read(0, layout.headerSize);
    if (!header) return std::nullopt;
    const uint64_t tableOffset = ReadLittleEndian(*header, layout.sectionTableOffsetAt, layout.addressSize);
    const uint64_t entrySize = ReadLittleEndian(*header, layout.sectionEntrySizeAt, 2);
    uint64_t count = ReadLittleEndian(*header, layout.sectionCountAt, 2);
    uint64_t namesIndex = ReadLittleEndian(*header, layout.namesIndexAt, 2);
    // Entries larger than the known layout are accepted: readEntry steps by entrySize but decodes
    // only the part it knows. Smaller ones would make DecodeSection read past the entry.
    if (tableOffset == 0 || tableOffset > reader.size() || entrySize < layout.sectionEntrySize) return std::nullopt;

    std::vector<RawSection> raw;
    const auto readEntry = [&](uint64_t index) -> std::optional<RawSection> {
        const std::optional<std::string> entry = reader.Read(tableOffset + index * entrySize, layout.sectionEntrySize);
        if (!entry) return std::nullopt;
        return DecodeSection(*entry, layout);
    };
    // Files with very many sections keep the count and the names index in section 0.
    const std::optional<RawSection> first = readEntry(0);
    if (!first) return std::nullopt;
    if (count == 0) count = first->size;
    if (namesIndex == kSectionIndexEscape) namesIndex = first->link;
    // The second test also refuses a count of 0, so raw[namesIndex] below exists.
    if (count > kMostSections || namesIndex >= count) return std::nullopt;
    for (uint64_t index = 0; index < count; ++index) {
        const std::optional<RawSection> section = readEntry(index);
        if (!section) return std::nullopt;
        raw.push_back(*section);
    }

    const RawSection& namesSection = raw[namesIndex];
    const std::optional<std::string> names = reader.Read(namesSection.offset, namesSection.size);
    if (!names) return std::nullopt;

    ElfModuleFile module;
    module.path_ = path;
    for (const RawSection& section : raw)
        module.sections_.push_back({NameAt(*names, section.nameOffset), section.type, section.offset, section.size});
    return module;
}

// The first section of that name with file data decides: if its bytes cannot be read the result is
// null, and no later section of the same name is tried. The offsets are those recorded by Open, so
// they hold only while the file stays unchanged.
std::optional<std::string> ElfModuleFile::ReadSection(std::string_view name) const {
    for (const Section& section : sections_) {
        if (section.name != name || section.type == kSectionWithoutFileData) continue;
        FileReader reader(path_);
        if (!reader.good()) return std::nullopt;
        return reader.Read(section.offset, section.size);
    }
    return std::nullopt;
}

}  // namespace shell
