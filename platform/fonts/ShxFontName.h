#pragma once
// The one rule for the names of SHX fonts, which the core applies to the names its text styles
// take and the outline service to the names it is asked for, and the folders the fonts lie in.
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace fonts {

// Whether a name can only name a file inside the SHX font folder: empty, or a file title with no
// folder separator, no drive, no "..", no leading "." and no null character. The outline service
// appends ".shx" and opens the result in its font folder, so anything else could reach files
// outside it (or a hidden file inside it that no font list ever shows).
bool IsBareShxFontName(std::u16string_view name);

// The SHX font folders, first to look in first: "shx" in the data folder, where the operator adds
// fonts, then "shx" beside the program, where the build and the installer put the default font
// that the standard text style of a drawing names ("txt.shx"). One folder when both are the same.
std::vector<std::filesystem::path> ShxFontFolders();

// The file `fileName` (a bare name, its extension included) of the first of `folders` that holds
// it, the name as spelled first, then without regard to case; none for a name that is not bare.
std::optional<std::filesystem::path> FindShxFontFile(const std::vector<std::filesystem::path>& folders,
                                                     std::string_view fileName);

}  // namespace fonts
