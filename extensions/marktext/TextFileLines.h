#pragma once
// The lines of a text file the operator picks for the text list of a mark text's variable text.
// The file is the operator's, so its size is bounded: at most kMaxTextFileLines lines of at most
// kMaxTextFileLineBytes bytes each; a file beyond either bound is refused whole rather than cut
// at some line the operator cannot see. Lines end at LF, CR LF or CR; a last line without an
// end counts. The lines are UTF-8 when the whole file is valid UTF-8 (a leading byte-order mark
// dropped), else CP936 turned into UTF-8.
#include <cstddef>
#include <filesystem>
#include <istream>
#include <string>
#include <vector>

namespace marrowby {

inline constexpr std::size_t kMaxTextFileLines = 100000;
inline constexpr std::size_t kMaxTextFileLineBytes = 4096;

struct TextFileLines {
    enum class Outcome { Read, NotOpened, TooLong };
    Outcome outcome = Outcome::NotOpened;
    std::vector<std::string> lines;  // empty unless Read
};

TextFileLines ReadTextFileLines(std::istream& in);
TextFileLines ReadTextFileLines(const std::filesystem::path& path);
// The one message about a file refused as too long (string 1006 with the path).
std::string TooLongTextFileMessage(const std::string& path);

}  // namespace marrowby
