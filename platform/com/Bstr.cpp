/*
 * Every string here is allocated by AllocateBytes as one malloc block, and the pointer handed out
 * lies just past the length prefix. SysFreeString steps back over that prefix before freeing, so
 * it must only be given strings made this way. Lengths come from the prefix, not from a search for
 * the terminator, so zeros inside the text are kept.
 */
#include "platform/com/Bstr.h"

#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/win/TextCodec.h"

namespace {

constexpr size_t kPrefix = sizeof(uint32_t);

// One block: the byte length, the characters, a two-byte terminator.
BSTR AllocateBytes(UINT byteLength) {
    // Keeps prefix, bytes and terminator within 32 bits: the largest length accepted is 4294967295
    // - 6 = 4294967289.
    if (byteLength > std::numeric_limits<uint32_t>::max() - kPrefix - 2) return nullptr;
    auto* block = static_cast<char*>(std::malloc(kPrefix + byteLength + 2));
    if (!block) return nullptr;
    const uint32_t length = byteLength;
    std::memcpy(block, &length, kPrefix);
    std::memset(block + kPrefix + byteLength, 0, 2);
    return reinterpret_cast<BSTR>(block + kPrefix);
}

char* BlockOf(BSTR text) { return reinterpret_cast<char*>(text) - kPrefix; }

UINT TextLength(LPCOLESTR text) {
    UINT n = 0;
    while (text[n]) ++n;
    return n;
}

}  // namespace

BSTR SysAllocStringByteLen(const char* bytes, UINT byteLength) {
    BSTR s = AllocateBytes(byteLength);
    if (!s) return nullptr;
    if (bytes)
        std::memcpy(s, bytes, byteLength);
    else
        std::memset(s, 0, byteLength);
    return s;
}

BSTR SysAllocStringLen(LPCOLESTR text, UINT length) {
    // Stops length * 2 from wrapping: the limit is 2147483639 characters, which doubles to
    // 4294967278.
    if (length > std::numeric_limits<uint32_t>::max() / 2 - 8) return nullptr;
    return SysAllocStringByteLen(reinterpret_cast<const char*>(text), length * 2);
}

BSTR SysAllocString(LPCOLESTR text) {
    if (!text) return nullptr;
    return SysAllocStringLen(text, TextLength(text));
}

BOOL SysReAllocStringLen(BSTR* target, LPCOLESTR text, UINT length) {
    if (!target) return FALSE;
    // Copying before freeing lets text point into *target, and leaves *target as it was when the
    // allocation fails.
    BSTR copy = SysAllocStringLen(text, length);
    if (!copy) return FALSE;
    SysFreeString(*target);
    *target = copy;
    return TRUE;
}

BOOL SysReAllocString(BSTR* target, LPCOLESTR text) {
    // Null text yields an empty string here, not a null one as in SysAllocString.
    return SysReAllocStringLen(target, text, text ? TextLength(text) : 0);
}

void SysFreeString(BSTR text) {
    if (text) std::free(BlockOf(text));
}

UINT SysStringByteLen(BSTR text) {
    if (!text) return 0;
    uint32_t length;
    std::memcpy(&length, BlockOf(text), kPrefix);
    return length;
}

// An odd byte count rounds down: 5 bytes read as 2 characters.
UINT SysStringLen(BSTR text) { return SysStringByteLen(text) / 2; }

namespace com {

std::u16string_view BstrView(BSTR text) {
    if (!text) return {};
    return {text, SysStringLen(text)};
}

std::string BstrToUtf8(BSTR text) { return win::Utf16ToUtf8(BstrView(text)); }

BSTR AllocBstr(std::u16string_view text) {
    return SysAllocStringLen(text.data() ? text.data() : u"", static_cast<UINT>(text.size()));
}

BSTR AllocBstrFromUtf8(std::string_view utf8) { return AllocBstr(win::Utf8ToUtf16(utf8)); }

}  // namespace com
