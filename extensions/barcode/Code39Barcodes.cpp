/*
 * Builds Code 39 symbols from text that FilterText has reduced to the data characters. The
 * full-ASCII variant differs only in that filter: BuildSymbol does no rewriting and refuses a
 * character outside the 43.
 */
#include "extensions/barcode/Code39Barcodes.h"

#include "extensions/barcode/PatternTables.h"

namespace marrowby {

namespace {

constexpr int kDataCharacters = 43;  // "*" follows them in the tables and has no check value
// The same pattern as kStop plus a closing gap module, which makes it 13 modules long.
constexpr const char* kStart = "1001011011010";
constexpr const char* kStop = "100101101101";
constexpr std::int32_t kCode39CharacterModules = 13;  // pattern and gap

}  // namespace

CCode39Barcode::CCode39Barcode(bool fullAscii, const char* name, std::int32_t typeId)
    : CNamedLinearBarcode(name, typeId), fullAscii_(fullAscii),
      m_showCheck(ReadBarCodeSetting("Show39CheckCode", "0")) {}

std::string CCode39Barcode::FilterText(std::string text) {
    if (fullAscii_) return barcode::RewriteFullAscii(text, barcode::Code39FullAscii());
    return barcode::FilterToDataCharacters(std::move(text));
}

std::optional<CLinearBarcode::Symbol> CCode39Barcode::BuildSymbol(const std::string& text) {
    std::string d = text;
    int sum = 0;
    for (char c : text) {
        // Cutting the table at 43 makes a "*" in the text fail the lookup instead of being encoded
        // as data.
        const int value = barcode::IndexIn(barcode::kCode39Characters.substr(0, kDataCharacters), c);
        if (value < 0) return std::nullopt;
        sum += value;
    }
    // In the standard Code 39 order "AB" sums to 10 + 11 = 21, so "L" is appended.
    if (m_checkDigit) d += barcode::kCode39Characters[static_cast<std::size_t>(sum % kDataCharacters)];
    std::string body = kStart;
    for (char c : d)
        body +=
            barcode::Code39Patterns()[static_cast<std::size_t>(barcode::IndexIn(barcode::kCode39Characters, c))] + "0";
    const auto last = static_cast<std::int32_t>(body.size());
    body += kStop;
    // The check character can appear in the line only when it was also encoded.
    const std::string line = m_checkDigit && m_showCheck ? d : text;
    return Symbol{Frame(body, kCode39CharacterModules + 1, last), line};
}

}  // namespace marrowby
