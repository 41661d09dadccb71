/*
 * Picks a library build by the firmware version in its file name, confirms it by the version the
 * library itself reports, and copies it over the program's library. MatchLibrary leads: LibraryOf
 * gives the names, FindBuild the source, ReadLibraryVersion the proof, and Install and Undo change
 * the files. No state is kept between calls; failures come back as text in `why`.
 */
#include "tools/Ostrel/LibraryMatch.h"

#include <dlfcn.h>

#include <cstdio>
#include <optional>
#include <string_view>

#include "platform/drivers/TrustedLibrary.h"
#include "platform/win/AtomicFile.h"

namespace ostrel {

namespace fs = std::filesystem;

namespace {

constexpr const char* kLinkLibraryBase = "Tessel";

// The build number of a file title: its last two characters as a decimal number.
std::optional<int> BuildNumberOf(const std::string& title) {
    if (title.size() < 2) return std::nullopt;
    const std::string_view last = std::string_view(title).substr(title.size() - 2);
    if (last[0] < '0' || last[0] > '9' || last[1] < '0' || last[1] > '9') return std::nullopt;
    return (last[0] - '0') * 10 + (last[1] - '0');
}

// The exact build of the firmware, else the highest build with its upper three bytes.
std::optional<fs::path> FindBuild(const std::string& base, uint32_t firmware, const fs::path& builds) {
    // For firmware 0x04010205 and base "kmx50ls" the exact name is libkmx50ls_04010205.so. If that
    // is absent, names starting with libkmx50ls_040102 are compared, and of builds 03 and 07 the
    // second wins.
    const std::string stem = "lib" + base;
    const fs::path exact = builds / (stem + VersionSuffix(firmware) + ".so");
    std::error_code error;
    if (fs::is_regular_file(exact, error)) return exact;
    const std::string prefix = stem + VersionSuffix(firmware, 3);
    // Starts below 0 so that a found build 00 differs from no build at all.
    int best = -1;
    // A folder that cannot be opened sets `error` and gives an empty loop, which ends as no build
    // found.
    for (const fs::directory_entry& entry : fs::directory_iterator(builds, error)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) != 0 || entry.path().extension() != ".so") continue;
        best = std::max(best, BuildNumberOf(entry.path().stem().string()).value_or(0));
    }
    if (best < 0) return std::nullopt;
    char number[16];
    // Two digits at least, as VersionSuffix writes them: 7 becomes "07".
    std::snprintf(number, sizeof number, "%.2d", best);
    return builds / (prefix + number + ".so");
}

std::optional<std::string> FileBytes(const fs::path& file, std::string& why) {
    win::detail::FileRead read = win::detail::ReadWholeFile(file);
    if (read.status == win::detail::FileRead::Status::Read) return std::move(read.bytes);
    why = file.string() + " cannot be read";
    return std::nullopt;
}

// Installs the bytes as `target`, keeping an existing target as "<target>.bak"; what the target
// held before (nothing when it was missing) is handed back for an undo.
bool Install(const std::string& bytes, const fs::path& target, std::optional<std::string>& before, std::string& why) {
    std::error_code error;
    // An empty `before` tells Undo that there was no target, so it must start empty.
    before.reset();
    if (fs::exists(target, error)) {
        before = FileBytes(target, why);
        if (!before) return false;
        // The backup is written first; if that fails, the target has not been touched.
        if (const win::ReplaceResult kept = win::ReplaceFileAtomically(target.string() + ".bak", *before); !kept) {
            why = kept.message;
            return false;
        }
    }
    if (const win::ReplaceResult replaced = win::ReplaceFileAtomically(target, bytes); !replaced) {
        why = replaced.message;
        return false;
    }
    return true;
}

// Puts back what Install replaced.
void Undo(const fs::path& target, const std::optional<std::string>& before) {
    // Works as far as it can and reports nothing, since the caller already carries the reason of
    // the failure that led here. The ".bak" file stays.
    std::error_code ignored;
    if (before)
        (void)win::ReplaceFileAtomically(target, *before);
    else
        fs::remove(target, ignored);
}

}  // namespace

CardLibrary LibraryOf(CardType type) {
    // Without a default label compilers can warn about a card type added to the enumeration but
    // not here. KMX7720 leaves the switch for the return below.
    switch (type) {
    case CardType::Kmx40Ra:
        return {"kmx40ra", "ra_get_lib_ver"};
    case CardType::Kmx40Rb:
    case CardType::Kmx40Rc:
        return {"kmx40ls", "get_lib_ver"};
    case CardType::Kmx7720:
        break;
    }
    return {"kmx50ls", "Kmx50_get_lib_ver"};
}

std::string LibraryFileName(const std::string& base) { return "lib" + base + ".so"; }

std::string VersionSuffix(uint32_t version, int bytes) {
    std::string suffix = "_";
    for (int i = 0; i < bytes; ++i) {
        char part[8];
        // Runs from the top byte down with shifts of 24, 16, 8 and 0: 0x03000412 gives
        // "_03000418", or "_030004" with `bytes` at 3. More than 4 would make the shift negative.
        std::snprintf(part, sizeof part, "%.2d", static_cast<int>((version >> (24 - 8 * i)) & 0xFF));
        suffix += part;
    }
    return suffix;
}

// Loads the file and runs its version entry. `version` is left as it was when the library or the
// entry is missing.
bool ReadLibraryVersion(const fs::path& file, const char* entry, uint32_t& version, std::string& why) {
    void* library = drv::LoadTrustedLibrary(file, &why);
    if (!library) return false;
    const auto read = reinterpret_cast<unsigned (*)()>(dlsym(library, entry));
    if (read)
        version = read();
    else
        why = file.string() + " has no " + entry;
    dlclose(library);
    // The pointer is only compared with null here; it must not be called once the library is
    // closed.
    return read != nullptr;
}

// Changes no file until the build is found, its version confirmed and the needed bytes are in
// memory. A return before the last lines leaves `matched` false.
MatchResult MatchLibrary(CardType type, uint32_t firmware, const fs::path& folder) {
    MatchResult result;
    const CardLibrary library = LibraryOf(type);
    const std::optional<fs::path> source = FindBuild(library.base, firmware, folder / "DLL");
    if (!source) {
        result.why = "no build of " + LibraryFileName(library.base) + VersionSuffix(firmware, 3) + " in " +
                     (folder / "DLL").string();
        return result;
    }
    uint32_t version = 0;
    if (!ReadLibraryVersion(*source, library.versionEntry, version, result.why)) return result;
    // The file name alone does not decide: a library named for 4.1.2 that reports 0x04010305 is
    // refused for firmware 0x04010205.
    if (!SameBuildFamily(version, firmware)) {
        result.why = source->string() + " is the build of another firmware";
        return result;
    }
    // Every source is read before anything is replaced.
    const std::optional<std::string> bytes = FileBytes(*source, result.why);
    if (!bytes) return result;
    // Stays empty for the other card types, which skips the second install below.
    std::optional<std::string> linkBytes;
    if (type == CardType::Kmx7720) {
        linkBytes = FileBytes(folder / "DLL" / LibraryFileName(kLinkLibraryBase), result.why);
        if (!linkBytes) return result;
    }
    // The installed name has no version suffix; it is the one the dialog's checks load.
    const fs::path target = folder / LibraryFileName(library.base);
    std::optional<std::string> before;
    // Needs no undo: Install replaces the target as its last step, so a failure leaves the old one
    // there.
    if (!Install(*bytes, target, before, result.why)) return result;
    // The link library goes in only once the controller library is in place.
    std::optional<std::string> linkBefore;
    if (linkBytes && !Install(*linkBytes, folder / LibraryFileName(kLinkLibraryBase), linkBefore, result.why)) {
        // The pair must change together, so the controller library goes back when its link library
        // cannot be installed.
        Undo(target, before);
        return result;
    }
    result.matched = true;
    return result;
}

}  // namespace ostrel
