/*
 * Tests font names and searches folders for them. A name must pass the bare-name test before it is
 * joined to a folder, so it carries no separator or ".." into the path. Folders are tried in
 * order, and a match in an earlier one wins even if it differs in case and a later folder has the
 * exact spelling.
 */
#include "platform/fonts/ShxFontName.h"

#include <algorithm>
#include <string>
#include <system_error>

#include "platform/win/DataFolder.h"

namespace fonts {

namespace {

// Changes A to Z alone: the bytes of a non-ASCII UTF-8 character stay as they are, so such letters
// must match exactly.
std::string AsciiLowerName(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return lower;
}

// IsBareShxFontName's rule on a name's UTF-8 bytes, an empty name refused: it names no file.
bool IsBareUtf8Name(std::string_view name) {
    if (name.empty() || name.starts_with('.') || name.find("..") != std::string_view::npos) return false;
    return name.find_first_of(std::string_view("/\\:\0", 4)) == std::string_view::npos;
}

}  // namespace

bool IsBareShxFontName(std::u16string_view name) {
    if (name.starts_with(u'.')) return false;
    if (name.find(u"..") != std::u16string_view::npos) return false;
    // The length is given because the literal holds a null, at which a view built from the pointer
    // alone would end.
    constexpr std::u16string_view kRefused(u"/\\:\0", 4);
    return name.find_first_of(kRefused) == std::u16string_view::npos;
}

std::vector<std::filesystem::path> ShxFontFolders() {
    std::vector<std::filesystem::path> folders{win::DataFolder() / "shx"};
    const std::filesystem::path installed = win::ProgramFolder() / "shx";
    std::error_code error;
    // On failure, as with a missing folder, equivalent returns false; the normalised paths then
    // decide, so "a/./shx" and "a/shx" still count as one.
    if (!std::filesystem::equivalent(folders.front(), installed, error) &&
        folders.front().lexically_normal() != installed.lexically_normal())
        folders.push_back(installed);
    return folders;
}

std::optional<std::filesystem::path> FindShxFontFile(const std::vector<std::filesystem::path>& folders,
                                                     std::string_view fileName) {
    if (!IsBareUtf8Name(fileName)) return std::nullopt;
    const std::string wanted = AsciiLowerName(fileName);
    for (const std::filesystem::path& folder : folders) {
        std::error_code error;
        const std::filesystem::path spelled = folder / std::string(fileName);
        if (std::filesystem::is_regular_file(spelled, error)) return spelled;
        // Linux lists a folder in no fixed order: of names that differ only in case the smallest
        // is taken, so that every run draws with the same file.
        std::optional<std::filesystem::path> found;
        for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
            std::error_code kindError;
            // The separate error code lets an entry whose kind can't be read be skipped without
            // ending the listing.
            if (!it->is_regular_file(kindError) || AsciiLowerName(it->path().filename().string()) != wanted) continue;
            if (!found || it->path().filename() < found->filename()) found = it->path();
        }
        if (found) return found;
    }
    return std::nullopt;
}

}  // namespace fonts
