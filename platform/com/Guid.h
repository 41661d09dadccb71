#pragma once
// Globally unique identifiers: class, interface and library identifiers, with the registry's
// string form "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/com/Types.h"

struct GUID {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];

    friend constexpr bool operator==(const GUID& a, const GUID& b) {
        if (!std::is_constant_evaluated()) {
            // Two words each: QueryInterface compares with one identifier after another, and field by
            // field that took a branch a byte.
            uint64_t x[2], y[2];
            std::memcpy(x, &a, sizeof x);
            std::memcpy(y, &b, sizeof y);
            return ((x[0] ^ y[0]) | (x[1] ^ y[1])) == 0;
        }
        if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
        for (int i = 0; i < 8; ++i)
            if (a.Data4[i] != b.Data4[i]) return false;
        return true;
    }
};

static_assert(sizeof(GUID) == 16, "a GUID has no padding, so that its bytes compare as its fields do");

using IID = GUID;
using CLSID = GUID;
using REFIID = const IID&;
using REFCLSID = const CLSID&;
using REFGUID = const GUID&;

inline constexpr GUID GUID_NULL{0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
inline constexpr const GUID& CLSID_NULL = GUID_NULL;

inline bool IsEqualGUID(REFGUID a, REFGUID b) { return a == b; }
inline bool IsEqualIID(REFIID a, REFIID b) { return a == b; }
inline bool IsEqualCLSID(REFCLSID a, REFCLSID b) { return a == b; }

namespace com {

// "{01234567-89AB-CDEF-0123-456789ABCDEF}" in upper case, as the registry writes it.
std::string GuidToString(REFGUID guid);
// Accepts the braced form (any case); nullopt for anything else.
std::optional<GUID> GuidFromString(std::string_view text);

// The 16 bytes of a GUID as the stream form stores them (Data1..Data3 little-endian).
std::array<uint8_t, 16> GuidToBytes(REFGUID guid);
GUID GuidFromBytes(const uint8_t* bytes);

struct GuidHash {
    size_t operator()(REFGUID guid) const noexcept;
};

}  // namespace com

// The Windows spellings, for code that reads like the calls it replaces.
HRESULT CLSIDFromString(LPCOLESTR text, CLSID* clsid);
// Writes the braced form with its terminator; returns the number of characters written including
// the terminator, or 0 when the buffer is too small.
int StringFromGUID2(REFGUID guid, LPOLESTR buffer, int bufferLength);
