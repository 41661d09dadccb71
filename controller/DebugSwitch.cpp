/*
 * Finds an integer setting in line-based text. The file function loads the whole file and passes
 * it to ReadDebugSwitch, which cuts off one line at a time, matches the key at the very start of
 * the line and has LeadingInteger read what follows. The lines are views into the caller's text,
 * and no state is kept between calls.
 */
#include "controller/DebugSwitch.h"

#include <climits>
#include <fstream>
#include <iterator>
#include <string>

namespace kmx {

namespace {

constexpr std::string_view kSwitchKey = "DEBUGWIN=";

char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

bool StartsWithKey(std::string_view line) {
    if (line.size() < kSwitchKey.size()) return false;
    for (size_t i = 0; i < kSwitchKey.size(); ++i)
        if (UpperAscii(line[i]) != kSwitchKey[i]) return false;
    return true;
}

// As atoi reads it (blanks, a sign, digits, anything after ignored), held to the range of int
// instead of overflowing.
int LeadingInteger(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Stopping only beyond INT_MAX + 1 keeps the magnitude of INT_MIN: "-2147483648" comes
        // through exactly, while "99999999999" stops at 9999999999 and becomes INT_MAX.
        if (value > static_cast<long long>(INT_MAX) + 1) break;
    }
    if (negative) value = -value;
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

}  // namespace

int ReadDebugSwitch(std::string_view fileText) {
    int debugSwitch = 0;
    while (!fileText.empty()) {
        const size_t end = fileText.find('\n');
        const std::string_view line = fileText.substr(0, end);
        // A last line without a line feed uses up the rest, which ends the loop.
        fileText.remove_prefix(end == std::string_view::npos ? fileText.size() : end + 1);
        if (StartsWithKey(line)) debugSwitch = LeadingInteger(line.substr(kSwitchKey.size()));
    }
    return debugSwitch;
}

int ReadDebugSwitchFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return 0;
    const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    return ReadDebugSwitch(text);
}

}  // namespace kmx
