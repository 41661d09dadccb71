#pragma once
// Code 128 in one code set per class (A, B or C): no set switching, shifts or function
// characters. The check symbol is always encoded; Show128CheckCode shows it in the line.
#include <cstdint>
#include <string>

#include "extensions/barcode/LinearSymbology.h"

namespace marrowby {

class CCode128Barcode : public CNamedLinearBarcode {
public:
    enum class CodeSet { A, B, C };

    std::string FilterText(std::string text) override;

protected:
    CCode128Barcode(CodeSet set, const char* name, std::int32_t typeId);
    std::optional<Symbol> BuildSymbol(const std::string& text) override;

private:
    // The symbol values of the data, or none when a character has no value in the set.
    std::optional<std::vector<int>> DataValues(const std::string& text) const;
    std::string CheckText(int value) const;

    CodeSet set_;
    std::int32_t m_showCheck = 0;
};

class CBarcode128A : public CCode128Barcode {
public:
    CBarcode128A() : CCode128Barcode(CodeSet::A, "128-A Code", 10) {}
};

class CBarcode128B : public CCode128Barcode {
public:
    CBarcode128B() : CCode128Barcode(CodeSet::B, "128-B Code", 11) {}
};

class CBarcode128C : public CCode128Barcode {
public:
    CBarcode128C() : CCode128Barcode(CodeSet::C, "128-C Code", 12) {}
};

}  // namespace marrowby
