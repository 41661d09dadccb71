/*
 * Turns typed decimal text into numbers and numbers back into text. It rests on from_chars and
 * to_chars, which ignore the locale, so the decimal sign is a point everywhere. Reading checks the
 * syntax first and then reshapes the text into what from_chars accepts; unusable input gives an
 * empty optional.
 */
#include "brisko/DecimalText.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace brisko {

namespace {

// Takes an optional sign, digits and at most one point, with at least one digit: "-.5" and "2."
// pass, while "", "+", ".", "1e3" and "1,5" fail.
bool IsDecimalSyntax(std::string_view text) {
    std::size_t at = 0;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    int digits = 0;
    int points = 0;
    for (; at < text.size(); ++at) {
        const char c = text[at];
        if (c >= '0' && c <= '9') {
            ++digits;
        } else if (c == '.' && points == 0) {
            ++points;
        } else {
            return false;
        }
    }
    return digits > 0;
}

// The digits and the decimal exponent of a value at 15 significant digits: value =
// 0.d1d2...dn x 10^(exponent + 1), trailing zeros of the digits removed.
struct SignificantDigits {
    std::string digits;
    int exponent = 0;
};

// One digit before the point and 14 after it make 15. 0.1 + 0.2 is written as 3.00000000000000e-01
// and gives digits "3", exponent -1. The value must not be negative, or its sign would land among
// the digits.
SignificantDigits DigitsOf(double magnitude) {
    char text[64];
    const auto written = std::to_chars(text, text + sizeof text, magnitude, std::chars_format::scientific, 14);
    const std::string_view scientific(text, static_cast<std::size_t>(written.ptr - text));
    const std::size_t e = scientific.find('e');
    SignificantDigits result;
    for (const char c : scientific.substr(0, e))
        if (c != '.') result.digits.push_back(c);
    while (result.digits.size() > 1 && result.digits.back() == '0') result.digits.pop_back();
    result.exponent = std::atoi(std::string(scientific.substr(e + 1)).c_str());
    return result;
}

}  // namespace

std::optional<double> ReadDecimal(std::string_view text) {
    // Passing this check means at least one digit, so front and back below have a character to
    // read even after the sign is removed.
    if (!IsDecimalSyntax(text)) return std::nullopt;
    // from_chars takes no "+" sign.
    const bool negative = text.front() == '-';
    if (text.front() == '+' || negative) text.remove_prefix(1);
    // from_chars wants a digit before a lone point's fraction and none after it: "2." and ".5"
    // are numbers here as they are to the operator.
    std::string normal(text);
    if (normal.front() == '.') normal.insert(normal.begin(), '0');
    if (normal.back() == '.') normal.pop_back();
    double value = 0;
    const auto [end, error] = std::from_chars(normal.data(), normal.data() + normal.size(), value);
    if (error != std::errc() || end != normal.data() + normal.size() || !std::isfinite(value)) return std::nullopt;
    return negative ? -value : value;
}

std::string FormatFixed(double value, int decimals) {
    // The largest double has 309 digits before the point, so with sign and point there is room for
    // 89 decimals. A longer text gives "0".
    char text[400];
    const auto written = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    if (written.ec != std::errc()) return "0";
    std::string result(text, written.ptr);
    // A negative value that rounds to zero reads as zero.
    if (result.front() == '-' && result.find_first_not_of("-0.") == std::string::npos) result.erase(0, 1);
    return result;
}

// Goes through text to drop the noise of binary arithmetic: 0.30000000000000004 comes back as 0.3.
double RoundToSignificant15(double value) {
    if (!std::isfinite(value)) return value;
    char text[64];
    const auto written = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, 14);
    double rounded = value;
    std::from_chars(text, written.ptr, rounded, std::chars_format::scientific);
    return rounded;
}

// Writes up to 15 significant digits without an exponent. 0.05 has digits "5" and exponent -2, so
// one zero follows "0."; 1200 has "12" and exponent 3, so two zeros are appended; 12.5 has "125"
// and exponent 1, so the point goes after two digits.
std::string FormatShortest(double value) {
    if (value == 0 || !std::isfinite(value)) return "0";
    const SignificantDigits parts = DigitsOf(std::fabs(value));
    std::string result = value < 0 ? "-" : "";
    const int count = static_cast<int>(parts.digits.size());
    if (parts.exponent < 0) {
        result += "0.";
        result.append(static_cast<std::size_t>(-parts.exponent - 1), '0');
        result += parts.digits;
        return result;
    }
    const int whole = parts.exponent + 1;
    if (count <= whole) {
        result += parts.digits;
        result.append(static_cast<std::size_t>(whole - count), '0');
        return result;
    }
    result.append(parts.digits, 0, static_cast<std::size_t>(whole));
    result += '.';
    result.append(parts.digits, static_cast<std::size_t>(whole));
    return result;
}

std::optional<int> RoundStartPosition(double value) {
    // The default rounding mode rounds halves to the even neighbour.
    const double whole = std::nearbyint(value);
    // Tested after rounding and before the cast: 32767.4 passes, 32767.5 becomes 32768 and fails.
    // Written as a negation, the test turns away NaN too.
    if (!(whole >= -32768 && whole <= 32767)) return std::nullopt;
    return static_cast<int>(whole);
}

}  // namespace brisko
