#pragma once
// PostNet: digits in tall and short bars of one width, with the modulo-10 check digit always
// encoded; ShowPostNetCheckCode (default on) shows it. Short bars are a third of the bar height.
#include <cstdint>
#include <string>

#include "extensions/barcode/LinearSymbology.h"

namespace marrowby {

class CBarcodePostNet : public CNamedLinearBarcode {
public:
    CBarcodePostNet();
    std::string FilterText(std::string text) override;

protected:
    std::optional<Symbol> BuildSymbol(const std::string& text) override;
    std::optional<std::pair<double, double>> ModuleBand(std::int32_t a, char module) const override;

private:
    std::int32_t m_showCheck = 1;
};

}  // namespace marrowby
