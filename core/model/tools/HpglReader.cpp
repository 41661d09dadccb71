#include "core/model/tools/HpglReader.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/tools/TextFileReader.h"

namespace ux {

namespace {

constexpr char kEndOfText = '\x03';
constexpr char kEscape = '\x1b';

// Two upper-case letters in one number, so that a command is told by one comparison.
constexpr unsigned CommandCode(char first, char second) {
    return static_cast<unsigned>(static_cast<unsigned char>(first)) << 8 | static_cast<unsigned char>(second);
}

constexpr unsigned kCommandDT = CommandCode('D', 'T');
constexpr unsigned kCommandIN = CommandCode('I', 'N');
constexpr unsigned kCommandLB = CommandCode('L', 'B');
constexpr unsigned kCommandPA = CommandCode('P', 'A');
constexpr unsigned kCommandPD = CommandCode('P', 'D');
constexpr unsigned kCommandPR = CommandCode('P', 'R');
constexpr unsigned kCommandPU = CommandCode('P', 'U');

// A command and its parameters as the file holds them: the text is a view into the whole file, so
// a 10 MB plot is not copied record by record, and its line breaks are still in it.
struct HpglCommand {
    unsigned code = 0;
    std::string_view parameters;

    std::string Name() const { return {static_cast<char>(code >> 8), static_cast<char>(code & 0xff)}; }
};

constexpr bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

constexpr bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

// Control characters that plotter files carry besides text: tabs and breaks, the label terminator,
// escape sequences of the device and the end-of-file mark of old DOS programs.
bool IsAllowedControl(char c) {
    return c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v' || c == kEndOfText || c == kEscape ||
           c == '\x1a';
}

bool IsControl(char c) { return static_cast<unsigned char>(c) < 0x20 || c == '\x7f'; }

constexpr bool IsParameterSeparator(char c) {
    return c == ',' || c == ' ' || c == '\t' || c == '\f' || c == '\v' || IsLineEnd(c);
}

constexpr bool IsSign(char c) { return c == '+' || c == '-'; }

// The characters that end a command's parameters (the next command's letters, a quote or an
// escape), separate its numbers, or separate them and start the next: looked up in one table,
// since the parameters are nearly the whole of a large plot.
enum CharacterClass : std::uint8_t { kEndsParameters = 1, kSeparatesNumbers = 2, kSignsANumber = 4 };

constexpr std::array<std::uint8_t, 256> kCharacterClasses = [] {
    std::array<std::uint8_t, 256> classes{};
    for (int c = 0; c < 256; ++c) {
        const char character = static_cast<char>(c);
        if (IsLetter(character) || character == '"' || character == kEscape) classes[c] |= kEndsParameters;
        if (IsParameterSeparator(character)) classes[c] |= kSeparatesNumbers;
        if (IsSign(character)) classes[c] |= kSignsANumber;
    }
    return classes;
}();

bool HasClass(char c, std::uint8_t characterClass) {
    return (kCharacterClasses[static_cast<unsigned char>(c)] & characterClass) != 0;
}

// Splits records into commands. Label text (LB, up to the terminator that DT chose) and quoted
// comments may hold letters and ";", so they are skipped as a whole, across records. A line break
// inside a record counts as a blank.
class HpglCommandScanner {
public:
    // Appends the record's commands; the description of the damage when it holds a character no
    // plotter text holds.
    std::optional<std::string> Scan(std::string_view record, std::vector<HpglCommand>& commands) {
        std::size_t at = 0;
        while (at < record.size()) {
            if (inLabel_ || inQuote_) {
                at = SkipQuoted(record, at);
                continue;
            }
            const char c = record[at];
            if (c == kEscape) {
                at = SkipEscapeSequence(record, at);
            } else if (c == '"') {
                inQuote_ = true;
                ++at;
            } else if (IsLetter(c) && at + 1 < record.size() && IsLetter(record[at + 1])) {
                at = TakeCommand(record, at, commands);
            } else if (IsControl(c) && !IsAllowedControl(c)) {
                return "it holds control characters, as no plotter text does";
            } else {
                ++at;
            }
        }
        return std::nullopt;
    }

private:
    std::size_t SkipQuoted(std::string_view record, std::size_t at) {
        const char end = inLabel_ ? labelTerminator_ : '"';
        const auto found = record.find(end, at);
        if (found == std::string_view::npos) return record.size();
        inLabel_ = inQuote_ = false;
        return found + 1;
    }

    // "ESC . x" device controls end with their letter x; the others ("ESC % ... B") with their
    // first letter.
    static std::size_t SkipEscapeSequence(std::string_view record, std::size_t at) {
        ++at;
        if (at < record.size() && record[at] == '.') return std::min(at + 2, record.size());
        while (at < record.size() && !IsLetter(record[at])) ++at;
        return std::min(at + 1, record.size());
    }

    std::size_t TakeCommand(std::string_view record, std::size_t at, std::vector<HpglCommand>& commands) {
        const unsigned code = CommandCode(UpperAscii(record[at]), UpperAscii(record[at + 1]));
        at += 2;
        if (code == kCommandLB) {
            inLabel_ = true;
            return at;
        }
        if (code == kCommandDT) {
            // A blank or a line break after DT chooses no terminator of its own.
            const bool chosen = at < record.size() && record[at] != ' ' && !IsLineEnd(record[at]);
            labelTerminator_ = chosen ? record[at] : kEndOfText;
            return std::min(at + 1, record.size());
        }
        const std::size_t start = at;
        while (at < record.size() && !HasClass(record[at], kEndsParameters)) ++at;
        commands.push_back({code, record.substr(start, at - start)});
        return at;
    }

    char labelTerminator_ = kEndOfText;
    bool inLabel_ = false;
    bool inQuote_ = false;
};

// The number that starts at `at` and where it ends: numbers are separated by commas or blanks, or
// by the sign of the next number. Coordinates are nearly always whole numbers; those are read here
// in the same pass, exactly as the decimal reader reads them (a double holds every number of up to
// 15 digits), and the rest by the decimal reader itself.
struct PlotterNumber {
    std::optional<double> value;
    std::size_t end = 0;
};

PlotterNumber TakePlotterNumber(std::string_view text, std::size_t at) {
    constexpr std::size_t kExactDigits = 15;
    const std::size_t start = at;
    if (HasClass(text[at], kSignsANumber)) ++at;
    const std::size_t digitsStart = at;
    std::int64_t whole = 0;
    for (; at < text.size() && at - digitsStart < kExactDigits; ++at) {
        const unsigned digit = static_cast<unsigned>(static_cast<unsigned char>(text[at])) - '0';
        if (digit > 9) break;
        whole = whole * 10 + digit;
    }
    if (at > digitsStart && (at == text.size() || HasClass(text[at], kSeparatesNumbers | kSignsANumber))) {
        const double value = static_cast<double>(whole);
        return {text[start] == '-' ? -value : value, at};
    }
    while (at < text.size() && !HasClass(text[at], kSeparatesNumbers | kSignsANumber)) ++at;
    return {ParseDecimal(text.substr(start, at - start)), at};
}

// The parameters as the message shows them: with the line breaks the records held as blanks.
std::string QuoteParameters(std::string_view parameters) {
    std::string text(parameters);
    std::replace_if(text.begin(), text.end(), IsLineEnd, ' ');
    return QuoteForMessage(text);
}

// The pen: its position in plotter units and the run it is drawing.
class PenPlotter {
public:
    // The description of the damage when the command's coordinates cannot be used.
    std::optional<std::string> Apply(const HpglCommand& command) {
        switch (command.code) {
        case kCommandIN:
            LiftPen();
            relative_ = false;
            return std::nullopt;
        case kCommandPA:
            relative_ = false;
            break;
        case kCommandPR:
            relative_ = true;
            break;
        case kCommandPU:
            LiftPen();
            break;
        case kCommandPD:
            LowerPen();
            break;
        default:
            return std::nullopt;
        }
        // A damaged command fails the whole read, so the pairs before the damage may move the pen.
        const std::string_view parameters = command.parameters;
        std::size_t at = 0;
        double pairStart = 0.0;
        bool paired = true;
        while (true) {
            while (at < parameters.size() && HasClass(parameters[at], kSeparatesNumbers)) ++at;
            if (at >= parameters.size()) break;
            const auto [number, end] = TakePlotterNumber(parameters, at);
            if (!number)
                return "the command " + command.Name() +
                       " has coordinates that are not numbers: " + QuoteParameters(parameters);
            if (paired) {
                pairStart = *number;
            } else {
                MoveTo(pairStart, *number);
            }
            paired = !paired;
            at = end;
        }
        if (!paired)
            return "the command " + command.Name() + " has an unpaired coordinate: " + QuoteParameters(parameters);
        return std::nullopt;
    }

    std::vector<DrawingItem> Finish() {
        LiftPen();
        return std::move(items_);
    }

private:
    void LowerPen() {
        if (down_) return;
        down_ = true;
        run_.assign(1, CurrentPoint());
    }

    // A run that never left its first point draws no line.
    void LiftPen() {
        const bool drawn =
            std::any_of(run_.begin(), run_.end(), [&](const MapPoint& p) { return !(p == run_.front()); });
        if (down_ && drawn) items_.emplace_back(Outline{{CurveRun{RunKind::Straight, std::move(run_)}}});
        run_.clear();
        down_ = false;
    }

    void MoveTo(double x, double y) {
        x_ = relative_ ? x_ + x : x;
        y_ = relative_ ? y_ + y : y;
        if (down_) run_.push_back(CurrentPoint());
    }

    MapPoint CurrentPoint() const { return {x_ * kHpglMillimetresPerUnit, y_ * kHpglMillimetresPerUnit}; }

    bool down_ = false;
    bool relative_ = false;
    double x_ = 0.0;
    double y_ = 0.0;
    std::vector<MapPoint> run_;
    std::vector<DrawingItem> items_;
};

}  // namespace

// The file is split into records at each ";" in place: the scanner and the pen read views into the
// file's text rather than copies of it.
DrawingRead ReadPltFile(const std::filesystem::path& file) {
    TextFileReader reader;
    if (!reader.Open(file)) return DrawingRead::CannotRead(file);
    const std::string_view text = reader.Contents();
    HpglCommandScanner scanner;
    PenPlotter plotter;
    std::vector<HpglCommand> commands;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = std::min(text.find(';', at), text.size());
        commands.clear();
        if (const auto damage = scanner.Scan(text.substr(at, end - at), commands))
            return DrawingRead::Damaged(file, *damage);
        for (const HpglCommand& command : commands)
            if (const auto damage = plotter.Apply(command)) return DrawingRead::Damaged(file, *damage);
        at = end + 1;
    }
    DrawingRead read;
    read.items = plotter.Finish();
    return read;
}

}  // namespace ux
