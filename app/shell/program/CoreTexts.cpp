#include "app/shell/program/CoreTexts.h"

#include <regex>
#include <vector>

#include "app/shell/program/ProgramResources.h"

namespace orvane {

namespace {

// The core's descriptions that opening a project or reading the drawing for output may give:
// a number that is not finite, a list count that is negative or larger than the stream, an entity
// type not known, entities nested too deeply, two entities with one object ID; and the refused
// project, which leads them.
constexpr int kCoreTexts[] = {61810, 61811, 61812, 61813, 61814, 61815, 61816};

// The English pattern as a search: its words as they are, each %n a value.
std::regex PatternOf(const std::string& english) {
    static const std::regex special(R"([.^$|()\[\]{}*+?\\])");
    const std::string words = std::regex_replace(english, special, "\\$&");
    return std::regex(std::regex_replace(words, std::regex("%[1-9]"), "(.+?)"));
}

// The pattern of the program's language with its %n filled from the values found.
std::string Filled(const std::string& pattern, const std::smatch& found) {
    std::string text;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const bool slot = pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] >= '1' && pattern[i + 1] <= '9';
        if (!slot) {
            text += pattern[i];
            continue;
        }
        const auto value = static_cast<std::size_t>(pattern[++i] - '0');
        if (value < found.size()) text += found[value].str();
    }
    return text;
}

}  // namespace

std::string InProgramLanguage(const std::string& coreDescription) {
    std::string text = coreDescription;
    for (const int number : kCoreTexts) {
        const std::string* english = OrvaneResources().FindString(number, kEnglishLanguage);
        const std::string shown = ProgramText(number);
        if (!english || english->empty() || shown.empty()) continue;
        std::smatch found;
        if (!std::regex_search(text, found, PatternOf(*english))) continue;
        text = found.prefix().str() + Filled(shown, found) + found.suffix().str();
    }
    return text;
}

}  // namespace orvane
