#pragma once
// Element names of a compound file: UTF-16, 1 to 31 code units, none of '/', '\\', ':', '!'.
// Names compare the way the format orders its sibling trees: a shorter name is less than a longer
// one, and names of the same length compare code unit by code unit after upper-casing. Two names
// that compare equal are the same element, so lookups are case-insensitive.
#include <string>
#include <string_view>
#include <vector>

#include "platform/storage/StorageError.h"

namespace storage {

inline constexpr std::size_t kMaxEntryNameLength = 31;

// The simple upper-case mapping of one UTF-16 code unit, covering the scripts whose case pairs
// can occur in element names (Latin, Greek, Cyrillic, Armenian, full-width Latin).
char16_t UppercaseForCompare(char16_t unit);

// < 0, 0, > 0 in the format's sibling order.
int CompareEntryNames(std::u16string_view left, std::u16string_view right);

struct EntryNameLess {
    using is_transparent = void;
    bool operator()(std::u16string_view left, std::u16string_view right) const {
        return CompareEntryNames(left, right) < 0;
    }
};

// Ok when the name can be stored as an element name.
Status ValidateEntryName(std::u16string_view name);

// "A/B/C" split into its names; an empty path gives no names (the root storage). Every name is
// validated; empty names ("A//B", a trailing '/') are refused.
Result<std::vector<std::u16string>> SplitEntryPath(std::u16string_view path);

// For messages and file names; unpaired surrogates become U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);
// The name in double quotes, for messages.
std::string QuotedEntryName(std::u16string_view name);

}  // namespace storage
