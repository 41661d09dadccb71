#pragma once
// A program or shared library read as plain data: its named sections, without loading it.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

class ElfModuleFile {
public:
    // Null when the file cannot be read or is not a little-endian ELF file with sane section
    // headers.
    static std::optional<ElfModuleFile> Open(const std::filesystem::path& path);

    // The bytes of the named section; null when the module has no such section with contents.
    std::optional<std::string> ReadSection(std::string_view name) const;

private:
    struct Section {
        std::string name;
        uint32_t type = 0;
        uint64_t offset = 0;
        uint64_t size = 0;
    };

    std::filesystem::path path_;
    std::vector<Section> sections_;
};

}  // namespace shell
