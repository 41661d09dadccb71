#pragma once
// Text encodings at the edges of the system.
//
// The system's "ANSI code page" is CP936 (GBK). Text read from outside files is decoded as UTF-8
// when it is valid UTF-8 and as CP936 otherwise; text the system writes is UTF-8, except where a
// format fixes another encoding (stored values are UTF-16LE, SHX big fonts and character codes of
// texts are CP936).
#include <string>
#include <string_view>

namespace win {

bool IsValidUtf8(std::string_view bytes);

// UTF-8 as is when valid, otherwise CP936 converted to UTF-8 (bytes that CP936 cannot decode
// become U+FFFD).
std::string DecodeExternalText(std::string_view bytes);

// Whether DecodeExternalText gives the bytes back without a replacement character: valid UTF-8,
// or CP936 in which every sequence decodes. Text that fails both must not be written back, since
// the rewrite would store replacement characters over what the file held.
bool IsDecodableText(std::string_view bytes);

std::string Cp936ToUtf8(std::string_view cp936);
// Characters without a CP936 form become '?'.
std::string Utf8ToCp936(std::string_view utf8);

std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);

// The system's language number: 2052 when the locale's language is Chinese, 1033 otherwise
// (LC_ALL, LC_MESSAGES, LANG in that order).
int SystemLanguageId();

}  // namespace win
