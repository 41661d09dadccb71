/*
 * Turns the text into records with one pair of look-ahead. LineCursor cuts trimmed lines, ReadPair
 * joins two of them into a pair, and AppendRecord collects pairs until the next group 0, which it
 * keeps for the following call. Pair values are views into the text, so the text must outlive the
 * records. DxfNumber and DxfInteger interpret a value only when asked, so a malformed number in a
 * group nobody reads raises no damage.
 */
#include "commands/formats/dxf/DxfPairs.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "commands/formats/io/RecordFields.h"

namespace kestrix {

namespace {

constexpr int32_t kLargestGroupCode = 1071;
constexpr std::string_view kBinarySentinel = "AutoCAD Binary DXF";

// Walks the text line by line; a line ends at LF, CR LF or a lone CR.
class LineCursor {
public:
    LineCursor(std::string_view text, size_t at, int32_t number) : text_(text), at_(at), number_(number) {}

    bool Next(std::string_view& line) {
        if (at_ >= text_.size()) return false;
        const size_t start = at_;
        while (at_ < text_.size() && text_[at_] != '\n' && text_[at_] != '\r') ++at_;
        line = TrimBlanks(text_.substr(start, at_ - start));
        if (at_ < text_.size()) {
            if (text_[at_] == '\r' && at_ + 1 < text_.size() && text_[at_ + 1] == '\n') ++at_;
            ++at_;
        }
        ++number_;
        return true;
    }

    int32_t number() const { return number_; }
    size_t at() const { return at_; }

private:
    std::string_view text_;
    size_t at_ = 0;
    int32_t number_ = 0;
};

bool ParseGroupCode(std::string_view line, int32_t& code) {
    if (line.empty()) return false;
    // Nearly every code is one to four plain digits: read them here, the rest through from_chars.
    if (line.size() <= 4) {
        int32_t value = 0;
        bool digits = true;
        for (const char c : line) {
            // Once a non-digit is met the sum means nothing and is dropped: "-1" goes on to
            // from_chars and is refused as negative.
            digits = digits && c >= '0' && c <= '9';
            value = value * 10 + (c - '0');
        }
        if (digits) {
            code = value;
            return code <= kLargestGroupCode;
        }
    }
    const auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), code);
    return error == std::errc() && end == line.data() + line.size() && code >= 0 && code <= kLargestGroupCode;
}

}  // namespace

DxfPairReader::DxfPairReader(std::string_view text) : text_(text) {
    // The byte order mark goes first, since it would hide the binary sentinel and spoil the first
    // group code.
    if (text_.substr(0, 3) == "\xEF\xBB\xBF") text_.remove_prefix(3);
    if (text_.substr(0, kBinarySentinel.size()) == kBinarySentinel) throw DxfDamage{1};
}

bool DxfPairReader::ReadPair(DxfPair& pair) {
    LineCursor lines(text_, at_, line_);
    std::string_view codeLine, valueLine;
    if (!lines.Next(codeLine)) throw DxfDamage{line_};
    pair.line = lines.number();
    if (!ParseGroupCode(codeLine, pair.code)) throw DxfDamage{pair.line};
    if (!lines.Next(valueLine)) throw DxfDamage{pair.line};
    pair.value = valueLine;
    at_ = lines.at();
    line_ = lines.number();
    return !(pair.code == 0 && pair.value == "EOF");
}

bool DxfPairReader::AppendRecord(std::vector<DxfPair>& record) {
    if (ended_) return false;
    const size_t before = record.size();
    if (hasPending_) {
        record.push_back(pending_);
        hasPending_ = false;
    }
    while (true) {
        // Read in place: a pair copied in from the stack right after its fields were stored waits
        // on the store, and there are millions of pairs.
        DxfPair& pair = record.emplace_back();
        if (!ReadPair(pair)) {
            // 0/EOF closes the last record, which is still handed over if it has pairs; the call
            // after that answers false.
            record.pop_back();
            ended_ = true;
            return record.size() > before;
        }
        // A group 0 that is the first pair of this call opens the record; a later one belongs to
        // the next. After 0/LINE, 10 and 20, the pair 0/CIRCLE is taken back out and kept in
        // pending_.
        if (pair.code == 0 && record.size() - 1 > before) {
            pending_ = pair;
            record.pop_back();
            hasPending_ = true;
            return true;
        }
    }
}

bool DxfPairReader::NextRecord(std::vector<DxfPair>& record) {
    record.clear();
    return AppendRecord(record);
}

// The pair 0/EOF is not among the pairs, as no record holds it.
std::vector<DxfPair> ReadDxfPairs(std::string_view text) {
    DxfPairReader reader(text);
    std::vector<DxfPair> pairs, record;
    while (reader.NextRecord(record)) pairs.insert(pairs.end(), record.begin(), record.end());
    return pairs;
}

double DxfNumber(const DxfPair& pair) {
    std::string_view text = pair.value;
    // from_chars takes a minus sign but no plus sign.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole value must be a number, so "12abc" is refused. The value stands one line below its
    // code, hence the + 1.
    if (text.empty() || end != text.data() + text.size()) throw DxfDamage{pair.line + 1};
    // Out of range is also what a number too small for a double gives; that one reads as zero.
    if (error == std::errc::result_out_of_range && std::fabs(std::strtod(std::string(text).c_str(), nullptr)) < 1)
        return 0.0;
    // "1e999" and "nan" are consumed to their end and so get this far; their text goes along to
    // tell them from plain damage.
    if (error != std::errc() || !std::isfinite(value)) throw DxfDamage{pair.line + 1, std::string(pair.value)};
    return value;
}

int32_t DxfInteger(const DxfPair& pair) {
    // Cut before the range check, so 2147483647.9 passes as 2147483647.
    const double value = std::trunc(DxfNumber(pair));
    if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
        throw DxfDamage{pair.line + 1};
    return static_cast<int32_t>(value);
}

bool SameKeyword(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // Only ASCII letters fold, 'A' (65) to 'a' (97); other bytes must match exactly, whatever
        // the locale.
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

}  // namespace kestrix
