#pragma once
// Reading lines and commands of drawing files, and splitting a line into words.
#include <string>
#include <string_view>
#include <vector>

#include "shell/settings/TextFile.h"

namespace shell {

// Line mode (characterMode 0): reads one line, trimmed of white space at both ends.
// Character mode (any other value): reads one command, which ends at ";", at a carriage return
// or at a line feed; the ending character is not kept. The point-list reader reads commands, the
// EPS reader reads lines.
// Plot mode (kPlotCommandMode): as character mode, but a line feed on its own is skipped, so that
// a command wrapped over lines reads whole; a carriage return (also that of CR LF) still ends it.
// The plotter reader reads so.
// Returns 1 when a line or command ended, 0 at the end of the file; in character and plot mode
// the characters read before the end of the file are left in the line.
inline constexpr int kPlotCommandMode = 2;
int ReadTextLine(TextFile& file, std::string& line, int characterMode);

// Appends the blank-separated words of the trimmed line to the list. Tabs are trimmed at the
// ends of each word but do not separate words. An empty line appends one empty word.
void SplitWords(std::string_view line, std::vector<std::string>& words);

}  // namespace shell
