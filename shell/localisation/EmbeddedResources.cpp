/*
 * Cuts a resource section into its framed scripts and parses them into catalogues, either from an
 * array in memory or from a module file on disk. Both ways share ResourceScriptsInSection, whose
 * views point into the caller's bytes and must not outlive them. They differ on failure: the
 * in-memory frame throws, the module file gives null.
 */
#include "shell/localisation/EmbeddedResources.h"

#include <cstdint>

#include "shell/localisation/ElfModuleFile.h"
#include "shell/localisation/ResourceScript.h"

namespace shell {

namespace {

constexpr std::string_view kFrameMark = "ORVRES01";
// The 8 characters of the mark and the 4 bytes of the length.
constexpr size_t kFrameHeaderSize = 12;

}  // namespace

std::vector<std::string_view> ResourceScriptsInSection(std::string_view bytes) {
    std::vector<std::string_view> scripts;
    size_t at = 0;
    while (true) {
        while (at < bytes.size() && bytes[at] == '\0') ++at;
        if (bytes.size() - at < kFrameHeaderSize || bytes.substr(at, kFrameMark.size()) != kFrameMark) break;
        uint32_t length = 0;
        for (size_t i = 4; i-- > 0;)
            length = length << 8 | static_cast<unsigned char>(bytes[at + kFrameMark.size() + i]);
        at += kFrameHeaderSize;
        // A length beyond the remaining bytes ends the reading, and the scripts found before it
        // are kept. For a 5-byte script in a frame at 0, at is 12 here and 17 after the script.
        if (length > bytes.size() - at) break;
        scripts.push_back(bytes.substr(at, length));
        at += length;
    }
    return scripts;
}

ResourceCatalogue CatalogueFromEmbeddedFrame(const unsigned char* frame, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(frame), size);
    const std::vector<std::string_view> scripts = ResourceScriptsInSection(bytes);
    if (scripts.size() != 1) throw ResourceScriptError(0, "damaged embedded resource frame");
    return ParseResourceScript(scripts.front());
}

std::optional<std::vector<ResourceCatalogue>> ReadModuleResources(const std::filesystem::path& moduleFile) {
    const std::optional<ElfModuleFile> module = ElfModuleFile::Open(moduleFile);
    if (!module) return std::nullopt;
    std::vector<ResourceCatalogue> catalogues;
    const std::optional<std::string> section = module->ReadSection(kResourceSectionName);
    // A module without the section is no failure: the list is empty, not null.
    if (!section) return catalogues;
    try {
        for (std::string_view script : ResourceScriptsInSection(*section))
            catalogues.push_back(ParseResourceScript(script));
    } catch (const ResourceScriptError&) {
        return std::nullopt;
    }
    return catalogues;
}

}  // namespace shell
