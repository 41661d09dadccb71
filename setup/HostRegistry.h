#pragma once
// The registry walks through which the host editions find AutoCAD and CorelDRAW. On Linux the
// hosts do not exist; the registry store holds what a host's installation wrote (tests write a
// fake layout of keys and folders).
#include <string>
#include <string_view>
#include <vector>

#include "platform/win/Registry.h"

namespace setup {

// Appends "<keyPath>\<subkey>" for each subkey of the key below LocalMachine, in the order the
// store created them; true when the list is not empty afterwards.
bool EnumRegistrySubkeys(std::string_view keyPath, std::vector<std::string>& list);

// The value's text, whole; false when the key or value is missing or holds no text.
bool ReadRegistryString(win::RegistryRoot root, std::string_view keyPath, std::string_view valueName,
                        std::string& value);

// The position of the first of the versions that occurs (upper-cased) at position 2 or later,
// or -1 when none does: a year or version right at the start is no version of the host.
int FirstVersionFrom2(std::string_view text, const std::vector<std::string_view>& versions);

}  // namespace setup
