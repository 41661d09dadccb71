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
#include <vector>

namespace shell {

class LanguageFile {
public:
    LanguageFile() = default;
    // writable false: every write is dropped (a module that records no texts).
    explicit LanguageFile(std::filesystem::path path, bool writable = true)
        : path_(std::move(path)), writable_(writable) {}

    const std::filesystem::path& path() const { return path_; }

    // The text of the key; empty when the key is missing or no file is set.
    std::string Read(std::string_view section, std::string_view key) const;
    // Fails silently (a read-only file keeps its texts), as does a write without a file.
    void Write(std::string_view section, std::string_view key, std::string_view text) const;
    // Writes many texts of one section with one write of the file: each key's text replaces the
    // key's, in place, and the keys the section lacks follow its others, as Write would leave them.
    using Texts = std::vector<std::pair<std::string, std::string>>;
    void WriteSection(std::string_view section, const Texts& texts) const;

private:
    std::filesystem::path path_;
    bool writable_ = true;
};

}  // namespace shell
