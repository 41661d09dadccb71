/*
 * Refuses a name by searching it for forbidden text.
 */
#include "core/model/entities/text/ShxFontName.h"

namespace ux {

bool IsBareShxFontName(std::u16string_view name) {
    if (name.find(u"..") != std::u16string_view::npos) return false;
    // The explicit length 4 keeps the null character in the set.
    constexpr std::u16string_view kRefused(u"/\\:\0", 4);
    return name.find_first_of(kRefused) == std::u16string_view::npos;
}

}  // namespace ux
