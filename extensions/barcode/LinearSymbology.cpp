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

bool AllDigits(std::string_view text) { return std::all_of(text.begin(), text.end(), IsDigit); }

int IndexIn(std::string_view alphabet, char c) {
    const auto at = alphabet.find(c);
    return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

}  // namespace barcode
}  // namespace marrowby
