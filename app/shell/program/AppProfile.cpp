/*
 * Keeps byte blocks as hexadecimal text under the current user's registry root. SetRegistryKey has
 * to come first: while the key is empty, writing answers false and reading answers null without
 * touching the store. The key is one shared value for the whole program, and changing it moves
 * every later read and write to another path.
 */
#include "app/shell/program/AppProfile.h"

#include "platform/win/Registry.h"

namespace shell {}

namespace orvane {

using namespace ::shell;

namespace {

std::string g_registryKey;

std::string SectionKey(std::string_view section) {
    return "Software\\" + g_registryKey + "\\" + kApplicationName + "\\" + std::string(section);
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

void SetRegistryKey(std::string_view key) { g_registryKey = key; }

const std::string& RegistryKey() { return g_registryKey; }

bool WriteProfileBinary(std::string_view section, std::string_view entry, const std::vector<uint8_t>& bytes) {
    if (g_registryKey.empty()) return false;
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    // Two digits per byte, high half first: 0x3F becomes "3F". GetProfileBinary relies on this
    // fixed width.
    for (const uint8_t byte : bytes) {
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0xF];
    }
    return win::RegSetString(win::RegistryRoot::CurrentUser, SectionKey(section), entry, text);
}

std::optional<std::vector<uint8_t>> GetProfileBinary(std::string_view section, std::string_view entry) {
    if (g_registryKey.empty()) return std::nullopt;
    const auto text = win::RegGetString(win::RegistryRoot::CurrentUser, SectionKey(section), entry);
    if (!text || text->size() % 2 != 0) return std::nullopt;
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i < text->size(); i += 2) {
        const int high = HexDigit((*text)[i]);
        const int low = HexDigit((*text)[i + 1]);
        // One character that is no digit discards the whole value, so a caller never gets part of
        // the bytes. An empty text, in contrast, gives an empty vector and not null.
        if (high < 0 || low < 0) return std::nullopt;
        bytes.push_back(static_cast<uint8_t>(high * 16 + low));
    }
    return bytes;
}

}  // namespace orvane
