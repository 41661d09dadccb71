/*
 * Expands short source notations into the module strings that the accessors hand out by reference.
 * Digit widths go through FromWidths, narrow/wide letters first through FromNarrowWide, and EAN
 * sets C and B are computed from set A, so a change to A reaches all three. Tables live in
 * function-local statics, which C++ initialises once, on the first call and thread-safely; one
 * table can therefore be built from another without depending on start-up order. Position is
 * meaning: an entry's index is the digit, check value or character code, so entries must not be
 * reordered, and callers must keep the index within the array.
 */
#include "extensions/barcode/PatternTables.h"

#include <string_view>

namespace marrowby::barcode {
namespace {

// Elements alternate bar, space, bar ... from a bar; each digit is the element's width in modules.
std::string FromWidths(std::string_view widths) {
    // "212222" gives 11 0 11 00 11 00, that is "11011001100", 11 modules. Widths must be digit
    // characters, because the count is the character minus '0'.
    std::string modules;
    char colour = '1';
    for (char width : widths) {
        modules.append(static_cast<std::size_t>(width - '0'), colour);
        colour = colour == '1' ? '0' : '1';
    }
    return modules;
}

// The same for narrow ("n") and wide ("w") elements of the given wide width.
std::string FromNarrowWide(std::string_view elements, char wide) {
    std::string widths;
    // Both letter cases are accepted because the Code 39 source is in lower case and the
    // two-of-five source in upper case. Any other letter counts as narrow, one module wide.
    for (char e : elements) widths += (e == 'w' || e == 'W') ? wide : '1';
    return FromWidths(widths);
}

// N is deduced from the source, so the result keeps its length and order. The plain function
// pointer takes FromWidths as well as a lambda, provided the lambda captures nothing.
template <std::size_t N>
std::array<std::string, N> Build(const std::array<std::string_view, N>& source, std::string (*make)(std::string_view)) {
    std::array<std::string, N> table;
    for (std::size_t i = 0; i < N; ++i) table[i] = make(source[i]);
    return table;
}

std::string Reversed(std::string s) { return {s.rbegin(), s.rend()}; }

std::string Complement(std::string s) {
    for (char& c : s) c = c == '1' ? '0' : '1';
    return s;
}

// The shift-pair rewriting shared by the two full-ASCII tables; only the shift letters differ.
struct FullAsciiShifts {
    char control;      // codes 1 to 26
    char special;      // codes 0, 27 to 31, 59 to 64, 91 to 96, 123 to 127
    char punctuation;  // codes 33 to 47 and 58
    char lower;        // codes 97 to 122
};

// The ranges below fill all 128 entries without a gap. A text byte above 127 has no entry and must
// be refused before the lookup.
std::array<std::string, 128> FullAscii(FullAsciiShifts s) {
    std::array<std::string, 128> table;
    auto pair = [](char shift, char letter) { return std::string{shift, letter}; };
    table[0] = pair(s.special, 'U');
    for (int c = 1; c <= 26; ++c) table[c] = pair(s.control, static_cast<char>('A' + c - 1));
    for (int c = 27; c <= 31; ++c) table[c] = pair(s.special, static_cast<char>('A' + c - 27));
    table[32] = " ";
    // '$' (36) becomes punctuation shift plus 'D', "/D" in Code 39, so a '$' in the data cannot be
    // mistaken for the control shift.
    for (int c = 33; c <= 47; ++c) table[c] = pair(s.punctuation, static_cast<char>('A' + c - 33));
    for (int c = 48; c <= 57; ++c) table[c] = std::string(1, static_cast<char>(c));
    table[58] = pair(s.punctuation, 'Z');
    // The special shift's letters run on from range to range: A to E went to codes 27 to 31, so 59
    // starts at F, 91 at K and 123 at P, with U, V and W for 0, 64 and 96. No pair is used twice.
    for (int c = 59; c <= 63; ++c) table[c] = pair(s.special, static_cast<char>('F' + c - 59));
    table[64] = pair(s.special, 'V');
    for (int c = 65; c <= 90; ++c) table[c] = std::string(1, static_cast<char>(c));
    for (int c = 91; c <= 95; ++c) table[c] = pair(s.special, static_cast<char>('K' + c - 91));
    table[96] = pair(s.special, 'W');
    // 'a' becomes lower shift plus 'A', "+A" in Code 39.
    for (int c = 97; c <= 122; ++c) table[c] = pair(s.lower, static_cast<char>('A' + c - 97));
    for (int c = 123; c <= 127; ++c) table[c] = pair(s.special, static_cast<char>('P' + c - 123));
    return table;
}

constexpr std::array<std::string_view, 10> kEanSetA{"0001101", "0011001", "0010011", "0111101", "0100011",
                                                    "0110001", "0101111", "0111011", "0110111", "0001011"};

// Nine elements from bar to bar. The pattern holds no gap after the last bar, so whoever joins
// characters has to add one.
constexpr std::array<std::string_view, 44> kCode39Elements{
    "nnnwwnwnn", "wnnwnnnnw", "nnwwnnnnw", "wnwwnnnnn", "nnnwwnnnw", "wnnwwnnnn", "nnwwwnnnn", "nnnwnnwnw", "wnnwnnwnn",
    "nnwwnnwnn", "wnnnnwnnw", "nnwnnwnnw", "wnwnnwnnn", "nnnnwwnnw", "wnnnwwnnn", "nnwnwwnnn", "nnnnnwwnw", "wnnnnwwnn",
    "nnwnnwwnn", "nnnnwwwnn", "wnnnnnnww", "nnwnnnnww", "wnwnnnnwn", "nnnnwnnww", "wnnnwnnwn", "nnwnwnnwn", "nnnnnnwww",
    "wnnnnnwwn", "nnwnnnwwn", "nnnnwnwwn", "wwnnnnnnw", "nwwnnnnnw", "wwwnnnnnn", "nwnnwnnnw", "wwnnwnnnn", "nwwnwnnnn",
    "nwnnnnwnw", "wwnnnnwnn", "nwwnnnwnn", "nwnwnwnnn", "nwnwnnnwn", "nwnnnwnwn", "nnnwnwnwn", "nwnnwnwnn"};

// Six elements end on a space, so characters join without an extra gap. The last entry has a
// seventh element, the closing bar: 10 modules instead of 9.
constexpr std::array<std::string_view, 49> kCode93Widths{
    "131112", "111213", "111312", "111411", "121113", "121212", "121311", "111114", "131211", "141111",
    "211113", "211212", "211311", "221112", "221211", "231111", "112113", "112212", "112311", "122112",
    "132111", "111123", "111222", "111321", "121122", "131121", "212112", "212211", "211122", "211221",
    "221121", "222111", "112122", "112221", "122121", "123111", "121131", "311112", "311211", "321111",
    "112131", "113121", "211131", "121221", "312111", "311121", "122211", "111141", "1111411"};

constexpr std::array<std::string_view, 107> kCode128Widths{
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212", "221213", "221312",
    "231212", "112232", "122132", "122231", "113222", "123122", "123221", "223211", "221132", "221231", "213212",
    "223112", "312131", "311222", "321122", "321221", "312212", "322112", "322211", "212123", "212321", "232121",
    "111323", "131123", "131321", "112313", "132113", "132311", "211313", "231113", "231311", "112133", "112331",
    "132131", "113123", "113321", "133121", "313121", "211331", "231131", "213113", "213311", "213131", "311123",
    "311321", "331121", "312113", "312311", "332111", "314111", "221411", "431111", "111224", "111422", "121124",
    "121421", "141122", "141221", "112214", "112412", "122114", "122411", "142112", "142211", "241211", "221114",
    "413111", "241112", "134111", "111242", "121142", "121241", "114212", "124112", "124211", "411212", "421112",
    "421211", "212141", "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311",
    "113141", "114131", "311141", "411131", "211412", "211214", "211232", "2331112"};

// Already written as modules. The first twelve entries are 9 modules long and the last eight 10,
// so a symbol's width depends on its text. Each ends dark, without the gap to the next character.
constexpr std::array<std::string_view, 20> kCodabar{
    "101010011",  "101011001",  "101001011",  "110010101",  "101101001",  "110101001",  "100101011",
    "100101101",  "100110101",  "110100101",  "101001101",  "101100101",  "1101011011", "1101101011",
    "1101101101", "1011011011", "1011001001", "1001001011", "1010010011", "1010011001"};

}  // namespace

const std::array<std::string, 10>& EanSetA() {
    static const auto table = Build(kEanSetA, [](std::string_view s) { return std::string(s); });
    return table;
}

const std::array<std::string, 10>& EanSetC() {
    static const auto table = [] {
        std::array<std::string, 10> c;
        // Swapping dark and light turns "0001101" for digit 0 into "1110010".
        for (std::size_t i = 0; i < 10; ++i) c[i] = Complement(EanSetA()[i]);
        return c;
    }();
    return table;
}

const std::array<std::string, 10>& EanSetB() {
    static const auto table = [] {
        std::array<std::string, 10> b;
        // Set C read backwards: "1110010" for digit 0 becomes "0100111". The call builds sets C
        // and A first if nobody has asked for them yet.
        for (std::size_t i = 0; i < 10; ++i) b[i] = Reversed(EanSetC()[i]);
        return b;
    }();
    return table;
}

const std::array<std::string, 10>& Ean13Parity() {
    // The row index is the leading digit, which gets no bars of its own and shows only in the
    // choice of sets for the next six digits; 5 selects "ABBAAB".
    static const std::array<std::string, 10> table{"AAAAAA", "AABABB", "AABBAB", "AABBBA", "ABAABB",
                                                   "ABBAAB", "ABBBAA", "ABABAB", "ABABBA", "ABBABA"};
    return table;
}

const std::array<std::string, 10>& UpcEParity() {
    static const std::array<std::string, 10> table{"EEEOOO", "EEOEOO", "EEOOEO", "EEOOOE", "EOEEOO",
                                                   "EOOEEO", "EOOOEE", "EOEOEO", "EOEOOE", "EOOEOE"};
    return table;
}

const std::array<std::string, 10>& TwoOfFiveWidths() {
    // Two letters of every five are wide. The letters stay available beside the patterns because
    // the two symbologies below read them differently.
    static const std::array<std::string, 10> table{"NNWWN", "WNNNW", "NWNNW", "WWNNN", "NNWNW",
                                                   "WNWNN", "NWWNN", "NNNWW", "WNNWN", "NWNWN"};
    return table;
}

const std::array<std::string, 10>& Industrial25Patterns() {
    static const auto table = [] {
        std::array<std::string, 10> t;
        // Here the letters describe bars only, each followed by a one-module space: "NNWWN" for 0
        // gives 10 10 1110 1110 10, 14 modules.
        for (std::size_t d = 0; d < 10; ++d)
            for (char e : TwoOfFiveWidths()[d]) t[d] += e == 'W' ? "1110" : "10";
        return t;
    }();
    return table;
}

const std::array<std::string, 10>& Matrix25Patterns() {
    static const auto table = [] {
        std::array<std::string, 10> t;
        // Here the letters describe bars and spaces in turn. Five elements end on a bar, so the
        // added "0" separates the digits: "NNWWN" gives 1 0 11 00 1 and 0, "10110010".
        for (std::size_t d = 0; d < 10; ++d) t[d] = FromNarrowWide(TwoOfFiveWidths()[d], '2') + "0";
        return t;
    }();
    return table;
}

const std::array<std::string, 44>& Code39Patterns() {
    // With a wide width of 2, "nnnwwnwnn" for 0 becomes "101001101101", 12 modules.
    static const auto table = Build(kCode39Elements, [](std::string_view e) { return FromNarrowWide(e, '2'); });
    return table;
}

const std::array<std::string, 128>& Code39FullAscii() {
    // The values follow the field order control, special, punctuation, lower. All four shifts are
    // themselves Code 39 characters, so the rewritten text can be looked up in kCode39Characters.
    static const auto table = FullAscii({'$', '%', '/', '+'});
    return table;
}

const std::array<std::string, 49>& Code93Patterns() {
    static const auto table = Build(kCode93Widths, FromWidths);
    return table;
}

const std::array<std::string, 128>& Code93FullAscii() {
    // These brackets and braces are the last four of kCode93Characters and stand for the shift
    // symbols. A '[' in the data is itself rewritten, to "]K", so it does not clash with them.
    static const auto table = FullAscii({'[', ']', '{', '}'});
    return table;
}

const std::array<std::string, 107>& Code128Patterns() {
    static const auto table = Build(kCode128Widths, FromWidths);
    return table;
}

const std::array<std::string, 10>& PostNetPatterns() {
    // Two of the five bars are tall in every digit. The "2" marks a dark, short bar, so these
    // strings cannot be read as plain dark and light modules.
    static const std::array<std::string, 10> table{"1010202020", "2020201010", "2020102010", "2020101020",
                                                   "2010202010", "2010201020", "2010102020", "1020202010",
                                                   "1020201020", "1020102020"};
    return table;
}

const std::array<std::string, 20>& CodabarPatterns() {
    static const auto table = Build(kCodabar, [](std::string_view s) { return std::string(s); });
    return table;
}

}  // namespace marrowby::barcode
