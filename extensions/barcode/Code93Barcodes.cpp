/*
 * Builds Code 93 symbols, which always carry two check characters after the data. FilterText
 * prepares the text, CheckCharacters computes the pair, and BuildSymbol places text and pair
 * between the start and stop patterns. Patterns follow one another with no gap added.
 */
#include "extensions/barcode/Code93Barcodes.h"

#include <vector>

#include "extensions/barcode/PatternTables.h"

namespace marrowby {

namespace {

constexpr int kValues = 47;
// Start and stop patterns sit in the table right after the values 0 to 46.
constexpr std::size_t kStartStop = 47;
constexpr std::size_t kTerminatedStop = 48;
constexpr std::int32_t kCharacterModules = 9;

// Sum of value × weight from the last value to the first, the weight running 1 ... maxWeight
// and round again, starting at firstWeight.
int WeightedSum(const std::vector<int>& values, int firstWeight, int maxWeight) {
    int sum = 0;
    int weight = firstWeight;
    for (auto it = values.rbegin(); it != values.rend(); ++it) {
        // Reducing at every step keeps the sum below 47, so a long text cannot overflow it.
        sum = (sum + *it * weight) % kValues;
        weight = weight == maxWeight ? 1 : weight + 1;
    }
    return sum;
}

}  // namespace

CCode93Barcode::CCode93Barcode(bool fullAscii, const char* name, std::int32_t typeId)
    : CNamedLinearBarcode(name, typeId), fullAscii_(fullAscii),
      m_showCheck(ReadBarCodeSetting("Show93CheckCode", "0")) {}

std::string CCode93Barcode::FilterText(std::string text) {
    if (fullAscii_) return barcode::RewriteFullAscii(text, barcode::Code93FullAscii());
    return barcode::FilterToDataCharacters(std::move(text));
}

std::optional<std::string> CCode93Barcode::CheckCharacters(const std::string& text) {
    std::vector<int> values;
    for (char c : text) {
        const int value = barcode::IndexIn(barcode::kCode93Characters, c);
        if (value < 0) return std::nullopt;
        values.push_back(value);
    }
    const int c = WeightedSum(values, 1, 20);
    // The second check also covers the first one, at weight 1, which is why the data weights start
    // at 2 here. For values 10, 11 the first is 11·1 + 10·2 = 31 and the second (31 + 11·2 + 10·3)
    // mod 47 = 36.
    const int k = (c + WeightedSum(values, 2, 15)) % kValues;
    // The braces make a string of these two characters; parentheses would read the first as a
    // repeat count.
    return std::string{barcode::kCode93Characters[static_cast<std::size_t>(c)],
                       barcode::kCode93Characters[static_cast<std::size_t>(k)]};
}

std::optional<CLinearBarcode::Symbol> CCode93Barcode::BuildSymbol(const std::string& text) {
    const std::optional<std::string> check = CheckCharacters(text);
    if (!check) return std::nullopt;
    const std::string full = text + *check;
    const auto& patterns = barcode::Code93Patterns();
    std::string body = patterns[kStartStop];
    for (char c : full) body += patterns[static_cast<std::size_t>(barcode::IndexIn(barcode::kCode93Characters, c))];
    const auto last = static_cast<std::int32_t>(body.size());
    body += patterns[kTerminatedStop];
    // The range starts at module 10, just after the start pattern, and ends with the second check
    // character. The setting changes the line only, not the bars.
    return Symbol{Frame(body, kCharacterModules + 1, last), m_showCheck ? full : text};
}

}  // namespace marrowby
