#pragma once
// Numbers as the window's fields hold them and as the G-code file writes them: always with a
// point, whatever locale the process runs in, so that a file made under a decimal-comma locale
// still reads on the machine.
#include <optional>
#include <string>
#include <string_view>

namespace brisko {

// A whole text that is a decimal number: an optional sign, digits and at most one point, with at
// least one digit ("-1", "2.", ".5"). No spaces, exponents or other words: these texts go into
// the G-code as typed, so anything else would reach the machine. Nothing for any other text and
// for numbers beyond the range of a double.
std::optional<double> ReadDecimal(std::string_view text);

// The value with a fixed number of decimals ("0.000" is FormatFixed(v, 3)).
std::string FormatFixed(double value, int decimals);

// The value rounded to 15 significant digits.
double RoundToSignificant15(double value);

// The shortest positional form with at most 15 significant digits: no exponent, no trailing
// zeros, no point for whole numbers, "-" for negatives ("0.9", "12", "-0.25").
std::string FormatShortest(double value);

// A start position: rounded to a whole number, halves to the even neighbour (2.5 gives 2, 3.5
// gives 4); nothing outside -32768..32767.
std::optional<int> RoundStartPosition(double value);

}  // namespace brisko
