/*
 * Extracts USB vendor and product ids from the raw bytes of an INF file. The bytes become one
 * 8-bit text, which is cut into lines; each line loses its remark, is raised to upper case and is
 * searched for the vendor prefix, and a hit must pass the check of the full form before it joins
 * the list. INF sections are not parsed, so an id counts wherever it stands outside a remark.
 */
#include "tools/SetupKmx40/UsbHardwareIds.h"

#include <algorithm>
#include <optional>

#include "platform/win/AsciiText.h"
#include "platform/win/TextCodec.h"

namespace setupkmx {
namespace {

constexpr std::string_view kUtf16Mark = "\xFF\xFE";
constexpr std::string_view kVendorPrefix = "USB\\VID_";
constexpr std::string_view kProductPrefix = "&PID_";
constexpr std::size_t kDigits = 4;

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool IsAlphanumeric(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

// INF files are plain text or UTF-16LE with a byte order mark; ids are ASCII in both.
std::string InfText(std::string_view bytes) {
    if (!bytes.starts_with(kUtf16Mark)) return std::string(bytes);
    bytes.remove_prefix(kUtf16Mark.size());
    // Halving drops an odd last byte: five bytes after the mark give two units. The low byte comes
    // first, so 55 00 becomes U+0055, and the casts to unsigned char keep bytes from 0x80 up from
    // being sign-extended.
    std::u16string units(bytes.size() / 2, u'\0');
    for (std::size_t i = 0; i < units.size(); ++i)
        units[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                         static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
    return win::Utf16ToUtf8(units);
}

// The line without its remark: a ";" outside double quotes starts one.
std::string_view WithoutRemark(std::string_view line) {
    // The quote state starts afresh on each line, so an unclosed quote cannot hide the remarks of
    // the lines after it.
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"') quoted = !quoted;
        if (line[i] == ';' && !quoted) return line.substr(0, i);
    }
    return line;
}

// Four hex digits at `at`, in lower case.
std::optional<std::string> HexDigitsAt(std::string_view text, std::size_t at) {
    // This check has to precede substr, which throws when the start lies beyond the end.
    if (at + kDigits > text.size()) return std::nullopt;
    const std::string_view digits = text.substr(at, kDigits);
    if (!std::all_of(digits.begin(), digits.end(), IsHexDigit)) return std::nullopt;
    return win::detail::ToLowerAscii(digits);
}

// The id that starts at `at` (the "U" of "USB\VID_"), when it has the full form.
std::optional<UsbHardwareId> IdAt(std::string_view upperLine, std::size_t at) {
    // For "USB\VID_04B4&PID_8613" at 0 the vendor digits start at 8, the product prefix at 12, the
    // product digits at 17, and the id ends at 21.
    const std::size_t vendorAt = at + kVendorPrefix.size();
    const auto vendor = HexDigitsAt(upperLine, vendorAt);
    const std::size_t productPrefixAt = vendorAt + kDigits;
    // Testing the vendor first keeps substr in range: once four digits were found, productPrefixAt
    // is at most the length of the line.
    if (!vendor || upperLine.substr(productPrefixAt, kProductPrefix.size()) != kProductPrefix) return std::nullopt;
    const std::size_t productAt = productPrefixAt + kProductPrefix.size();
    const auto product = HexDigitsAt(upperLine, productAt);
    const std::size_t after = productAt + kDigits;
    // "&REV_00" may follow the product id, but a fifth digit or a letter rejects the whole id.
    if (!product || (after < upperLine.size() && IsAlphanumeric(upperLine[after]))) return std::nullopt;
    return UsbHardwareId{*vendor, *product};
}

void CollectIds(std::string_view line, std::vector<UsbHardwareId>& ids) {
    std::string upper(WithoutRemark(line));
    // The prefixes are spelled in upper case. Changing ASCII letters alone leaves the bytes of
    // UTF-8 characters intact.
    std::transform(upper.begin(), upper.end(), upper.begin(), UpperAscii);
    for (std::size_t at = upper.find(kVendorPrefix); at != std::string::npos; at = upper.find(kVendorPrefix, at + 1)) {
        // "XUSB\VID_..." is another bus's id that merely ends in these letters.
        if (at > 0 && IsAlphanumeric(upper[at - 1])) continue;
        const auto id = IdAt(upper, at);
        if (id && std::find(ids.begin(), ids.end(), *id) == ids.end()) ids.push_back(*id);
    }
}

}  // namespace

std::vector<UsbHardwareId> ReadUsbHardwareIds(std::string_view infBytes) {
    const std::string text = InfText(infBytes);
    std::vector<UsbHardwareId> ids;
    std::size_t begin = 0;
    // A CRLF pair yields an extra empty line, which holds no id. At the last line `end` is the
    // text's size, so `begin` passes it and the loop ends.
    while (begin <= text.size()) {
        std::size_t end = text.find_first_of("\r\n", begin);
        if (end == std::string::npos) end = text.size();
        CollectIds(std::string_view(text).substr(begin, end - begin), ids);
        begin = end + 1;
    }
    return ids;
}

}  // namespace setupkmx
