#pragma once
// A module's resource script travels inside the module file, in the section
// "orvane_resources", so that the module reads its own texts from memory and the resource-text
// export can read any module's texts from its file without loading it.
//
// Each script in the section is framed as "ORVRES01", its byte count (32 bits, little-endian)
// and its text. Frames may be separated by zero bytes of alignment.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "shell/localisation/ResourceCatalogue.h"

namespace shell {

inline constexpr std::string_view kResourceSectionName = "orvane_resources";

// The scripts framed in the bytes of a resource section, in order; reading stops at the first
// damaged frame.
std::vector<std::string_view> ResourceScriptsInSection(std::string_view sectionBytes);

// The catalogue of one embedded frame (the array that ShellResources.cmake generates).
// Throws ResourceScriptError when the frame or its script is damaged.
ResourceCatalogue CatalogueFromEmbeddedFrame(const unsigned char* frame, size_t size);

// The catalogues of every script embedded in a module file; empty when the module has none.
// Null when the file cannot be read as a module or one of its scripts does not parse.
std::optional<std::vector<ResourceCatalogue>> ReadModuleResources(const std::filesystem::path& moduleFile);

}  // namespace shell
