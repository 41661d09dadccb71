#pragma once
// Putting the controller library build that belongs to a board's firmware in place: found in the
// "DLL" folder beside the program by the firmware's version in its name, checked by its own
// version entry, and installed over the program's copy without leaving anything half done.
#include <cstdint>
#include <filesystem>
#include <string>

namespace ostrel {

enum class CardType { Kmx40Ra, Kmx40Rb, Kmx40Rc, Kmx7720 };

// What a card type binds: the base of its library's file name ("kmx50ls" for libkmx50ls.so) and
// the library's version entry.
struct CardLibrary {
    const char* base;
    const char* versionEntry;
};
CardLibrary LibraryOf(CardType type);
// "lib<base>.so", the library file of a base name.
std::string LibraryFileName(const std::string& base);

// A library and a firmware belong together when their versions agree but for the last byte.
inline bool SameBuildFamily(uint32_t a, uint32_t b) { return ((a ^ b) & 0xFFFFFF00u) == 0; }

// "_03000418" for 3.0.4.18: each byte "%.2d", so a byte above 99 takes three digits.
std::string VersionSuffix(uint32_t version, int bytes = 4);

// The version entry's answer of the library file (loaded by absolute path, refused when others
// could have written it, released again); false with the reason when it cannot be read.
bool ReadLibraryVersion(const std::filesystem::path& file, const char* entry, uint32_t& version, std::string& why);

struct MatchResult {
    bool matched = false;
    std::string why;  // for the log: what failed
};

// Finds the build of `firmware` in folder/"DLL" (the exact build, else the highest build of the
// firmware's upper three bytes), installs it when its own version's upper three bytes are the
// firmware's, keeping the file it replaces as "<name>.bak", and for the KMX7720 then installs
// "DLL/libTessel.so" too. Every copy goes to a temporary name beside its target and is renamed
// over it; on any failure the program's files are as they were.
MatchResult MatchLibrary(CardType type, uint32_t firmware, const std::filesystem::path& folder);

}  // namespace ostrel
