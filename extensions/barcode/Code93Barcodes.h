#pragma once
// Code 93 and its full-ASCII form, which rewrites every 7-bit character with the four shift
// characters, written "[", "]", "{", "}" for ($), (%), (/), (+). The two check characters C and K
// are always encoded; Show93CheckCode shows them.
#include <cstdint>
#include <string>

#include "extensions/barcode/LinearSymbology.h"

namespace marrowby {

class CCode93Barcode : public CNamedLinearBarcode {
public:
    std::string FilterText(std::string text) override;

    // C followed by K, over the text as Encode receives it; none for a character without a value.
    static std::optional<std::string> CheckCharacters(const std::string& text);

protected:
    CCode93Barcode(bool fullAscii, const char* name, std::int32_t typeId);
    std::optional<Symbol> BuildSymbol(const std::string& text) override;

private:
    bool fullAscii_;
    std::int32_t m_showCheck = 0;
};

class CBarcode93 : public CCode93Barcode {
public:
    CBarcode93() : CCode93Barcode(false, "93 Code", 8) {}
};

class CBarcode93Ext : public CCode93Barcode {
public:
    CBarcode93Ext() : CCode93Barcode(true, "93 Extended Code", 9) {}
};

}  // namespace marrowby
