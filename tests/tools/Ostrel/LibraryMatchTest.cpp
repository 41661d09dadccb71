// The auto-match of the controller library over fixture "DLL" folders holding builds of the
// simulated libkmx50ls.so made with known versions.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/win/DataFolder.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TempFolder.h"
#include "tools/Ostrel/LibraryMatch.h"

namespace {

namespace fs = std::filesystem;
using ostrel::CardType;

// The simulated library built with a version, as the build system left it.
fs::path Build(const std::string& version) {
    // The version text is spelled like a file suffix, two decimal digits or more per byte:
    // "03000418" stands for 0x03000412.
    return win::ProgramFolder() / "variants" / ("build_" + version) / "libkmx50ls.so";
}

// Every file below the folder with its bytes.
std::map<std::string, std::string> Contents(const fs::path& folder) {
    // Names are kept relative and sorted by the map, so two snapshots are equal only when the same
    // files hold the same bytes, whatever order the directory is walked in. Folders themselves are
    // not recorded.
    std::map<std::string, std::string> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files[fs::relative(entry.path(), folder).string()] = testing_support::ReadBytes(entry.path()).value_or("");
    return files;
}

// Bytes are written in decimal and padded to two digits but never cut: 0x12 gives 18, while 0xC8
// gives 200 and 0x64 gives 100, so a suffix has no fixed length. The optional count takes only the
// leading bytes; three of 0x03000412 give "_030004".
TEST(OstrelLibraryMatch, SuffixesGiveEachByteTwoDigitsAtLeast) {
    EXPECT_EQ(ostrel::VersionSuffix(0x03000412), "_03000418");
    EXPECT_EQ(ostrel::VersionSuffix(0x03000412, 3), "_030004");
    EXPECT_EQ(ostrel::VersionSuffix(0x030004C8), "_030004200");
    EXPECT_EQ(ostrel::VersionSuffix(0x64000001), "_100000001");
}

TEST(OstrelLibraryMatch, TheBuildOfTheFirmwareIsInstalledOrNothingChanges) {
    struct Case {
        const char* name;
        uint32_t firmware;
        // DLL folder: file name -> the build it holds
        std::vector<std::pair<std::string, std::string>> builds;
        bool withTessel;
        std::optional<std::string> installed;  // the build installed; none: failure
    };
    // Firmware 0x03000412 looks for suffix 03000418 first, then for the highest file starting with
    // 030004, which picks 11 over 05. In the fourth case the file name fits firmware 0x03000512,
    // but the library inside answers 0x03000412, so the name alone is not enough.
    const Case cases[] = {
        {"exact build",
         0x03000412,
         {{"libkmx50ls_03000418.so", "03000418"}, {"libkmx50ls_03000405.so", "03000405"}},
         true,
         "03000418"},
        {"highest of the three-byte prefix",
         0x03000412,
         {{"libkmx50ls_03000405.so", "03000405"}, {"libkmx50ls_03000411.so", "03000411"}},
         true,
         "03000411"},
        {"no build of the prefix", 0x03000412, {{"libkmx50ls_03000518.so", "03000418"}}, true, std::nullopt},
        {"a build whose own version differs", 0x03000512, {{"libkmx50ls_03000518.so", "03000418"}}, true, std::nullopt},
        {"the link library is missing", 0x03000412, {{"libkmx50ls_03000418.so", "03000418"}}, false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::TempFolder program;
        fs::create_directory(program / "DLL");
        for (const auto& [name, build] : c.builds) fs::copy_file(Build(build), program / "DLL" / name);
        if (c.withTessel) testing_support::WriteBytes(program / "DLL" / "libTessel.so", "link library");
        // Stands for the library already in use, whose bytes must end up in the .bak file or stay
        // where they are.
        testing_support::WriteBytes(program / "libkmx50ls.so", "installed before");
        // Taken after all preparation and just before the call, so any difference later is the
        // work of MatchLibrary.
        const std::map<std::string, std::string> before = Contents(program.path());
        const ostrel::MatchResult result = ostrel::MatchLibrary(CardType::Kmx7720, c.firmware, program.path());
        EXPECT_EQ(result.matched, c.installed.has_value()) << result.why;
        // A failure must give a reason and leave every file as it was, so not even a backup may
        // remain.
        if (!c.installed) {
            EXPECT_FALSE(result.why.empty());
            EXPECT_EQ(Contents(program.path()), before);
            continue;
        }
        EXPECT_EQ(testing_support::ReadBytes(program / "libkmx50ls.so"),
                  testing_support::ReadBytes(Build(*c.installed)));
        EXPECT_EQ(testing_support::ReadBytes(program / "libkmx50ls.so.bak"), "installed before");
        // The backup and this link library are the two files a match adds. libkmx50ls.so is
        // replaced under its own name, hence the count of two more below.
        EXPECT_EQ(testing_support::ReadBytes(program / "libTessel.so"), "link library");
        // Nothing else is left beside them: no temporary copies.
        EXPECT_EQ(Contents(program.path()).size(), before.size() + 2);
    }
}

TEST(OstrelLibraryMatch, ALibraryVersionIsReadFromItsEntry) {
    uint32_t version = 0;
    std::string why;
    // The build named 03000411 answers 0x0300040B, since 11 is 0x0B.
    ASSERT_TRUE(ostrel::ReadLibraryVersion(Build("03000411"), "Kmx50_get_lib_ver", version, why)) << why;
    EXPECT_EQ(version, 0x0300040Bu);
    // An entry the library does not export is a failure, and the reason must name that entry.
    EXPECT_FALSE(ostrel::ReadLibraryVersion(Build("03000411"), "get_lib_ver", version, why));
    EXPECT_NE(why.find("get_lib_ver"), std::string::npos);
}

}  // namespace
