#pragma once
// Code 39 and its full-ASCII form, which rewrites every 7-bit character as one or two Code 39
// characters before encoding them the same way. The modulo-43 check character is encoded when
// m_checkDigit is set; Show39CheckCode shows it.
#include <cstdint>
#include <string>

#include "extensions/barcode/LinearSymbology.h"

namespace marrowby {

class CCode39Barcode : public CNamedLinearBarcode {
public:
    std::string FilterText(std::string text) override;

protected:
    CCode39Barcode(bool fullAscii, const char* name, std::int32_t typeId);
    std::optional<Symbol> BuildSymbol(const std::string& text) override;

private:
    bool fullAscii_;
    std::int32_t m_showCheck = 0;
};

class CBarcode39 : public CCode39Barcode {
public:
    CBarcode39() : CCode39Barcode(false, "39 Code", 6) {}
};

class CBarcode39Ext : public CCode39Barcode {
public:
    CBarcode39Ext() : CCode39Barcode(true, "39 Extended Code", 7) {}
};

}  // namespace marrowby
