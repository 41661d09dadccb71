#pragma once
// The numeric two-out-of-five codes: Industrial (five bars per digit), Interleaved (digit pairs,
// one in the bars and one in the spaces) and Matrix (three bars and two spaces per digit). The
// modulo-10 check digit is encoded when m_checkDigit is set; Show25CheckCode shows it.
#include <cstdint>
#include <string>

#include "extensions/barcode/LinearSymbology.h"

namespace marrowby {

class CTwoOfFiveBarcode : public CNamedLinearBarcode {
public:
    enum class Kind { Industrial, Interleaved, Matrix };

    // Depends on m_checkDigit for Interleaved, which needs the digits, check included, in pairs.
    std::string FilterText(std::string text) override;

    // The standard modulo-10 check: weight 3 on the rightmost digit, alternating leftwards.
    static char CheckDigit(const std::string& digits);

protected:
    CTwoOfFiveBarcode(Kind kind, const char* name, std::int32_t typeId);
    std::optional<Symbol> BuildSymbol(const std::string& text) override;

private:
    std::string DataModules(const std::string& digits) const;

    Kind kind_;
    std::int32_t m_showCheck = 0;
};

class CBarcode25Industrial : public CTwoOfFiveBarcode {
public:
    CBarcode25Industrial() : CTwoOfFiveBarcode(Kind::Industrial, "2/5 IndustrialCode Code", 4) {}
};

class CBarcode25Interleaved : public CTwoOfFiveBarcode {
public:
    CBarcode25Interleaved() : CTwoOfFiveBarcode(Kind::Interleaved, "2/5 InterLeaved Code", 5) {}
};

class CBarcode25Matrix : public CTwoOfFiveBarcode {
public:
    CBarcode25Matrix() : CTwoOfFiveBarcode(Kind::Matrix, "2/5 Matrix Code", 4) {}
};

}  // namespace marrowby
