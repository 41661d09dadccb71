/*
 * Encodes text in one fixed Code 128 set as start symbol, data, check symbol and stop. FilterText
 * first replaces what the set cannot carry, DataValues then maps the text to symbol values, and
 * BuildSymbol looks up their patterns while summing the check. The same value serves as pattern
 * index and as term of the check sum, so the pattern table must stay in value order.
 */
#include "extensions/barcode/Code128Barcodes.h"

#include "extensions/barcode/PatternTables.h"

namespace marrowby {

namespace {

constexpr int kStopValue = 106;
// Width of the start symbol, which places the first data module at 12 when counting from 1.
constexpr std::int32_t kSymbolModules = 11;

int StartValue(CCode128Barcode::CodeSet set) {
    switch (set) {
    case CCode128Barcode::CodeSet::A:
        return 103;
    case CCode128Barcode::CodeSet::B:
        return 104;
    case CCode128Barcode::CodeSet::C:
        return 105;
    }
    return 104;
}

// The value of a character code in code set A or B; -1 when it has none below 128 (the codes 195
// to 206 of the tables only ever name check values, never data).
int ValueInSet(CCode128Barcode::CodeSet set, unsigned char c) {
    if (set == CCode128Barcode::CodeSet::A) {
        // Set A puts the printable codes first and the control codes after them: "A" (65) gives
        // 33, a tab (9) gives 73.
        if (c >= 32 && c <= 95) return c - 32;
        if (c < 32) return c + 64;
        return -1;
    }
    return c >= 32 && c <= 127 ? c - 32 : -1;
}

}  // namespace

CCode128Barcode::CCode128Barcode(CodeSet set, const char* name, std::int32_t typeId)
    : CNamedLinearBarcode(name, typeId), set_(set), m_showCheck(ReadBarCodeSetting("Show128CheckCode", "0")) {}

std::string CCode128Barcode::FilterText(std::string text) {
    switch (set_) {
    case CodeSet::A:
        for (char& c : text) {
            const auto u = static_cast<unsigned char>(barcode::Upper(c));
            // Set A ends at code 95, so what is still above it after upper-casing, such as "{",
            // becomes "_". Control characters stay, because this set has values for them.
            c = u >= 128 ? '0' : u >= 96 ? '_' : static_cast<char>(u);
        }
        return text;
    case CodeSet::B:
        for (char& c : text) {
            // The unsigned copy matters: where char is signed, codes from 128 up would be negative
            // and pass for control characters.
            const auto u = static_cast<unsigned char>(c);
            if (u >= 128)
                c = '~';
            else if (u < 32)
                c = ' ';
        }
        return text;
    case CodeSet::C:
        text = barcode::ClampToDigits(std::move(text));
        // In front, so that the pairs still read as the number typed (123 as 0123).
        if (text.size() % 2 != 0) text.insert(text.begin(), '0');
        return text;
    }
    return text;
}

std::optional<std::vector<int>> CCode128Barcode::DataValues(const std::string& text) const {
    std::vector<int> values;
    if (set_ == CodeSet::C) {
        // An odd length is refused here, not padded; FilterText is what adds the leading zero.
        if (text.size() % 2 != 0 || !barcode::AllDigits(text)) return std::nullopt;
        for (std::size_t i = 0; i < text.size(); i += 2) values.push_back((text[i] - '0') * 10 + (text[i + 1] - '0'));
        return values;
    }
    for (char c : text) {
        const int value = ValueInSet(set_, static_cast<unsigned char>(c));
        if (value < 0) return std::nullopt;
        values.push_back(value);
    }
    return values;
}

// Reverses ValueInSet for the check value, which runs from 0 to 102. In sets A and B the values 96
// to 102 belong to no data character and map to codes 196 to 202. Set C writes at least two
// digits, so 7 reads "07".
std::string CCode128Barcode::CheckText(int v) const {
    switch (set_) {
    case CodeSet::A:
        if (v <= 63) return std::string(1, static_cast<char>(v + 32));
        if (v <= 95) return std::string(1, static_cast<char>(v - 64));
        return std::string(1, static_cast<char>(v + 100));
    case CodeSet::B:
        return std::string(1, static_cast<char>(v <= 95 ? v + 32 : v + 100));
    case CodeSet::C:
        return (v < 10 ? "0" : "") + std::to_string(v);
    }
    return {};
}

std::optional<CLinearBarcode::Symbol> CCode128Barcode::BuildSymbol(const std::string& text) {
    const std::optional<std::vector<int>> values = DataValues(text);
    if (!values) return std::nullopt;
    const auto& patterns = barcode::Code128Patterns();
    // The start value enters the sum unweighted, and each data value is multiplied by its position
    // from 1. In set B "Hi" gives 104 + 1·40 + 2·73 = 290, and 290 mod 103 = 84, which CheckText
    // shows as "t".
    long sum = StartValue(set_);
    std::string body = patterns[static_cast<std::size_t>(StartValue(set_))];
    for (std::size_t i = 0; i < values->size(); ++i) {
        sum += static_cast<long>(i + 1) * (*values)[i];
        body += patterns[static_cast<std::size_t>((*values)[i])];
    }
    const int check = static_cast<int>(sum % 103);
    body += patterns[static_cast<std::size_t>(check)];
    // Taken after the check symbol and before the stop, so the marked range includes the check
    // symbol even when the line does not show it.
    const auto lastText = static_cast<std::int32_t>(body.size());
    body += patterns[kStopValue];
    const std::string line = m_showCheck ? text + CheckText(check) : text;
    return Symbol{Frame(body, kSymbolModules + 1, lastText), line};
}

}  // namespace marrowby
