#include "shell/settings/TextLines.h"

#include <cstdio>

namespace shell {

namespace {

constexpr std::string_view kWhiteSpace = " \t\r\n\v\f";

std::string_view TrimWhiteSpace(std::string_view text) {
    const size_t first = text.find_first_not_of(kWhiteSpace);
    if (first == std::string_view::npos) return {};
    const size_t last = text.find_last_not_of(kWhiteSpace);
    return text.substr(first, last - first + 1);
}

int ReadCommand(TextFile& file, std::string& command) {
    command.clear();
    for (int c = file.ReadChar(); c != EOF; c = file.ReadChar()) {
        if (c == ';' || c == '\r' || c == '\n') return 1;
        command += static_cast<char>(c);
    }
    return 0;
}

// Reads bytes, not characters: the carriage return of CR LF must still end the command.
int ReadPlotCommand(TextFile& file, std::string& command) {
    command.clear();
    for (int c = file.ReadByte(); c != EOF; c = file.ReadByte()) {
        if (c == ';' || c == '\r') return 1;
        if (c != '\n') command += static_cast<char>(c);
    }
    return 0;
}

}  // namespace

int ReadTextLine(TextFile& file, std::string& line, int characterMode) {
    if (characterMode == kPlotCommandMode) return ReadPlotCommand(file, line);
    if (characterMode != 0) return ReadCommand(file, line);
    const bool read = file.ReadString(line);
    // Trimmed in place: the line keeps its buffer for the next read, where a new string for every
    // line cost two allocations a line in programs of a million lines.
    const size_t first = line.find_first_not_of(kWhiteSpace);
    if (first == std::string::npos) {
        line.clear();
    } else {
        line.erase(line.find_last_not_of(kWhiteSpace) + 1);
        line.erase(0, first);
    }
    return read ? 1 : 0;
}

void SplitWords(std::string_view line, std::vector<std::string>& words) {
    std::string_view rest = TrimWhiteSpace(line);
    for (size_t blank = rest.find(' '); blank != std::string_view::npos; blank = rest.find(' ')) {
        words.emplace_back(TrimWhiteSpace(rest.substr(0, blank)));
        rest = TrimWhiteSpace(rest.substr(blank));
    }
    words.emplace_back(rest);
}

}  // namespace shell
