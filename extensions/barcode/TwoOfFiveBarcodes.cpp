/*
 * Draws the Industrial, Interleaved and Matrix kinds of 2 of 5 as strings of modules, where 1 is a
 * bar and 0 a space. FilterText reduces the input to digits, and BuildSymbol appends the optional
 * check digit, sets DataModules between the start and stop of FrameOf and picks the text line. The
 * kind set at construction decides both patterns and frame.
 */
#include "extensions/barcode/TwoOfFiveBarcodes.h"

#include "extensions/barcode/PatternTables.h"

namespace marrowby {

namespace {

struct Frame25 {
    const char* start;
    const char* stop;
};

Frame25 FrameOf(CTwoOfFiveBarcode::Kind kind) {
    switch (kind) {
    case CTwoOfFiveBarcode::Kind::Industrial:
        return {"1110111010", "1110101110"};
    case CTwoOfFiveBarcode::Kind::Interleaved:
        return {"1010", "1101"};
    case CTwoOfFiveBarcode::Kind::Matrix:
        return {"11101010", "11101010"};
    }
    return {"", ""};
}

}  // namespace

CTwoOfFiveBarcode::CTwoOfFiveBarcode(Kind kind, const char* name, std::int32_t typeId)
    : CNamedLinearBarcode(name, typeId), kind_(kind), m_showCheck(ReadBarCodeSetting("Show25CheckCode", "0")) {}

std::string CTwoOfFiveBarcode::FilterText(std::string text) {
    text = barcode::ClampToDigits(std::move(text));
    // Makes the digit count even once the check digit is added: "123" becomes "0123" without one,
    // and "1234" becomes "01234" with one.
    if (kind_ == Kind::Interleaved && (text.size() % 2 != 0) == !m_checkDigit) text.insert(text.begin(), '0');
    return text;
}

// Weights 3 and 1 alternate from the right, so a leading zero changes nothing. "1234" sums to 12 +
// 3 + 6 + 1 = 22, giving 8.
char CTwoOfFiveBarcode::CheckDigit(const std::string& digits) {
    int sum = 0;
    int weight = 3;
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        sum += (*it - '0') * weight;
        weight = 4 - weight;
    }
    return static_cast<char>('0' + (10 - sum % 10) % 10);
}

std::string CTwoOfFiveBarcode::DataModules(const std::string& d) const {
    std::string modules;
    switch (kind_) {
    case Kind::Industrial:
        for (char c : d) modules += barcode::Industrial25Patterns()[static_cast<std::size_t>(c - '0')];
        break;
    case Kind::Matrix:
        for (char c : d) modules += barcode::Matrix25Patterns()[static_cast<std::size_t>(c - '0')];
        break;
    case Kind::Interleaved:
        // The first digit of a pair sets the bars, the second the spaces between them; wide
        // elements take two modules.
        for (std::size_t i = 0; i + 1 < d.size(); i += 2) {
            const std::string& bars = barcode::TwoOfFiveWidths()[static_cast<std::size_t>(d[i] - '0')];
            const std::string& spaces = barcode::TwoOfFiveWidths()[static_cast<std::size_t>(d[i + 1] - '0')];
            for (std::size_t k = 0; k < 5; ++k) {
                modules += bars[k] == 'W' ? "11" : "1";
                modules += spaces[k] == 'W' ? "00" : "0";
            }
        }
        break;
    }
    return modules;
}

std::optional<CLinearBarcode::Symbol> CTwoOfFiveBarcode::BuildSymbol(const std::string& text) {
    if (!barcode::AllDigits(text)) return std::nullopt;
    const std::string d = m_checkDigit ? text + CheckDigit(text) : text;
    // Interleaved draws its digits in pairs; an unpaired digit has no spaces to stand in.
    if (kind_ == Kind::Interleaved && d.size() % 2 != 0) return std::nullopt;
    const Frame25 frame = FrameOf(kind_);
    const std::string start = frame.start;
    const std::string data = DataModules(d);
    // Data positions count from 1, so four start modules put the first at 5.
    const auto first = static_cast<std::int32_t>(start.size() + 1);
    const auto last = static_cast<std::int32_t>(start.size() + data.size());
    const std::string line = m_checkDigit && m_showCheck ? d : text;
    return Symbol{Frame(start + data + frame.stop, first, last), line};
}

}  // namespace marrowby
