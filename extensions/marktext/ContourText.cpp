/*
 * Cuts marked-up text into rows by three passes over plain strings: CutBraceGroups, CutParagraphs
 * and RewriteLines, chained by ContourText. The order matters, because the cuts rely on
 * backslashes that the last pass resolves, after which a brace in the text looks like one of a
 * group. StartsWithFontCode and ReadInlineFont go the other way and take a single finished row
 * apart. No state is kept between calls, and an empty text gives an empty result.
 */
#include "extensions/marktext/ContourText.h"

#include <algorithm>
#include <cctype>

namespace marrowby {

namespace {

// The lambda takes unsigned char because toupper is undefined for negative values, which the bytes
// of multi-byte characters are where char is signed.
std::string Upper(std::string_view text) {
    std::string upper(text);
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
    return upper;
}

bool Escaped(std::string_view text, std::size_t at) { return at > 0 && text[at - 1] == '\\'; }

// The first `c` at or after `from` that no backslash escapes.
std::size_t FindUnescaped(std::string_view text, char c, std::size_t from) {
    for (std::size_t at = text.find(c, from); at != std::string_view::npos; at = text.find(c, at + 1)) {
        if (!Escaped(text, at)) return at;
    }
    return std::string_view::npos;
}

bool EndsWithClosingBrace(std::string_view line) {
    return !line.empty() && line.back() == '}' && !Escaped(line, line.size() - 1);
}

// A line ending in an escaped brace still gets its closing one, since that brace is text.
void CloseGroup(std::string& line) {
    if (!EndsWithClosingBrace(line)) line += '}';
}

// Escapes resolved: "\A", "\F" and "\f" stay as codes, "\x" gives x, a final backslash stays.
void AppendUnescaped(std::string_view line, std::string& out) {
    // For example "a\{b" gives "a{b". Skipping the character after the backslash keeps it from
    // being read as the start of another escape.
    for (std::size_t k = 0; k < line.size(); ++k) {
        if (line[k] != '\\' || k + 1 == line.size()) {
            out += line[k];
            continue;
        }
        const char next = line[k + 1];
        if (next == 'A' || next == 'F' || next == 'f') out += '\\';
        out += next;
        ++k;
    }
}

}  // namespace

std::vector<std::string> CutBraceGroups(std::string_view text) {
    std::vector<std::string> pieces;
    std::size_t from = 0;
    while (from < text.size()) {
        const std::size_t open = FindUnescaped(text, '{', from);
        if (open == std::string_view::npos) break;
        if (open > from) pieces.emplace_back(text.substr(from, open - from));
        // The group ends at the first closing brace after its opening one; an unclosed group runs
        // to the end of the text.
        const std::size_t close = FindUnescaped(text, '}', open + 1);
        const std::size_t end = close == std::string_view::npos ? text.size() : close + 1;
        pieces.emplace_back(text.substr(open, end - open));
        from = end;
    }
    if (from < text.size()) pieces.emplace_back(text.substr(from));
    return pieces;
}

// "a\P\Pb" gives "a", "" and "b", while "a\P" gives only "a". A break inside a group parts its
// braces, which RewriteLines repairs.
std::vector<std::string> CutParagraphs(const std::vector<std::string>& pieces) {
    std::vector<std::string> lines;
    for (const std::string& piece : pieces) {
        std::size_t from = 0;
        for (std::size_t brk = piece.find("\\P"); brk != std::string::npos; brk = piece.find("\\P", from)) {
            lines.push_back(piece.substr(from, brk - from));
            from = brk + 2;
        }
        if (from < piece.size()) lines.push_back(piece.substr(from));
    }
    return lines;
}

// The lines "{\fArial|;a" and "b}" become "{\fArial|;a}" and "{\fArial|;b}": the first is closed,
// the second gets the carried code in front.
std::string RewriteLines(const std::vector<std::string>& lines) {
    std::string out;
    std::string fontCode;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string line = lines[i];
        if (line == "}") {
            fontCode.clear();
            continue;
        }
        const std::string prefix = Upper(std::string_view(line).substr(0, line.starts_with('{') ? 3 : 2));
        if (prefix == "{\\F" || (prefix == "\\F" && i > 0)) {
            // With the brace added, a carried code has the one form that the branch below tests
            // for.
            if (prefix == "\\F") line.insert(line.begin(), '{');
            const std::size_t semicolon = line.find(';');
            fontCode = line.substr(0, semicolon == std::string::npos ? line.size() : semicolon + 1);
            // A line that is nothing but a code makes no row; it only sets the code for the lines
            // after it.
            if (semicolon + 1 == line.size()) continue;
            CloseGroup(line);
        } else if (i > 0 && Upper(fontCode).starts_with("{\\F")) {
            line = fontCode + line;
            CloseGroup(line);
        }
        AppendUnescaped(line, out);
        out += "\r\n";
    }
    return out;
}

std::string ContourText(std::string_view text) { return RewriteLines(CutParagraphs(CutBraceGroups(text))); }

bool StartsWithFontCode(std::string_view line) { return Upper(line.substr(0, 3)) == "{\\F"; }

// Takes a row without its CR LF, because the last character is dropped unseen as the closing
// brace. "{\Ftxt|c0;AB}" gives the SHX font "TXT.shx" and the text "AB".
InlineFont ReadInlineFont(std::string_view line) {
    InlineFont font;
    font.trueType = line.size() > 2 && line[2] == 'f';
    const std::size_t bar = line.find('|');
    // The name starts at index 3, after the brace, the backslash and the letter; a bar before that
    // would make the length wrap around.
    if (bar != std::string_view::npos && bar >= 3) font.name = Upper(line.substr(3, bar - 3));
    if (!font.trueType && !font.name.empty() && font.name.find(".SHX") == std::string::npos) font.name += ".shx";
    if (font.name.starts_with('@')) font.name.erase(0, 1);
    const std::size_t semicolon = line.find(';');
    if (semicolon != std::string_view::npos) {
        std::string_view rest = line.substr(semicolon + 1);
        if (!rest.empty()) rest.remove_suffix(1);
        font.text = rest;
    }
    return font;
}

}  // namespace marrowby
