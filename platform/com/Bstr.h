#pragma once
// BSTR: UTF-16 text with a 32-bit byte-length prefix in front of the characters and a terminator
// behind them. A null BSTR and an empty one are different values (stored files keep them apart),
// although both read as "" wherever text is handed out.
#include <string>
#include <string_view>
#include <utility>

#include "platform/com/Types.h"

BSTR SysAllocString(LPCOLESTR text);
// Copies `length` characters of `text`, or allocates `length` zero characters when text is null.
BSTR SysAllocStringLen(LPCOLESTR text, UINT length);
// `byteLength` bytes; an odd count keeps its last byte (and a terminator after it).
BSTR SysAllocStringByteLen(const char* bytes, UINT byteLength);
// Replaces *target with a copy of text; false when memory runs out.
BOOL SysReAllocString(BSTR* target, LPCOLESTR text);
BOOL SysReAllocStringLen(BSTR* target, LPCOLESTR text, UINT length);
void SysFreeString(BSTR text);
UINT SysStringLen(BSTR text);
UINT SysStringByteLen(BSTR text);

namespace com {

// The BSTR's characters; empty for a null BSTR.
std::u16string_view BstrView(BSTR text);
std::string BstrToUtf8(BSTR text);
// A new BSTR (never null, possibly empty) holding the text.
BSTR AllocBstrFromUtf8(std::string_view utf8);
BSTR AllocBstr(std::u16string_view text);

// Owns one BSTR.
class Bstr {
public:
    Bstr() = default;
    Bstr(std::nullptr_t) {}
    Bstr(LPCOLESTR text) : s_(SysAllocString(text)) {}
    explicit Bstr(std::u16string_view text) : s_(AllocBstr(text)) {}
    static Bstr FromUtf8(std::string_view utf8) { return Adopt(AllocBstrFromUtf8(utf8)); }
    static Bstr Adopt(BSTR text) {
        Bstr b;
        b.s_ = text;
        return b;
    }
    Bstr(const Bstr& other) : s_(other.Copy()) {}
    Bstr(Bstr&& other) noexcept : s_(std::exchange(other.s_, nullptr)) {}
    Bstr& operator=(const Bstr& other) {
        if (this != &other) Reset(other.Copy());
        return *this;
    }
    Bstr& operator=(Bstr&& other) noexcept {
        if (this != &other) Reset(std::exchange(other.s_, nullptr));
        return *this;
    }
    ~Bstr() { SysFreeString(s_); }

    BSTR Get() const { return s_; }
    operator BSTR() const { return s_; }
    bool IsNull() const { return s_ == nullptr; }
    UINT Length() const { return SysStringLen(s_); }
    std::u16string_view View() const { return BstrView(s_); }
    std::string Utf8() const { return BstrToUtf8(s_); }

    // A new copy for an [out] argument; the caller frees it. Null stays null.
    BSTR Copy() const { return s_ ? SysAllocStringLen(s_, SysStringLen(s_)) : nullptr; }
    BSTR Detach() { return std::exchange(s_, nullptr); }
    void Reset(BSTR text = nullptr) {
        SysFreeString(s_);
        s_ = text;
    }
    // The address for an [out] BSTR argument; frees what was held first.
    BSTR* Out() {
        Reset();
        return &s_;
    }

    friend bool operator==(const Bstr& a, const Bstr& b) { return a.View() == b.View(); }
    friend bool operator==(const Bstr& a, std::u16string_view b) { return a.View() == b; }

private:
    BSTR s_ = nullptr;
};

}  // namespace com
