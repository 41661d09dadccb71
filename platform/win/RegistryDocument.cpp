/*
 * Turns the text of the registry store into an ordered list of keys with their values, and back.
 * Parse splits the text into lines; a section header makes its key the current one, and the value
 * lines after it go into that key through the same CreateKey and SetValue that serve later
 * changes. Serialize writes the list back in its order with the escapes the parser undoes. Lookups
 * compare names without regard to ASCII case, while stored names keep their first spelling. A line
 * that cannot be understood is skipped and flagged, so that SaveStore can keep a copy of the old
 * bytes before it rewrites the store.
 */
#include "platform/win/RegistryDocument.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>

#include "platform/win/AsciiText.h"

namespace win::detail {
namespace {

struct RootName {
    RegistryRoot root;
    std::string_view name;
};
// Needs a row for each RegistryRoot: SectionHeader dereferences the result of its search here
// without checking it.
constexpr std::array<RootName, 3> kRootNames{{{RegistryRoot::ClassesRoot, "HKEY_CLASSES_ROOT"},
                                              {RegistryRoot::CurrentUser, "HKEY_CURRENT_USER"},
                                              {RegistryRoot::LocalMachine, "HKEY_LOCAL_MACHINE"}}};

// Each line has to begin with ';', or Parse would flag the store's own header as malformed.
constexpr std::string_view kFileHeader =
    "; Orvane registry store. One [root\\key] section per key, in creation order.\r\n"
    "; @ is a key's default value; strings are quoted with \\\\ \\\" \\n \\r \\t \\xHH escapes;\r\n"
    "; dword:XXXXXXXX is a DWORD in hexadecimal; in key names % and control characters are %XX.\r\n";

constexpr char kHexDigits[] = "0123456789abcdef";

bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

// Refuses anything but hex digits, in either case. from_chars stops at the first other character,
// so "4g" yields 4 with end short of the text; the comparison of end catches that.
std::optional<unsigned> HexValue(std::string_view twoDigits) {
    unsigned value = 0;
    const auto [end, error] = std::from_chars(twoDigits.data(), twoDigits.data() + twoDigits.size(), value, 16);
    if (error != std::errc() || end != twoDigits.data() + twoDigits.size()) return std::nullopt;
    return value;
}

// Compares the first length parts only, so a key's path also matches those of its descendants.
// Callers that want the same key must compare the sizes too. With length 0 every path matches.
bool SamePath(const RegistryKeyPath& a, const RegistryKeyPath& b, size_t length) {
    if (a.size() < length || b.size() < length) return false;
    for (size_t i = 0; i < length; ++i)
        if (!EqualsIgnoreCaseAscii(a[i], b[i])) return false;
    return true;
}

// --- Key names: "%XX" for '%' and control characters --------------------------------------------

std::string EscapeKeyName(std::string_view name) {
    std::string out;
    // Unsigned, so that bytes from 0x80 up are not taken for control characters: UTF-8 names pass
    // through unchanged. "50%" becomes "50%25".
    for (unsigned char c : name) {
        if (c == '%' || IsControl(c)) {
            out += '%';
            out += kHexDigits[c >> 4];
            out += kHexDigits[c & 0xF];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::optional<std::string> UnescapeKeyName(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // Both digits must be present: in "%41" the index 0 + 2 is below the size 3, while "%4"
        // fails here and makes the whole name invalid.
        const auto value = i + 2 < text.size() ? HexValue(text.substr(i + 1, 2)) : std::nullopt;
        if (!value) return std::nullopt;
        out += static_cast<char>(*value);
        i += 2;
    }
    return out;
}

// --- Quoted strings: backslash escapes -----------------------------------------------------------

std::string QuoteString(std::string_view text) {
    // A raw line break would end the value's line in the file, and a raw quote would end the
    // string early, hence the escapes.
    std::string out = "\"";
    for (unsigned char c : text) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '"':
            out += "\\\"";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (IsControl(c)) {
                out += "\\x";
                out += kHexDigits[c >> 4];
                out += kHexDigits[c & 0xF];
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    out += '"';
    return out;
}

// Reads a quoted string at the start of text and removes it from text.
std::optional<std::string> TakeQuotedString(std::string_view& text) {
    // text is shortened only on success; a string that is not closed or has an unknown escape
    // leaves it as it was.
    if (text.empty() || text.front() != '"') return std::nullopt;
    std::string out;
    for (size_t i = 1; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            // What follows the closing quote stays in text for the caller: from "a"=dword:1 the
            // remainder is =dword:1. An escaped quote never gets here, since the escape branch
            // consumes it.
            text.remove_prefix(i + 1);
            return out;
        }
        if (c != '\\') {
            out += c;
            continue;
        }
        if (++i >= text.size()) return std::nullopt;
        switch (text[i]) {
        case '\\':
            out += '\\';
            break;
        case '"':
            out += '"';
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case 't':
            out += '\t';
            break;
        case 'x': {
            const auto value = i + 2 < text.size() ? HexValue(text.substr(i + 1, 2)) : std::nullopt;
            if (!value) return std::nullopt;
            out += static_cast<char>(*value);
            // Leaves i on the second digit; the loop's own increment then moves past it.
            i += 2;
            break;
        }
        default:
            return std::nullopt;
        }
    }
    return std::nullopt;
}

// --- Lines ---------------------------------------------------------------------------------------

std::string SectionHeader(const RegistryKey& key) {
    const auto root =
        std::find_if(kRootNames.begin(), kRootNames.end(), [&](const RootName& r) { return r.root == key.root; });
    std::string header = "[" + std::string(root->name);
    for (const std::string& part : key.path) header += "\\" + EscapeKeyName(part);
    return header + "]";
}

struct ParsedHeader {
    RegistryRoot root;
    RegistryKeyPath path;
};

// Only the last character has to be the closing bracket, so a key name may itself contain ']'
// without being escaped.
std::optional<ParsedHeader> ParseSectionHeader(std::string_view line) {
    if (line.size() < 2 || line.front() != '[' || line.back() != ']') return std::nullopt;
    const std::string_view inner = line.substr(1, line.size() - 2);
    const std::string_view rootName = inner.substr(0, inner.find('\\'));
    const auto root = std::find_if(kRootNames.begin(), kRootNames.end(),
                                   [&](const RootName& r) { return EqualsIgnoreCaseAscii(r.name, rootName); });
    if (root == kRootNames.end()) return std::nullopt;
    ParsedHeader header{root->root, {}};
    // The rest after the root name is empty or starts with a backslash, whose empty first part the
    // split drops. Splitting comes before unescaping, so that only separators written as such
    // divide the path.
    for (std::string& part : SplitRegistryKeyPath(inner.substr(rootName.size()))) {
        auto name = UnescapeKeyName(part);
        // A backslash spelled "%5C" would split the name into two keys once the store is written.
        if (!name || name->find('\\') != std::string::npos) return std::nullopt;
        header.path.push_back(std::move(*name));
    }
    return header;
}

std::string ValueLine(const RegistryValue& value) {
    std::string line = value.name.empty() ? "@" : QuoteString(value.name);
    line += '=';
    if (const auto* text = std::get_if<std::string>(&value.data)) return line + QuoteString(*text);
    char digits[9];
    const auto dword = std::get<uint32_t>(value.data);
    // Most significant digit first, padded to eight: 255 gives "000000ff".
    for (int i = 7; i >= 0; --i) digits[7 - i] = kHexDigits[(dword >> (4 * i)) & 0xF];
    digits[8] = '\0';
    return line + "dword:" + digits;
}

// Nothing may stand between name, '=' and data, nor after the data. An empty quoted name is
// accepted and means the default value, which ValueLine then writes as "@".
std::optional<RegistryValue> ParseValueLine(std::string_view line) {
    RegistryValue value;
    if (line.starts_with('@')) {
        line.remove_prefix(1);
    } else {
        auto name = TakeQuotedString(line);
        if (!name) return std::nullopt;
        value.name = std::move(*name);
    }
    if (!line.starts_with('=')) return std::nullopt;
    line.remove_prefix(1);
    // Unquoted, so it cannot be confused with a string that reads "dword:1", which is written in
    // quotes.
    if (line.starts_with("dword:")) {
        line.remove_prefix(6);
        uint32_t dword = 0;
        const auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), dword, 16);
        // Rejects a missing number, trailing text and a number beyond 32 bits, such as
        // "100000000". Fewer than eight digits are accepted.
        if (error != std::errc() || end != line.data() + line.size()) return std::nullopt;
        value.data = dword;
        return value;
    }
    auto text = TakeQuotedString(line);
    if (!text || !line.empty()) return std::nullopt;
    value.data = std::move(*text);
    return value;
}

}  // namespace

RegistryKeyPath SplitRegistryKeyPath(std::string_view keyPath) {
    RegistryKeyPath parts;
    while (!keyPath.empty()) {
        const size_t separator = keyPath.find('\\');
        // A separator at position 0 means an empty part: "A\\B\" with a doubled and a trailing
        // backslash gives just A and B. An empty path gives no parts, which stands for the root
        // itself.
        if (separator != 0) parts.emplace_back(keyPath.substr(0, separator));
        if (separator == std::string_view::npos) break;
        keyPath.remove_prefix(separator + 1);
    }
    return parts;
}

// --- RegistryKey ---------------------------------------------------------------------------------

const RegistryValue* RegistryKey::FindValue(std::string_view name) const {
    const auto found = std::find_if(values.begin(), values.end(),
                                    [&](const RegistryValue& v) { return EqualsIgnoreCaseAscii(v.name, name); });
    return found == values.end() ? nullptr : &*found;
}

// Returns whether anything changed; ChangeStore rewrites the file only then. An existing value
// keeps its place and the spelling of its name.
bool RegistryKey::SetValue(std::string_view name, std::variant<std::string, uint32_t> data) {
    const auto existing = std::find_if(values.begin(), values.end(),
                                       [&](const RegistryValue& v) { return EqualsIgnoreCaseAscii(v.name, name); });
    if (existing != values.end()) {
        // A value has one type: setting it as another type replaces it, in place.
        if (existing->data == data) return false;
        existing->data = std::move(data);
        return true;
    }
    values.push_back({std::string(name), std::move(data)});
    return true;
}

bool RegistryKey::DeleteValue(std::string_view name) {
    return std::erase_if(values, [&](const RegistryValue& v) { return EqualsIgnoreCaseAscii(v.name, name); }) > 0;
}

// --- RegistryDocument ----------------------------------------------------------------------------

RegistryDocument RegistryDocument::Parse(std::string_view text) {
    RegistryDocument document;
    RegistryKey* current = nullptr;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        // Splitting at '\n' leaves the '\r' of each line end, which must be trimmed away, since
        // ParseSectionHeader wants ']' as the last character.
        const std::string_view line = TrimBlanks(text.substr(0, end));
        // Comment lines are skipped without being flagged, and Serialize writes only the fixed
        // header, so comments added by hand do not outlast a rewrite.
        if (!line.empty() && line.front() != ';' && !document.ParseLine(line, current))
            document.hasMalformedLines_ = true;
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return document;
}

bool RegistryDocument::ParseLine(std::string_view line, RegistryKey*& current) {
    if (line.front() == '[') {
        auto header = ParseSectionHeader(line);
        // After a bad header there is no current key, so the values below it count as malformed
        // instead of landing in the key before. Appending a key may move the others in memory;
        // current stays valid because keys are added during parsing only here, where it is set
        // anew.
        current = header ? &CreateKey(header->root, header->path) : nullptr;
        return header.has_value();
    }
    auto value = current ? ParseValueLine(line) : std::nullopt;
    if (!value) return false;
    // A repeated section continues the earlier key, and for a repeated value name the last line
    // wins.
    current->SetValue(value->name, std::move(value->data));
    return true;
}

std::string RegistryDocument::Serialize() const {
    std::string text(kFileHeader);
    for (const RegistryKey& key : keys_) {
        text += "\r\n" + SectionHeader(key) + "\r\n";
        for (const RegistryValue& value : key.values) text += ValueLine(value) + "\r\n";
    }
    return text;
}

size_t RegistryDocument::IndexOf(RegistryRoot root, const RegistryKeyPath& path) const {
    for (size_t i = 0; i < keys_.size(); ++i)
        if (keys_[i].root == root && keys_[i].path.size() == path.size() && SamePath(keys_[i].path, path, path.size()))
            return i;
    // The size stands for "not found"; FindOrAppend relies on it being the index that an appended
    // key will get.
    return keys_.size();
}

const RegistryKey* RegistryDocument::FindKey(RegistryRoot root, const RegistryKeyPath& path) const {
    const size_t index = IndexOf(root, path);
    return index < keys_.size() ? &keys_[index] : nullptr;
}

bool RegistryDocument::KeyExists(RegistryRoot root, const RegistryKeyPath& path) const {
    // The root itself always exists, even without an entry in the list. FindKey can still return
    // null for it, until a value is set on it.
    return path.empty() || FindKey(root, path);
}

RegistryKey* RegistryDocument::FindKey(RegistryRoot root, const RegistryKeyPath& path) {
    const size_t index = IndexOf(root, path);
    return index < keys_.size() ? &keys_[index] : nullptr;
}

size_t RegistryDocument::FindOrAppend(RegistryRoot root, const RegistryKeyPath& path) {
    const size_t index = IndexOf(root, path);
    if (index == keys_.size()) keys_.push_back({root, path, {}});
    return index;
}

RegistryKey& RegistryDocument::CreateKey(RegistryRoot root, const RegistryKeyPath& path) {
    // Without this case an empty path would skip the loop below and return the first key of the
    // list, whichever that is.
    if (path.empty()) return keys_[FindOrAppend(root, path)];
    // Parents first, so that creation order lists every parent before its children; parts that
    // exist keep the spelling they were created with.
    RegistryKeyPath spelled;
    size_t index = 0;
    for (const std::string& part : path) {
        spelled.push_back(part);
        index = FindOrAppend(root, spelled);
        // Takes over the stored spelling before the next part is added. With "Soft\App" present,
        // creating "soft\app\UI" appends "Soft\App\UI", so a child's header repeats its parent's
        // spelling.
        spelled = keys_[index].path;
    }
    return keys_[index];
}

// Compares whole parts, so deleting "A\B" removes "A\B\C" but not "A\Bc". An empty path removes
// every key of the root. Taking descendants along keeps the rule that each key's parents are in
// the list, and false tells ChangeStore that no rewrite is needed.
bool RegistryDocument::DeleteTree(RegistryRoot root, const RegistryKeyPath& path) {
    return std::erase_if(keys_, [&](const RegistryKey& key) {
               return key.root == root && SamePath(key.path, path, path.size());
           }) > 0;
}

// Takes the keys exactly one part longer than path. Deeper ones need no look, since CreateKey gave
// each of them its parents as entries of their own.
std::vector<std::string> RegistryDocument::Subkeys(RegistryRoot root, const RegistryKeyPath& path) const {
    std::vector<std::string> names;
    for (const RegistryKey& key : keys_)
        if (key.root == root && key.path.size() == path.size() + 1 && SamePath(key.path, path, path.size()))
            names.push_back(key.path.back());
    return names;
}

}  // namespace win::detail
