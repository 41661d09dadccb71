#pragma once
// The one rule for the names of SHX fonts, which the core applies to the names its text styles
// take and the outline service to the names it is asked for.
#include <string_view>

namespace fonts {

// Whether a name can only name a file inside the SHX font folder: empty, or a file title with no
// folder separator, no drive, no "..", no leading "." and no null character. The outline service
// appends ".shx" and opens the result in its font folder, so anything else could reach files
// outside it (or a hidden file inside it that no font list ever shows).
bool IsBareShxFontName(std::u16string_view name);

}  // namespace fonts
