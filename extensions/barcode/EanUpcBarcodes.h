#pragma once
// The retail symbologies EAN-13, EAN-8, UPC-A and UPC-E: a fixed number of digits and the
// standard modulo-10 check digit, always encoded, between guard patterns. The bars stand on a band
// of 4 modules that holds the printed digits; the guard bars (with UPC-A's outer digits) reach
// through it to y = 0 while the line is shown.
#include <cstdint>
#include <string>

#include "extensions/barcode/LinearSymbology.h"

namespace marrowby {

class CEanUpcBarcode : public CNamedLinearBarcode {
public:
    enum class Member { Ean13, Ean8, UpcA, UpcE };

    std::string FilterText(std::string text) override;

    // The check digit of the digits with the member's zeros put in front (12 digits in all).
    static int CheckDigitMod10(const std::string& digits);
    // The 10-digit UPC-A form of a 6-digit UPC-E text (number system 0).
    static std::string ExpandUpcE(const std::string& digits);

protected:
    CEanUpcBarcode(Member member, const char* name, std::int32_t typeId);

    std::optional<Symbol> BuildSymbol(const std::string& text) override;
    std::optional<std::pair<double, double>> ModuleBand(std::int32_t a, char module) const override;
    void DrawHumanReadable(const Symbol& symbol, ISet* out) override;

private:
    std::string EncodedText(const std::string& digits) const;
    std::string BuildModules(const std::string& encoded);
    void DrawDigits(const std::string& encoded, ISet* out) const;
    bool IsGuardModule(std::int32_t a) const;

    Member member_;
    double m_guardDrop = 1.32;
    // 1-based module indices recorded while the module string is built.
    std::int32_t symbolStart_ = 0;
    std::int32_t leftStart_ = 0;
    std::int32_t leftEnd_ = 0;
    std::int32_t rightStart_ = 0;
    std::int32_t rightEnd_ = 0;
    std::int32_t symbolEnd_ = 0;
    std::int32_t moduleCount_ = 0;
};

class CBarcodeEan13 : public CEanUpcBarcode {
public:
    CBarcodeEan13() : CEanUpcBarcode(Member::Ean13, "EAN-13", 0) {}
};

class CBarcodeEan8 : public CEanUpcBarcode {
public:
    CBarcodeEan8() : CEanUpcBarcode(Member::Ean8, "EAN-8", 1) {}
};

class CBarcodeUpcA : public CEanUpcBarcode {
public:
    CBarcodeUpcA() : CEanUpcBarcode(Member::UpcA, "UPC-A", 2) {}
};

class CBarcodeUpcE : public CEanUpcBarcode {
public:
    CBarcodeUpcE() : CEanUpcBarcode(Member::UpcE, "UPC-E", 3) {}
};

}  // namespace marrowby
