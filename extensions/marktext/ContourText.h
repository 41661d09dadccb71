#pragma once
// The text of a DXF multi-line text as the text-to-outline service rewrites it before laying it
// out: cut into pieces at brace groups and into lines at paragraph breaks ("\P"), each line that
// follows a font code carrying that code until a line that is only "}" or another font code,
// escapes resolved. The result has one line per row, each ended by CR LF; a line that draws in a
// font of its own starts with its font code ("{\f…;" TrueType, "{\F…;" SHX) and ends with "}".
//
// Texts are UTF-8 here: markup is ASCII and never part of a multi-byte character.
#include <string>
#include <string_view>
#include <vector>

namespace marrowby {

// The pieces of the text at brace groups: the text between groups (when not empty) and each group
// with its braces. A brace directly after a backslash is text.
std::vector<std::string> CutBraceGroups(std::string_view text);
// Every piece cut at each "\P": the parts before a break are lines even when empty, the part after
// the last break only when it is not empty.
std::vector<std::string> CutParagraphs(const std::vector<std::string>& pieces);
// The lines with their font codes carried and escapes resolved, each ended by CR LF.
std::string RewriteLines(const std::vector<std::string>& lines);
// All three.
std::string ContourText(std::string_view text);

// A line's inline font code, as the layout reads it before drawing the line.
struct InlineFont {
    bool trueType = false;
    // Upper case; for SHX with ".shx" appended when it names none; a leading "@" is removed. Empty
    // when the code has no "|".
    std::string name;
    // The line's text after the code, without the closing brace.
    std::string text;
};
// Whether the line starts with a font code ("{\F" in any case).
bool StartsWithFontCode(std::string_view line);
InlineFont ReadInlineFont(std::string_view line);

}  // namespace marrowby
