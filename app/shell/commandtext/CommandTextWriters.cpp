/*
 * Builds lines of command text, each a word followed by its arguments with a comma before each,
 * and writes them to a text file. The public functions differ only in the number and types of
 * their arguments: each turns them into Field objects, which hold the finished spelling, and all
 * of them end in WriteFieldList, the one place that lays out a line. Nothing is kept between
 * calls, so the lines stand in the order of the calls.
 */
#include "app/shell/commandtext/CommandTextWriters.h"

#include <initializer_list>
#include <span>
#include <string>
#include <vector>

#include "shell/settings/NumberText.h"

namespace shell {}

namespace orvane {

using namespace ::shell;

namespace {

// An argument as the command text spells it.
class Field {
public:
    // The constructors are left implicit so that a braced list can mix integers, reals and text.
    Field(int32_t value) : text_(std::to_string(value)) {}
    // Reals are written with six decimals, so 0.5 becomes 0.500000.
    Field(double value) : text_(FormatFixed(value, 6)) {}
    Field(std::string_view text) : text_(text) {}
    const std::string& text() const { return text_; }

private:
    std::string text_;
};

void WriteFieldList(TextFile& file, std::string_view word, std::span<const Field> fields) {
    // The line break comes before the word, not after the arguments, so each call starts a new
    // line and leaves its own line open at the end.
    std::string line = "\n";
    line += word;
    for (const Field& field : fields) {
        line += ',';
        line += field.text();
    }
    file.WriteString(line);
}

void WriteFields(TextFile& file, std::string_view word, std::initializer_list<Field> fields) {
    // The span only points into the braced list, which lives until the call returns.
    WriteFieldList(file, word, std::span<const Field>(fields.begin(), fields.size()));
}

template <size_t N>
void WriteIntegers(TextFile& file, std::string_view word, const std::array<int32_t, N>& values) {
    // Each integer becomes a Field through its implicit constructor, and the array's size sets the
    // number of arguments.
    std::vector<Field> fields(values.begin(), values.end());
    WriteFieldList(file, word, std::span<const Field>(fields));
}

}  // namespace

// An empty list leaves the word alone on its line, with no comma.
void WriteCommandLine(TextFile& file, std::string_view word) { WriteFields(file, word, {}); }

void WriteCommandLineStr(TextFile& file, std::string_view word, std::string_view text) {
    WriteFields(file, word, {text});
}

void WriteCommandLine1(TextFile& file, std::string_view word, int32_t a1) { WriteFields(file, word, {a1}); }

void WriteCommandLine2(TextFile& file, std::string_view word, int32_t a1, int32_t a2) {
    WriteFields(file, word, {a1, a2});
}

void WriteCommandLine3(TextFile& file, std::string_view word, int32_t a1, int32_t a2, int32_t a3) {
    WriteFields(file, word, {a1, a2, a3});
}

void WriteCommandLine4(TextFile& file, std::string_view word, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
    WriteFields(file, word, {a1, a2, a3, a4});
}

void WriteCommandLine5(TextFile& file, std::string_view word, int32_t a1, int32_t a2, int32_t a3, int32_t a4,
                       int32_t a5) {
    WriteFields(file, word, {a1, a2, a3, a4, a5});
}

void WriteCommandLine6(TextFile& file, std::string_view word, int32_t a1, int32_t a2, int32_t a3, int32_t a4,
                       int32_t a5, int32_t a6) {
    WriteFields(file, word, {a1, a2, a3, a4, a5, a6});
}

void WriteCommandLine9(TextFile& file, std::string_view word, const std::array<int32_t, 9>& values) {
    WriteIntegers(file, word, values);
}

void WriteCommandLine15(TextFile& file, std::string_view word, const std::array<int32_t, 15>& values) {
    WriteIntegers(file, word, values);
}

void WriteCommandLineIntReal3(TextFile& file, std::string_view word, int32_t i1, double r1, int32_t i2, double r2,
                              int32_t i3, double r3) {
    // The order is the pairs as given: 1, 0.5, 2, 1.0, 3, 2.25 give
    // ",1,0.500000,2,1.000000,3,2.250000" after the word.
    WriteFields(file, word, {i1, r1, i2, r2, i3, r3});
}

void WriteCommandLineIntStr(TextFile& file, std::string_view word, int32_t value, std::string_view text) {
    WriteFields(file, word, {value, text});
}

}  // namespace orvane
