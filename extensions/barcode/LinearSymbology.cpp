/*
 * Supplies the name and type number of a symbology and the character rules for its text. The two
 * filters replace unfit characters one for one and so keep the length, while RewriteFullAscii may
 * change it, as a table entry can hold several characters.
 */
#include "extensions/barcode/LinearSymbology.h"

#include <algorithm>

namespace marrowby {

int CNamedLinearBarcode::GetName(std::string& name) {
    name = name_;
    return 1;
}

int CNamedLinearBarcode::GetTypeId(std::int32_t& id) {
    id = typeId_;
    return 1;
}

namespace barcode {

std::string ClampToDigits(std::string text) {
    for (char& c : text) {
        if (BelowDigits(c))
            c = '0';
        else if (c > '9')
            c = '9';
    }
    return text;
}

// An empty text passes, so a caller that needs digits has to check the length as well.
bool AllDigits(std::string_view text) { return std::all_of(text.begin(), text.end(), IsDigit); }

std::string FilterToDataCharacters(std::string text) {
    constexpr std::string_view kept = " $%+-./";
    for (char& c : text) {
        // Capitals must come first: 'a' (97) lies above 'Z' (90) and would otherwise become 'Z'.
        c = Upper(c);
        if (static_cast<signed char>(c) > 'Z')
            c = 'Z';
        else if (c >= ':' && c <= '@')
            c = '9';
        else if (!IsDigit(c) && !(c >= 'A' && c <= 'Z') && kept.find(c) == std::string_view::npos)
            c = '%';
    }
    return text;
}

std::string RewriteFullAscii(const std::string& text, const std::array<std::string, 128>& table) {
    std::string rewritten;
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        rewritten += u >= 128 ? "0" : table[u];
    }
    return rewritten;
}

int IndexIn(std::string_view alphabet, char c) {
    const auto at = alphabet.find(c);
    return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

}  // namespace barcode
}  // namespace marrowby
