/*
 * Converts between text and numbers for two kinds of caller. The lenient readers, ParseInt and
 * ParseDouble, skip leading blanks, take the number the text starts with and fall back to 0, so
 * the caller cannot tell "0" from text without a number. The strict readers, ParseFiniteNumber and
 * the one-argument ParseWholeNumber, trim the text and return a value only when from_chars
 * consumed all that is left. The functions share no state and may be called in any order.
 */
#include "shell/settings/NumberText.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace shell {

namespace {

// Blanks and tabs around a typed number.
std::string_view Trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// from_chars reads no leading plus sign; the operator may type one.
std::string_view WithoutPlus(std::string_view text) {
    // A plus before a minus stays, so that from_chars refuses "+-5" instead of reading it as -5.
    // "++5" loses one plus and is refused for the other.
    return text.size() > 1 && text.front() == '+' && text[1] != '-' ? text.substr(1) : text;
}

std::string_view SkipLeadingBlanks(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    return text;
}

// A whole number of at most 15 digits, optionally negative, as from_chars reads it (each such
// number is a double exactly); false for anything else. Plots are millions of them.
bool ParseWholeNumber(std::string_view text, double& value) {
    const bool negative = !text.empty() && text.front() == '-';
    if (negative) text.remove_prefix(1);
    // Fifteen digits stay below 2^53, so the conversion to double is exact, and the int64_t sum
    // cannot overflow. Longer numbers are left to from_chars.
    if (text.empty() || text.size() > 15) return false;
    int64_t whole = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
        whole = whole * 10 + (c - '0');
    }
    // The sign is applied after the conversion, because an integer has no negative zero: "-0" must
    // give -0.0.
    value = negative ? -static_cast<double>(whole) : static_cast<double>(whole);
    return true;
}

}  // namespace

int32_t ParseInt(std::string_view text) {
    text = SkipLeadingBlanks(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    int64_t magnitude = 0;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        // The cap keeps any count of digits from overflowing: 2^32 * 10 + 9 still fits in int64_t.
        // It lies beyond both ends of the 32-bit range, so the clamp below still gives the right
        // end: "-99999999999" gives -2147483648.
        magnitude = std::min<int64_t>(magnitude * 10 + (c - '0'), int64_t{1} << 32);
    }
    const int64_t value = negative ? -magnitude : magnitude;
    return static_cast<int32_t>(
        std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

double ParseDouble(std::string_view text) {
    text = SkipLeadingBlanks(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    double value = 0;
    // On false the value is still 0 and the text goes to from_chars, so "12.5" and "12 mm" take
    // the slower way.
    if (ParseWholeNumber(text, value)) return value;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec == std::errc::result_out_of_range) {
        // from_chars leaves the value unset when it does not fit; atof gives an infinity for
        // a huge number and zero for a tiny one.
        const bool negative = text.front() == '-';
        // For a number written with an exponent, the exponent's sign tells the two cases apart:
        // "1e-999" gives 0, "-1e999" gives minus infinity.
        const size_t exponent = text.find_first_of("eE");
        const bool tiny = exponent != std::string_view::npos && exponent + 1 < text.size() && text[exponent + 1] == '-';
        if (tiny) return negative ? -0.0 : 0.0;
        return negative ? -HUGE_VAL : HUGE_VAL;
    }
    return result.ec == std::errc() ? value : 0.0;
}

std::string FormatFixed(double value, int decimals) {
    // std::to_chars ignores the locale, unlike printf, which Qt's start-up ties to the
    // user's LC_NUMERIC.
    std::array<char, 400> buffer{};
    // The largest finite double has 309 digits before the dot, so with a sign and the dot the
    // buffer holds up to 89 decimals.
    const auto result =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed, decimals);
    return std::string(buffer.data(), result.ptr);
}

std::string FormatDuration(int32_t seconds) {
    std::array<char, 48> buffer{};
    // 3725 seconds give 3725 / 3600 = 1, 125 / 60 = 2 and 3725 % 60 = 5, so "01:02:05".
    std::snprintf(buffer.data(), buffer.size(), "%.2d:%.2d:%.2d", seconds / 3600, (seconds % 3600) / 60, seconds % 60);
    return buffer.data();
}

int32_t RoundToInt(double value) {
    constexpr double lowest = std::numeric_limits<int32_t>::min();
    constexpr double highest = std::numeric_limits<int32_t>::max();
    // NaN must go first: it fails both range comparisons, and casting it to an integer is
    // undefined.
    if (std::isnan(value)) return 0;
    if (value <= lowest) return std::numeric_limits<int32_t>::min();
    if (value >= highest) return std::numeric_limits<int32_t>::max();
    const double truncated = std::trunc(value);
    const double rest = value - truncated;
    auto result = static_cast<int32_t>(truncated);
    // The strict comparison leaves exact halves at the truncated value. -2.6 truncates to -2 with
    // a rest of -0.6 and becomes -3. The step cannot overflow, since values at or beyond the ends
    // have already returned.
    if (std::fabs(rest) > 0.5) result += rest > 0 ? 1 : -1;
    return result;
}

std::optional<double> ParseFiniteNumber(std::string_view text) {
    const std::string_view number = WithoutPlus(Trimmed(text));
    double value = 0.0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    // from_chars also accepts "inf" and "nan", which is why the value itself is tested. The end
    // test refuses "12abc", where from_chars succeeds after two characters.
    if (number.empty() || error != std::errc() || end != number.data() + number.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<int32_t> ParseWholeNumber(std::string_view text) {
    const std::string_view number = WithoutPlus(Trimmed(text));
    int32_t value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (number.empty() || error != std::errc() || end != number.data() + number.size()) return std::nullopt;
    return value;
}

}  // namespace shell
