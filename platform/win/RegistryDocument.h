#pragma once
// The registry store's content in memory and its text form.
//
// The file is meant to be read and, carefully, edited by people:
//
//   [HKEY_CURRENT_USER\Software\Orvane]
//   @="the key's default value"
//   "Recent File 1"="/home/me/part.dwg"
//   "TabBarSize"=dword:00000010
//
// One section per key, in creation order. In key names '%' and control characters are written as
// %XX; values and value names are quoted with \\, \", \n, \r, \t and \xHH escapes, so that any
// text survives the round trip.
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/win/Registry.h"

namespace win::detail {

using RegistryKeyPath = std::vector<std::string>;

// "A\\B\\\\C\\" -> {"A", "B", "C"}: empty parts are ignored.
RegistryKeyPath SplitRegistryKeyPath(std::string_view keyPath);

struct RegistryValue {
    std::string name;
    std::variant<std::string, uint32_t> data;
};

struct RegistryKey {
    RegistryRoot root;
    RegistryKeyPath path;  // empty for the root itself
    std::vector<RegistryValue> values;

    const RegistryValue* FindValue(std::string_view name) const;
    // Returns whether the key changed.
    bool SetValue(std::string_view name, std::variant<std::string, uint32_t> data);
    bool DeleteValue(std::string_view name);
};

class RegistryDocument {
public:
    // Lines that cannot be understood are skipped; HasMalformedLines() tells that some were.
    static RegistryDocument Parse(std::string_view text);
    std::string Serialize() const;
    bool HasMalformedLines() const { return hasMalformedLines_; }

    // nullptr when the key is missing. A root exists always but has a record only once it holds
    // values.
    const RegistryKey* FindKey(RegistryRoot root, const RegistryKeyPath& path) const;
    RegistryKey* FindKey(RegistryRoot root, const RegistryKeyPath& path);
    bool KeyExists(RegistryRoot root, const RegistryKeyPath& path) const;
    // Creates the key and its missing parents; existing parts keep their spelling.
    RegistryKey& CreateKey(RegistryRoot root, const RegistryKeyPath& path);
    // Returns whether anything was removed.
    bool DeleteTree(RegistryRoot root, const RegistryKeyPath& path);
    std::vector<std::string> Subkeys(RegistryRoot root, const RegistryKeyPath& path) const;

private:
    size_t IndexOf(RegistryRoot root, const RegistryKeyPath& path) const;
    size_t FindOrAppend(RegistryRoot root, const RegistryKeyPath& path);
    bool ParseLine(std::string_view line, RegistryKey*& current);

    std::vector<RegistryKey> keys_;
    bool hasMalformedLines_ = false;
};

}  // namespace win::detail
