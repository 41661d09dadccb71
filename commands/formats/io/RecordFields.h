#pragma once
// Splitting a text record of the point-list and plotter files into its fields, and the largest
// coordinate that any of the import readers takes.
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrix {

// Beyond this a coordinate is no drawing (a metre is 1000 units): the geometry that follows would
// only overflow or exhaust memory.
inline constexpr double kLargestCoordinate = 1e9;

// Whether value times scale (the drawing's unit scale) is finite and at most kLargestCoordinate
// in magnitude. Inline, as TrimBlanks: the readers ask once per number of files of millions.
inline bool WithinLargestCoordinate(double value, double scale = 1.0) {
    return std::isfinite(value) && std::fabs(value * scale) <= kLargestCoordinate;
}

// Appends the fields of the record: while the rest holds a comma, the text before the first comma;
// then, while it holds a blank, the text before the first blank; the remaining text with every ";"
// removed is the last field. Each separator ends a field, so two blanks in a row give an empty one.
void SplitFields(std::string_view text, std::vector<std::string>& fields);

// The text without the white space at both ends.
inline std::string_view TrimBlanks(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

// The field as a coordinate: the whole field (blanks around it aside) must be one decimal number,
// optionally signed and with an exponent ("1.5E-003"), finite and at most 1e9 in magnitude.
// Nothing for anything else, so that a damaged record is told from a number.
std::optional<double> ParseCoordinate(std::string_view field);

}  // namespace kestrix
