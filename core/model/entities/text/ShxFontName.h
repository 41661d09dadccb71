#pragma once
#include <string_view>

namespace ux {

// Whether a name can only name a file inside the SHX font folder: empty, or a file title with no
// folder separator, no drive, no ".." and no null character. The outline service appends ".shx"
// and opens the result in its font folder, so anything else could reach files outside it.
bool IsBareShxFontName(std::u16string_view name);

}  // namespace ux
