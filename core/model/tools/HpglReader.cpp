#include "core/model/tools/HpglReader.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/tools/TextFileReader.h"

namespace ux {

namespace {

constexpr char kEndOfText = '\x03';
constexpr char kEscape = '\x1b';

struct HpglCommand {
    std::string name;  // two upper-case letters
    std::string parameters;
};

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Control characters that plotter files carry besides text: tabs and breaks, the label terminator,
// escape sequences of the device and the end-of-file mark of old DOS programs.
bool IsAllowedControl(char c) {
    return c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v' || c == kEndOfText || c == kEscape ||
           c == '\x1a';
}

bool IsControl(char c) { return static_cast<unsigned char>(c) < 0x20 || c == '\x7f'; }

// Splits records into commands. Label text (LB, up to the terminator that DT chose) and quoted
// comments may hold letters and ";", so they are skipped as a whole, across records.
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
        HpglCommand command{{UpperAscii(record[at]), UpperAscii(record[at + 1])}, {}};
        at += 2;
        if (command.name == "LB") {
            inLabel_ = true;
            return at;
        }
        if (command.name == "DT") {
            labelTerminator_ = at < record.size() && record[at] != ' ' ? record[at] : kEndOfText;
            return std::min(at + 1, record.size());
        }
        const std::size_t start = at;
        while (at < record.size() && !IsLetter(record[at]) && record[at] != '"' && record[at] != kEscape) ++at;
        command.parameters.assign(record.substr(start, at - start));
        commands.push_back(std::move(command));
        return at;
    }

    char labelTerminator_ = kEndOfText;
    bool inLabel_ = false;
    bool inQuote_ = false;
};

bool IsParameterSeparator(char c) { return c == ',' || c == ' ' || c == '\t' || c == '\f' || c == '\v'; }

// The numbers of a parameter list: separated by commas or blanks, or by the sign of the next number.
std::optional<std::vector<double>> ParseHpglNumbers(std::string_view parameters) {
    std::vector<double> numbers;
    std::size_t at = 0;
    while (true) {
        while (at < parameters.size() && IsParameterSeparator(parameters[at])) ++at;
        if (at >= parameters.size()) return numbers;
        std::size_t end = at + (parameters[at] == '+' || parameters[at] == '-' ? 1 : 0);
        while (end < parameters.size() && !IsParameterSeparator(parameters[end]) && parameters[end] != '+' &&
               parameters[end] != '-')
            ++end;
        const auto number = ParseDecimal(parameters.substr(at, end - at));
        if (!number) return std::nullopt;
        numbers.push_back(*number);
        at = end;
    }
}

// The pen: its position in plotter units and the run it is drawing.
class PenPlotter {
public:
    // The description of the damage when the command's coordinates cannot be used.
    std::optional<std::string> Apply(const HpglCommand& command) {
        const bool pen = command.name == "PA" || command.name == "PR" || command.name == "PD" || command.name == "PU";
        if (command.name == "IN") {
            LiftPen();
            relative_ = false;
        }
        if (!pen) return std::nullopt;
        const auto numbers = ParseHpglNumbers(command.parameters);
        if (!numbers)
            return "the command " + command.name +
                   " has coordinates that are not numbers: " + QuoteForMessage(command.parameters);
        if (numbers->size() % 2 != 0)
            return "the command " + command.name +
                   " has an unpaired coordinate: " + QuoteForMessage(command.parameters);
        if (command.name == "PA") relative_ = false;
        if (command.name == "PR") relative_ = true;
        if (command.name == "PU") LiftPen();
        if (command.name == "PD") LowerPen();
        MoveThrough(*numbers);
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

    void MoveThrough(const std::vector<double>& numbers) {
        for (std::size_t i = 0; i + 1 < numbers.size(); i += 2) {
            x_ = relative_ ? x_ + numbers[i] : numbers[i];
            y_ = relative_ ? y_ + numbers[i + 1] : numbers[i + 1];
            if (down_) run_.push_back(CurrentPoint());
        }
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

DrawingRead ReadPltFile(const std::filesystem::path& file) {
    TextFileReader reader;
    if (!reader.Open(file)) return DrawingRead::CannotRead(file);
    HpglCommandScanner scanner;
    PenPlotter plotter;
    std::string record;
    std::vector<HpglCommand> commands;
    while (reader.ReadRecord(record, true)) {
        commands.clear();
        if (const auto damage = scanner.Scan(record, commands)) return DrawingRead::Damaged(file, *damage);
        for (const HpglCommand& command : commands)
            if (const auto damage = plotter.Apply(command)) return DrawingRead::Damaged(file, *damage);
    }
    DrawingRead read;
    read.items = plotter.Finish();
    return read;
}

}  // namespace ux
