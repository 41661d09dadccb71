#pragma once
// ASCII DXF as a sequence of group-code/value pairs. A code line holds an integer from 0 to 1071
// (any padding); the value line follows. Lines end at LF, CR LF or a lone CR, and both lines are
// trimmed of blanks. Keywords (SECTION, LINE, $INSUNITS, ...) mean something only as values of
// their groups, so a text reading "BLOCK" or a layer named "LAYER" is only data.
//
// Damage is reported by throwing DxfDamage with the line it was found on: a code that is no such
// integer, a file ending between a code and its value or before the pair 0/EOF, binary DXF, and,
// through the number readers, a value used as a number that is none.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kestrix {

struct DxfPair {
    int32_t code = 0;
    std::string_view value;
    int32_t line = 0;  // of the code; the value is on the next line
};

// One record: the pairs of an entity or table entry, its own group 0 first.
using DxfRecord = std::span<const DxfPair>;

struct DxfDamage {
    int32_t line = 0;
    // The value as written when it is a number, but none a double can hold ("1e999", "nan"): the
    // drawing is refused for that, which the operator can act on, not as a damaged file.
    std::string notFinite = {};
};

// Reads the text record by record, so that a drawing of millions of pairs never holds them all.
class DxfPairReader {
public:
    // DxfDamage for binary DXF.
    explicit DxfPairReader(std::string_view text);

    // Replaces `record` by the next record: its group-0 pair and the pairs up to the next group 0
    // (pairs before the first group 0 come as a record of their own). False once the pair 0/EOF
    // has been reached, which no record holds; DxfDamage when the text ends before it.
    bool NextRecord(std::vector<DxfPair>& record);
    // Appends the next record's pairs to `record`; false at 0/EOF.
    bool AppendRecord(std::vector<DxfPair>& record);
    // The name of the record that comes next; empty at 0/EOF.
    std::string_view NextName() const { return hasPending_ ? pending_.value : std::string_view(); }

private:
    bool ReadPair(DxfPair& pair);

    std::string_view text_;
    size_t at_ = 0;
    int32_t line_ = 0;
    DxfPair pending_;
    bool hasPending_ = false;
    bool ended_ = false;
};

// The pairs of the text up to 0/EOF, which is included.
std::vector<DxfPair> ReadDxfPairs(std::string_view text);

// The value as a finite number; DxfDamage otherwise.
double DxfNumber(const DxfPair& pair);
// The value as an integer of 32 bits; a real value ("1.0") is truncated. DxfDamage for anything
// that is no number or lies outside the 32-bit range.
int32_t DxfInteger(const DxfPair& pair);

// Comparison of keywords without regard to case.
bool SameKeyword(std::string_view a, std::string_view b);

}  // namespace kestrix
