/*
 * Converts text between UTF-8, CP936 and UTF-16, putting U+FFFD or '?' where input cannot be
 * converted instead of reporting an error. DecodeUtf8Char is the one strict UTF-8 reader:
 * validation, the UTF-16 conversion and the skipping of characters that CP936 lacks go through it,
 * so they agree on where a broken sequence ends. CP936 work goes through an iconv converter opened
 * for the single call, and without one the non-ASCII bytes become '?'. The language number is
 * worked out separately, from the locale variables of the environment.
 */
#include "platform/win/TextCodec.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <optional>

namespace win {
namespace {

constexpr char32_t kReplacementCharacter = 0xFFFD;
constexpr const char* kCp936Name = "CP936";

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// One code point from bytes[pos...]. On success advances pos past it; on failure advances pos past
// the longest prefix that could have started a valid sequence (at least one byte), so that a
// broken sequence turns into a single replacement character.
std::optional<char32_t> DecodeUtf8Char(std::string_view bytes, size_t& pos) {
    // The caller must make sure that pos is inside bytes; nothing here checks it.
    const auto lead = static_cast<unsigned char>(bytes[pos]);
    if (lead < 0x80) {
        ++pos;
        return lead;
    }
    int length = 0;
    // The second byte's range is what excludes overlong forms, surrogates and values past U+10FFFF.
    unsigned char secondLow = 0x80;
    unsigned char secondHigh = 0xBF;
    char32_t value = 0;
    // C0 and C1 are not accepted as leads, since they could only spell values below 0x80, which
    // have a one-byte form.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
        // E0 followed by 80..9F would spell a value below 0x800, and ED followed by A0..BF would
        // spell a surrogate, D800..DFFF.
        if (lead == 0xE0) secondLow = 0xA0;
        if (lead == 0xED) secondHigh = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
        // F0 90 starts at U+10000, the first value that needs four bytes; F4 8F ends at U+10FFFF.
        if (lead == 0xF0) secondLow = 0x90;
        if (lead == 0xF4) secondHigh = 0x8F;
    } else {
        // A stray continuation byte or an impossible lead is consumed alone, so the loops of the
        // callers still advance.
        ++pos;
        return std::nullopt;
    }
    size_t next = pos + 1;
    for (int i = 1; i < length; ++i, ++next) {
        if (next >= bytes.size()) break;
        const auto byte = static_cast<unsigned char>(bytes[next]);
        const bool inRange = i == 1 ? (byte >= secondLow && byte <= secondHigh) : IsContinuation(byte);
        // The byte that does not fit is left unread because it may start the next character: E4 41
        // gives one failure for E4 and then 'A'.
        if (!inRange) break;
        // Each continuation byte adds six bits. E4 B8 AD starts as 4, becomes 0x138 and ends as
        // 0x4E2D.
        value = (value << 6) | (byte & 0x3F);
    }
    const bool complete = next == pos + static_cast<size_t>(length);
    pos = next;
    if (!complete) return std::nullopt;
    return value;
}

// Does not check c: callers must replace surrogates beforehand, as Utf16ToUtf8 does.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Owns one iconv descriptor. Copying is disabled because two owners would close the same
// descriptor twice. IsOpen() must hold before Convert is called.
class IconvConverter {
public:
    IconvConverter(const char* to, const char* from) : handle_(iconv_open(to, from)) {}
    ~IconvConverter() {
        if (IsOpen()) iconv_close(handle_);
    }
    IconvConverter(const IconvConverter&) = delete;
    IconvConverter& operator=(const IconvConverter&) = delete;

    // iconv_open reports failure as -1 cast to the handle type, not as null.
    bool IsOpen() const { return handle_ != reinterpret_cast<iconv_t>(-1); }

    // Converts input; at each byte sequence that cannot be converted, appends replacement and
    // skips skipLength(rest of input) bytes.
    template <typename SkipLength>
    std::string Convert(std::string_view input, std::string_view replacement, SkipLength skipLength) {
        std::string out;
        char buffer[4096];
        char* in = const_cast<char*>(input.data());
        size_t inLeft = input.size();
        while (inLeft > 0) {
            char* outPtr = buffer;
            size_t outLeft = sizeof buffer;
            const size_t result = iconv(handle_, &in, &inLeft, &outPtr, &outLeft);
            // Taken over before the result is looked at, since iconv may have converted part of
            // the input before it stopped.
            out.append(buffer, static_cast<size_t>(outPtr - buffer));
            // E2BIG only means that the buffer is full; iconv has moved in and inLeft forward, so
            // the next round goes on from there.
            if (result != static_cast<size_t>(-1) || errno == E2BIG) continue;
            out += replacement;
            if (errno != EILSEQ) break;  // EINVAL: a sequence cut short by the end of the input
            // The limit keeps inLeft from wrapping below zero when the callback asks for more than
            // is left.
            const size_t skip = std::min(inLeft, skipLength(std::string_view(in, inLeft)));
            in += skip;
            inLeft -= skip;
            // Puts the converter back into its initial state, so that the failed sequence does not
            // affect what follows.
            iconv(handle_, nullptr, nullptr, nullptr, nullptr);
        }
        return out;
    }

private:
    iconv_t handle_;
};

// Works byte by byte, so the length stays the same and a two-byte character becomes two
// replacements.
std::string ReplaceNonAscii(std::string_view bytes, char replacement) {
    std::string out(bytes);
    for (char& c : out)
        if (static_cast<unsigned char>(c) >= 0x80) c = replacement;
    return out;
}

}  // namespace

// Empty text counts as valid.
bool IsValidUtf8(std::string_view bytes) {
    size_t pos = 0;
    while (pos < bytes.size())
        if (!DecodeUtf8Char(bytes, pos)) return false;
    return true;
}

std::string DecodeExternalText(std::string_view bytes) {
    // Bytes that happen to be valid in both encodings are taken as UTF-8; plain ASCII therefore
    // passes unchanged.
    return IsValidUtf8(bytes) ? std::string(bytes) : Cp936ToUtf8(bytes);
}

bool IsDecodableText(std::string_view bytes) {
    if (IsValidUtf8(bytes)) return true;
    // Without a converter Cp936ToUtf8 would put '?' for the lost bytes, and the search for U+FFFD
    // below would miss the loss.
    if (!IconvConverter("UTF-8", kCp936Name).IsOpen()) return false;
    // CP936 has no U+FFFD of its own, so one in the decoded text marks a sequence that failed.
    std::string replacement;
    AppendUtf8(replacement, kReplacementCharacter);
    return Cp936ToUtf8(bytes).find(replacement) == std::string::npos;
}

std::string Cp936ToUtf8(std::string_view cp936) {
    std::string replacement;
    AppendUtf8(replacement, kReplacementCharacter);
    IconvConverter converter("UTF-8", kCp936Name);
    if (!converter.IsOpen()) return ReplaceNonAscii(cp936, '?');
    // Skips a single byte, since the byte after a bad one may begin a valid sequence.
    return converter.Convert(cp936, replacement, [](std::string_view) { return size_t{1}; });
}

std::string Utf8ToCp936(std::string_view utf8) {
    // ASCII is the same in both: no converter to open (the mark text converts every line of every
    // text it lays out).
    if (std::all_of(utf8.begin(), utf8.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return std::string(utf8);
    IconvConverter converter(kCp936Name, "UTF-8");
    if (!converter.IsOpen()) return ReplaceNonAscii(utf8, '?');
    // Skips the whole UTF-8 character, so that one without a CP936 form gives one '?' and not one
    // for each of its bytes.
    return converter.Convert(utf8, "?", [](std::string_view rest) {
        size_t length = 0;
        DecodeUtf8Char(rest, length);
        return length;
    });
}

std::u16string Utf8ToUtf16(std::string_view utf8) {
    std::u16string out;
    // Enough for any input: one to three bytes give one unit, and four bytes give two.
    out.reserve(utf8.size());
    size_t pos = 0;
    while (pos < utf8.size()) {
        const char32_t c = DecodeUtf8Char(utf8, pos).value_or(kReplacementCharacter);
        if (c < 0x10000) {
            out += static_cast<char16_t>(c);
        } else {
            // U+1F600 less 0x10000 is 0xF600: the upper ten bits, 0x3D, give D83D and the lower
            // ten, 0x200, give DE00.
            out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        }
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size());
    for (size_t i = 0; i < utf16.size(); ++i) {
        const char16_t unit = utf16[i];
        const bool isHigh = unit >= 0xD800 && unit <= 0xDBFF;
        const bool isLow = unit >= 0xDC00 && unit <= 0xDFFF;
        // Only a high unit directly followed by a low one forms a pair; a half standing alone
        // falls through to U+FFFD.
        if (isHigh && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 && utf16[i + 1] <= 0xDFFF) {
            AppendUtf8(out, 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (utf16[i + 1] - 0xDC00));
            ++i;
        } else {
            AppendUtf8(out, isHigh || isLow ? kReplacementCharacter : char32_t(unit));
        }
    }
    return out;
}

int SystemLanguageId() {
    constexpr int kChineseSimplified = 2052;
    constexpr int kEnglishUs = 1033;
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        // An empty variable counts as unset. The first one with content decides alone: LC_ALL=C
        // gives 1033 even when LANG is zh_CN.
        if (!value || !*value) continue;
        const std::string_view locale(value);
        const std::string_view language = locale.substr(0, locale.find_first_of("_.@"));
        // Setting bit 0x20 ignores the case of the letters. "zh_CN.UTF-8" has been cut to "zh" at
        // the underscore.
        const bool chinese = language.size() == 2 && (language[0] | 0x20) == 'z' && (language[1] | 0x20) == 'h';
        return chinese ? kChineseSimplified : kEnglishUs;
    }
    return kEnglishUs;
}

}  // namespace win
