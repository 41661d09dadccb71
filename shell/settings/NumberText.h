#pragma once
// Numbers as the settings files, controller command text and status panes write them: the C
// forms "%f", "%.3f", "%.5f" and "%d", always with a dot, whatever locale the process runs in.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace shell {

// The leading decimal integer of the text, as atoi reads it (leading blanks, a sign, digits;
// 0 when the text does not start with a number), clamped to the 32-bit range.
int32_t ParseInt(std::string_view text);
// The leading number of the text, as atof reads it in the C locale; 0 when there is none.
double ParseDouble(std::string_view text);
// What an operator typed into a number field: the whole text (blanks around it and a leading plus
// allowed) must be one finite number; anything else is nothing, never a stored NaN or a partial read.
std::optional<double> ParseFiniteNumber(std::string_view text);
// The same for a whole number in the 32-bit range.
std::optional<int32_t> ParseWholeNumber(std::string_view text);

// The "%.<decimals>f" form of the value, with a dot as decimal separator.
std::string FormatFixed(double value, int decimals);

// "hh:mm:ss" with at least two digits each; hours are not wrapped at 24 (360000 gives
// "100:00:00").
std::string FormatDuration(int32_t seconds);

// The nearest integer, exact halves toward zero: 2.5 gives 2, -2.5 gives -2, 2.6 gives 3.
// Values beyond the 32-bit range give the nearest end of the range, and NaN gives 0.
int32_t RoundToInt(double value);

}  // namespace shell
