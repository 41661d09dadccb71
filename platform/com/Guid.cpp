/*
 * Converts GUIDs between the struct, the braced 38-character text and a 16-byte form. The byte
 * form puts the three number fields lowest byte first whatever the host's byte order, and the hash
 * is computed over it. CLSIDFromString and StringFromGUID2 are wide-character fronts that narrow
 * or widen the text around the same two text conversions.
 */
#include "platform/com/Guid.h"

#include <cstdio>

namespace com {

std::string GuidToString(REFGUID g) {
    // 38 characters and the terminator.
    char text[39];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1, g.Data2, g.Data3,
                  g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
    return text;
}

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads `digits` hex digits at text[pos]; false when one is not a hex digit.
bool ReadHex(std::string_view text, size_t pos, int digits, uint64_t& value) {
    value = 0;
    for (int i = 0; i < digits; ++i) {
        // No bounds check here: GuidFromString has already fixed the length at 38, and its last
        // digit read is at index 36.
        const int d = HexDigit(text[pos + i]);
        if (d < 0) return false;
        value = value * 16 + static_cast<uint64_t>(d);
    }
    return true;
}

}  // namespace

std::optional<GUID> GuidFromString(std::string_view text) {
    // The length is tested first, which keeps front, back and the fixed indexes in range.
    if (text.size() != 38 || text.front() != '{' || text.back() != '}' || text[9] != '-' || text[14] != '-' ||
        text[19] != '-' || text[24] != '-')
        return std::nullopt;
    GUID g{};
    uint64_t v = 0;
    if (!ReadHex(text, 1, 8, v)) return std::nullopt;
    g.Data1 = static_cast<uint32_t>(v);
    if (!ReadHex(text, 10, 4, v)) return std::nullopt;
    g.Data2 = static_cast<uint16_t>(v);
    if (!ReadHex(text, 15, 4, v)) return std::nullopt;
    g.Data3 = static_cast<uint16_t>(v);
    // Where each byte's first digit sits; the step from 22 to 25 skips the dash at 24.
    static constexpr size_t kByteAt[8] = {20, 22, 25, 27, 29, 31, 33, 35};
    for (int i = 0; i < 8; ++i) {
        if (!ReadHex(text, kByteAt[i], 2, v)) return std::nullopt;
        g.Data4[i] = static_cast<uint8_t>(v);
    }
    return g;
}

std::array<uint8_t, 16> GuidToBytes(REFGUID g) {
    std::array<uint8_t, 16> b{};
    // Lowest byte first: 0x12345678 becomes 78 56 34 12.
    for (int i = 0; i < 4; ++i) b[i] = static_cast<uint8_t>(g.Data1 >> (8 * i));
    for (int i = 0; i < 2; ++i) b[4 + i] = static_cast<uint8_t>(g.Data2 >> (8 * i));
    for (int i = 0; i < 2; ++i) b[6 + i] = static_cast<uint8_t>(g.Data3 >> (8 * i));
    for (int i = 0; i < 8; ++i) b[8 + i] = g.Data4[i];
    return b;
}

GUID GuidFromBytes(const uint8_t* b) {
    GUID g{};
    // Starts from the highest byte, so 78 56 34 12 builds up to 0x12345678 again. The caller must
    // supply 16 readable bytes.
    for (int i = 3; i >= 0; --i) g.Data1 = (g.Data1 << 8) | b[i];
    g.Data2 = static_cast<uint16_t>(b[4] | (b[5] << 8));
    g.Data3 = static_cast<uint16_t>(b[6] | (b[7] << 8));
    for (int i = 0; i < 8; ++i) g.Data4[i] = b[8 + i];
    return g;
}

size_t GuidHash::operator()(REFGUID g) const noexcept {
    const auto bytes = GuidToBytes(g);
    size_t h = 1469598103934665603ull;
    // Multiplying after each byte makes the byte order count, so GUIDs with the same bytes
    // rearranged tend to hash apart.
    for (uint8_t b : bytes) h = (h ^ b) * 1099511628211ull;
    return h;
}

}  // namespace com

HRESULT CLSIDFromString(LPCOLESTR text, CLSID* clsid) {
    if (!clsid) return E_POINTER;
    if (!text) return CO_E_CLASSSTRING;
    std::string narrow;
    for (const OLECHAR* p = text; *p; ++p) {
        // Characters above 0x7F must be refused before narrowing, or U+0130 would be cut to 0x30
        // and pass as the digit 0. The size test stops an overlong string early; one of exactly 39
        // characters is left for GuidFromString to refuse.
        if (*p > 0x7F || narrow.size() > 38) return CO_E_CLASSSTRING;
        narrow.push_back(static_cast<char>(*p));
    }
    const auto guid = com::GuidFromString(narrow);
    if (!guid) return CO_E_CLASSSTRING;
    *clsid = *guid;
    return S_OK;
}

int StringFromGUID2(REFGUID guid, LPOLESTR buffer, int bufferLength) {
    const std::string text = com::GuidToString(guid);
    // The buffer needs 39 characters, terminator included; a smaller one is left untouched and 0
    // is returned.
    if (!buffer || bufferLength < static_cast<int>(text.size()) + 1) return 0;
    for (size_t i = 0; i < text.size(); ++i) buffer[i] = static_cast<OLECHAR>(text[i]);
    buffer[text.size()] = 0;
    return static_cast<int>(text.size()) + 1;
}
