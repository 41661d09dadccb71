/*
 * Filters text for Codabar and PostNet and turns it into strings of modules. In both classes
 * FilterText repairs the input so that BuildSymbol can encode it, while BuildSymbol itself repairs
 * nothing and returns no symbol for a character it cannot encode. Codabar carries its start and
 * stop letters in the text; PostNet adds its frame bars and check digit while building.
 */
#include "extensions/barcode/CodabarBarcode.h"
#include "extensions/barcode/PatternTables.h"
#include "extensions/barcode/PostNetBarcode.h"

namespace marrowby {

namespace {

bool IsStartStop(char c) { return c >= 'A' && c <= 'D'; }

// The digits, the six punctuation characters "-$:/.+" and the letters A to D.
bool IsCodabarCharacter(char c) { return barcode::IndexIn(barcode::kCodabarCharacters, c) >= 0; }

}  // namespace

// What was typed is what is engraved: the symbology's punctuation stays; only characters it
// cannot carry become "0" (below the digits) or "9".
std::string CBarcodeCodabar::FilterText(std::string text) {
    for (char& c : text) {
        c = barcode::Upper(c);
        if (!IsCodabarCharacter(c)) c = barcode::BelowDigits(c) ? '0' : '9';
    }
    // A missing letter is supplied as A, so "12" becomes "A12A". Doing the front first also
    // guarantees that back() below has a character to read.
    if (text.empty() || !IsStartStop(text.front())) text.insert(text.begin(), 'A');
    if (!IsStartStop(text.back())) text.push_back('A');
    return text;
}

std::optional<CLinearBarcode::Symbol> CBarcodeCodabar::BuildSymbol(const std::string& text) {
    std::string body;
    for (char c : text) {
        const int index = barcode::IndexIn(barcode::kCodabarCharacters, c);
        if (index < 0) return std::nullopt;
        // The added "0" is the gap that separates one character from the next.
        body += barcode::CodabarPatterns()[static_cast<std::size_t>(index)] + "0";
    }
    const auto last = static_cast<std::int32_t>(body.size());
    return Symbol{Frame(body, 1, last), text};
}

CBarcodePostNet::CBarcodePostNet()
    : CNamedLinearBarcode("PostNet Code", 13), m_showCheck(ReadBarCodeSetting("ShowPostNetCheckCode", "1")) {}

std::string CBarcodePostNet::FilterText(std::string text) {
    text = barcode::ClampToDigits(std::move(text));
    const std::size_t n = text.size();
    // Lengths round up to 5, 9 or 11 digits, padded with zeros in front: "1234567" becomes
    // "001234567". Beyond 11 only the first 11 digits stay.
    const std::size_t length = n <= 5 ? 5 : n <= 9 ? 9 : 11;
    if (n > length) text.resize(length);
    text.insert(0, length - text.size(), '0');
    return text;
}

std::optional<CLinearBarcode::Symbol> CBarcodePostNet::BuildSymbol(const std::string& text) {
    if (!barcode::AllDigits(text)) return std::nullopt;
    int sum = 0;
    for (char c : text) sum = (sum + (c - '0')) % 10;
    // The check digit brings the digit sum to a multiple of 10: "12345" sums to 15, so 5 is added.
    // The outer remainder turns 10 into 0 when the sum already ends in 0.
    const std::string d = text + static_cast<char>('0' + (10 - sum) % 10);
    std::string body = "10";
    for (char c : d) body += barcode::PostNetPatterns()[static_cast<std::size_t>(c - '0')];
    const auto last = static_cast<std::int32_t>(body.size());
    body += "10";
    // Module positions count from 1, so 3 is the first one after the opening "10". The check digit
    // is always encoded; m_showCheck only decides whether the line shows it.
    return Symbol{Frame(body, 3, last), m_showCheck ? d : text};
}

std::optional<std::pair<double, double>> CBarcodePostNet::ModuleBand(std::int32_t /*a*/, char module) const {
    // Both kinds of bar start at 0 and differ only in height; any other module draws nothing.
    if (module == '1') return std::pair{0.0, m_barHeight};
    if (module == '2') return std::pair{0.0, m_barHeight * 0.3333333333333333};
    return std::nullopt;
}

}  // namespace marrowby
