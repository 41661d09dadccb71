#pragma once
// The module's language file, "language.ini", as the localisation manager and the resource-text
// export read and write it.
//
// A text keeps its line breaks and its surrounding blanks through the file: a line break is
// stored as the two characters "\n" (an INI value cannot span lines), and a text with blanks
// or quotes at its ends is stored in double quotes (the profile reader strips both).
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

namespace shell {

class LanguageFile {
public:
    LanguageFile() = default;
    explicit LanguageFile(std::filesystem::path path) : path_(std::move(path)) {}

    const std::filesystem::path& path() const { return path_; }

    // The text of the key; empty when the key is missing or no file is set.
    std::string Read(std::string_view section, std::string_view key) const;
    // Fails silently (a read-only file keeps its texts), as does a write without a file.
    void Write(std::string_view section, std::string_view key, std::string_view text) const;

private:
    std::filesystem::path path_;
};

}  // namespace shell
