#include "platform/fonts/ShxFontName.h"

namespace fonts {

bool IsBareShxFontName(std::u16string_view name) {
    if (name.starts_with(u'.')) return false;
    if (name.find(u"..") != std::u16string_view::npos) return false;
    constexpr std::u16string_view kRefused(u"/\\:\0", 4);
    return name.find_first_of(kRefused) == std::u16string_view::npos;
}

}  // namespace fonts
