#pragma once
// Codabar: digits and the punctuation "-$:/.+" between a start and a stop letter A to D, without
// a check character. The line shows the start and stop letters.
#include <string>

#include "extensions/barcode/LinearSymbology.h"

namespace marrowby {

class CBarcodeCodabar : public CNamedLinearBarcode {
public:
    CBarcodeCodabar() : CNamedLinearBarcode("CodaBar Code", 14) {}
    std::string FilterText(std::string text) override;

protected:
    std::optional<Symbol> BuildSymbol(const std::string& text) override;
};

}  // namespace marrowby
