/*
 * Checks, splits, orders and converts element names. SplitEntryPath cuts a path at its slashes and
 * passes each piece through ValidateEntryName, so one bad name fails the whole path.
 * CompareEntryNames looks at length first and then at units folded by UppercaseForCompare, which
 * works from fixed ranges and not from the process locale. Error messages turn names into UTF-8
 * through Utf16ToUtf8, which accepts malformed UTF-16 too, so a rejected name can still be quoted.
 */
#include "platform/storage/EntryName.h"

#include <algorithm>

namespace storage {
namespace {

// Blocks where lower case letters alternate with their capitals (even capital, odd small).
bool IsInAlternatingBlock(char16_t unit) {
    // Units that break the pattern are left out: 0x0130 and 0x0131, the dotted and dotless i, are
    // no case pair of each other.
    return (unit >= 0x0100 && unit <= 0x012F) || (unit >= 0x0132 && unit <= 0x0137) ||
           (unit >= 0x014A && unit <= 0x0177) || (unit >= 0x0460 && unit <= 0x0481) ||
           (unit >= 0x048A && unit <= 0x04BF) || (unit >= 0x04D0 && unit <= 0x052F) ||
           (unit >= 0x1E00 && unit <= 0x1E95) || (unit >= 0x1EA0 && unit <= 0x1EFF);
}

// Blocks where small letters follow their capitals on odd code points (odd capital, even small).
bool IsInOddCapitalBlock(char16_t unit) {
    return (unit >= 0x0139 && unit <= 0x0148) || (unit >= 0x0179 && unit <= 0x017E) ||
           (unit >= 0x04C1 && unit <= 0x04CE);
}

bool IsDisallowedNameCharacter(char16_t unit) { return unit == u'/' || unit == u'\\' || unit == u':' || unit == u'!'; }

void AppendUtf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        // 0x00E9 becomes C3 A9: its upper bits (3) go into the lead byte, its low six bits (0x29)
        // into the trailing one.
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

}  // namespace

char16_t UppercaseForCompare(char16_t unit) {
    if (unit >= u'a' && unit <= u'z') return unit - 0x20;
    if (unit < 0x00E0) return unit;
    // 0x00F7 is the division sign, which has no capital; subtracting would turn it into the
    // multiplication sign 0x00D7.
    if (unit <= 0x00FE) return unit == 0x00F7 ? unit : unit - 0x20;
    if (unit == 0x00FF) return 0x0178;
    // Clearing the low bit turns 0x0101 into 0x0100 and leaves an even capital as it is.
    if (IsInAlternatingBlock(unit)) return unit & ~char16_t{1};
    if (IsInOddCapitalBlock(unit)) return (unit % 2 == 0) ? unit - 1 : unit;
    if (unit >= 0x03B1 && unit <= 0x03CB && unit != 0x03C2) return unit - 0x20;  // Greek
    // Subtracting 0x20 would give 0x03A2, which is no letter, so final sigma folds to the same
    // capital as 0x03C3.
    if (unit == 0x03C2) return 0x03A3;                                           // final sigma
    if (unit >= 0x0430 && unit <= 0x044F) return unit - 0x20;                    // Cyrillic
    if (unit >= 0x0450 && unit <= 0x045F) return unit - 0x50;
    if (unit >= 0x0561 && unit <= 0x0586) return unit - 0x30;  // Armenian
    if (unit >= 0xFF41 && unit <= 0xFF5A) return unit - 0x20;  // full-width Latin
    return unit;
}

int CompareEntryNames(std::u16string_view left, std::u16string_view right) {
    // Length decides before any letter does, so "Z" comes before "AA".
    if (left.size() != right.size()) return left.size() < right.size() ? -1 : 1;
    for (std::size_t i = 0; i < left.size(); ++i) {
        const char16_t a = UppercaseForCompare(left[i]);
        const char16_t b = UppercaseForCompare(right[i]);
        if (a != b) return a < b ? -1 : 1;
    }
    return 0;
}

Status ValidateEntryName(std::u16string_view name) {
    if (name.empty()) return MakeError(Errc::InvalidName, "an element name cannot be empty");
    if (name.size() > kMaxEntryNameLength) {
        return MakeError(Errc::InvalidName,
                         "the element name \"" + Utf16ToUtf8(name) + "\" is longer than 31 characters");
    }
    if (std::any_of(name.begin(), name.end(), IsDisallowedNameCharacter) ||
        name.find(u'\0') != std::u16string_view::npos) {
        return MakeError(Errc::InvalidName,
                         "the element name \"" + Utf16ToUtf8(name) + "\" holds a character that names cannot hold");
    }
    return {};
}

Result<std::vector<std::u16string>> SplitEntryPath(std::u16string_view path) {
    std::vector<std::u16string> names;
    // Handled apart because the loop below would refuse an empty path as an empty name.
    if (path.empty()) return names;
    std::size_t start = 0;
    while (true) {
        const std::size_t slash = path.find(u'/', start);
        // At the last name slash is npos, and substr cuts the huge count off at the end of the
        // path. For "A/" the second pass starts at the end and yields an empty name, which
        // validation refuses.
        const std::u16string_view name = path.substr(start, slash - start);
        if (Status valid = ValidateEntryName(name); !valid) {
            return MakeError(valid.error().code, "in the path \"" + Utf16ToUtf8(path) + "\": " + valid.error().message);
        }
        names.emplace_back(name);
        if (slash == std::u16string_view::npos) break;
        start = slash + 1;
    }
    return names;
}

std::string Utf16ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            // The pair D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
            AppendUtf8(out, 0x10000 + ((char32_t{unit} - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            AppendUtf8(out, 0xFFFD);
        } else {
            AppendUtf8(out, unit);
        }
    }
    return out;
}

std::string QuotedEntryName(std::u16string_view name) { return "\"" + Utf16ToUtf8(name) + "\""; }

}  // namespace storage
