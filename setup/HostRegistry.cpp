/*
 * Lists and reads registry keys for the host editions, and finds which known version a key path
 * names.
 */
#include "setup/HostRegistry.h"

#include <optional>

namespace setup {

bool EnumRegistrySubkeys(std::string_view keyPath, std::vector<std::string>& list) {
    if (!win::RegKeyExists(win::RegistryRoot::LocalMachine, keyPath)) return false;
    for (const std::string& name : win::RegEnumSubkeys(win::RegistryRoot::LocalMachine, keyPath))
        list.push_back(std::string(keyPath) + "\\" + name);
    return !list.empty();
}

bool ReadRegistryString(win::RegistryRoot root, std::string_view keyPath, std::string_view valueName,
                        std::string& value) {
    const std::optional<std::string> read = win::RegGetString(root, keyPath, valueName);
    if (!read) return false;
    value = *read;
    return true;
}

int FirstVersionFrom2(std::string_view text, const std::vector<std::string_view>& versions) {
    std::string upper(text);
    // Only the text is upper-cased, so letters in the versions must already be capitals to match.
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    // The order of the list decides, not the place in the text: with "11.0" listed before "12.0",
    // "X\12.0\11.0" gives 0.
    for (size_t i = 0; i < versions.size(); ++i) {
        const size_t at = upper.find(versions[i]);
        if (at != std::string::npos && at >= 2) return static_cast<int>(i);
    }
    return -1;
}

}  // namespace setup
