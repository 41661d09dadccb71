/*
 * Splits a record's text into fields and parses coordinates strictly.
 */
#include "commands/formats/io/RecordFields.h"

#include <charconv>
#include <cmath>

namespace kestrix {

namespace {

void SplitAt(std::string_view& rest, char separator, std::vector<std::string>& fields) {
    for (size_t at = rest.find(separator); at != std::string_view::npos; at = rest.find(separator)) {
        fields.emplace_back(rest.substr(0, at));
        rest.remove_prefix(at + 1);
    }
}

}  // namespace

// Commas are split first, and spaces only after the last comma: "a b,c d;" gives "a b", "c" and
// "d". Fields are added to those already there, and a last one is added even when empty.
void SplitFields(std::string_view text, std::vector<std::string>& fields) {
    std::string_view rest = text;
    SplitAt(rest, ',', fields);
    SplitAt(rest, ' ', fields);
    std::string last;
    for (char c : rest)
        if (c != ';') last += c;
    fields.push_back(std::move(last));
}

std::optional<double> ParseCoordinate(std::string_view field) {
    std::string_view text = TrimBlanks(field);
    // from_chars takes a minus sign but no plus sign; a plus sign takes no further sign.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && (text.front() == '+' || text.front() == '-')) return std::nullopt;
    }
    if (text.empty()) return std::nullopt;
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be used up, so "12mm" is refused rather than read as 12.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    if (!WithinLargestCoordinate(value)) return std::nullopt;
    return value;
}

}  // namespace kestrix
