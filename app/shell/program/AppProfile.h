#pragma once
// The application's profile in the registry store: values under
// "Software\<registry key>\<application name>\<section>", as the framework kept them. Binary
// values are stored as hexadecimal text, since the store holds text and numbers only.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace shell {}

namespace orvane {

using namespace ::shell;

// The name the profile lives under; "Orvane" (the program's file name) as no other is given.
constexpr const char* kApplicationName = "Orvane";

// Empty until the application sets it; the profile is not kept in the store until then.
void SetRegistryKey(std::string_view key);
const std::string& RegistryKey();

bool WriteProfileBinary(std::string_view section, std::string_view entry, const std::vector<uint8_t>& bytes);
// Null when the value is missing or is not whole hexadecimal bytes.
std::optional<std::vector<uint8_t>> GetProfileBinary(std::string_view section, std::string_view entry);

}  // namespace orvane
