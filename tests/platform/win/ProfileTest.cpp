/*
 * Checks the profile (INI) functions by their effect on real files: the tests write exact bytes,
 * call a read or write function, and compare the value returned or the bytes left on disk. Tables
 * of cases cover the reading rules, number parsing, edits and refused writes. The later tests
 * cover what surrounds the text: changes made by others, repeated reads without reopening,
 * permissions, symbolic links and concurrent writers. The expected bytes also fix the written
 * form, which is UTF-8 with CRLF line ends.
 */
#include "platform/win/Profile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <climits>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>

#include "tests/platform/win/ChineseText.h"
#include "tests/support/FileBytes.h"
#include "tests/support/FolderWatch.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TempFolder;

using win_test::kChineseCp936;
using win_test::kChineseUtf8;
// The UTF-8 byte-order mark, which reading skips and rewriting keeps.
const std::string kBom = "\xEF\xBB\xBF";

using testing_support::ReadBytes;
using testing_support::WriteBytes;

// Gives each test a folder of its own and a path in it. The file itself is not created, so a test
// that writes nothing first starts without one. The folder must stay declared before the path,
// which is built from it.
class ProfileTest : public testing::Test {
protected:
    TempFolder folder;
    fs::path file = folder / "syscfg.INI";
};

TEST_F(ProfileTest, ReadsLikeWindows) {
    struct Case {
        const char* what;
        std::string content;
        const char* section;
        const char* key;
        const char* defaultValue;
        std::string expected;
    };
    // Blanks are trimmed before one matching pair of quotes is removed, so a quoted value keeps
    // its inner blanks: k=" padded " reads with a blank on each side. A search ends at the first
    // section that matches, so j in the second copy of section A is not found and the default
    // comes back. Text comes back as UTF-8 whatever the file's encoding.
    const Case cases[] = {
        {"names ignore case", "[Laser]\r\nPower=80\r\n", "LASER", "power", "d", "80"},
        {"names are trimmed", "[ Laser ]\r\n  Power  =80\r\n", " Laser", "Power ", "d", "80"},
        {"missing key gives default", "[Laser]\r\nPower=80\r\n", "Laser", "Speed", "12", "12"},
        {"missing section gives default", "[Laser]\r\nPower=80\r\n", "Cut", "Power", "d", "d"},
        {"default loses trailing blanks", "", "A", "k", "abc  ", "abc"},
        {"value is trimmed", "[A]\r\nk =  \t spaced value \t\r\n", "A", "k", "d", "spaced value"},
        {"double quotes removed", "[A]\r\nk=\" padded \"\r\n", "A", "k", "d", " padded "},
        {"single quotes removed", "[A]\r\nk='x'\r\n", "A", "k", "d", "x"},
        {"unmatched quote kept", "[A]\r\nk=\"x\r\n", "A", "k", "d", "\"x"},
        {"inner quotes kept", "[A]\r\nk=a\"b\"\r\n", "A", "k", "d", "a\"b\""},
        {"lone quote kept", "[A]\r\nk=\"\r\n", "A", "k", "d", "\""},
        {"empty value is not the default", "[A]\r\nk=\r\n", "A", "k", "d", ""},
        {"value may hold =", "[A]\r\nk=a=b\r\n", "A", "k", "d", "a=b"},
        {"LF line ends", "[A]\nk=1\n[B]\nk=2\n", "B", "k", "d", "2"},
        {"no final line end", "[A]\r\nk=last", "A", "k", "d", "last"},
        {"byte-order mark skipped", kBom + "[A]\r\nk=v\r\n", "A", "k", "d", "v"},
        {"UTF-8 file", "[A]\r\nname=" + kChineseUtf8 + "\r\n", "A", "name", "d", kChineseUtf8},
        {"CP936 file", "[A]\r\nname=" + kChineseCp936 + "\r\n", "A", "name", "d", kChineseUtf8},
        {"comment is no key", "[A]\r\n;k=1\r\n  ; k=2\r\n", "A", "k", "d", "d"},
        {"key before any section ignored", "k=1\r\n[A]\r\nj=2\r\n", "A", "k", "d", "d"},
        {"first duplicate key wins", "[A]\r\nk=1\r\nK=2\r\n", "A", "k", "d", "1"},
        {"first duplicate section wins", "[A]\r\nk=1\r\n[a]\r\nk=2\r\nj=3\r\n", "A", "j", "d", "d"},
        {"line without = is no key", "[A]\r\nk\r\n", "A", "k", "d", "d"},
        {"keys stay in their section", "[A]\r\nx=1\r\n[B]\r\ny=2\r\n", "A", "y", "d", "d"},
    };
    for (const Case& c : cases) {
        WriteBytes(file, c.content);
        EXPECT_EQ(win::GetPrivateProfileString(c.section, c.key, c.defaultValue, file), c.expected) << c.what;
    }
}

TEST_F(ProfileTest, MissingFileGivesDefaults) {
    EXPECT_EQ(win::GetPrivateProfileString("A", "k", "fallback", file), "fallback");
    EXPECT_EQ(win::GetPrivateProfileInt("A", "k", 42, file), 42);
    EXPECT_TRUE(win::GetPrivateProfileSection("A", file).empty());
    EXPECT_TRUE(win::GetPrivateProfileSectionNames(file).empty());
    // Reading must not leave an empty file behind.
    EXPECT_FALSE(fs::exists(file));
}

TEST_F(ProfileTest, IntegersAreLeadingDecimalNumbers) {
    struct Case {
        const char* value;
        int expected;
    };
    // The default, 7, stands in for a missing key or an empty value, while text without a leading
    // number gives 0. Parsing stops at the first character that does not fit: 0x10 gives the 0
    // before the x, 1.9 gives 1, and the blank after the sign in "- 4" leaves no digits. Quotes
    // and outer blanks are gone before that, and numbers out of range stop at INT_MAX or INT_MIN.
    const Case cases[] = {
        {"12", 12},
        {"12abc", 12},
        {"-5", -5},
        {"+3", 3},
        {"abc", 0},
        {"", 7},
        {"0x10", 0},
        {"\"15\"", 15},
        {"  9 ", 9},
        {"1.9", 1},
        {"- 4", 0},
        {"2147483647", INT_MAX},
        {"99999999999", INT_MAX},
        {"-2147483648", INT_MIN},
        {"-99999999999", INT_MIN},
    };
    for (const Case& c : cases) {
        WriteBytes(file, std::string("[A]\r\nk=") + c.value + "\r\n");
        EXPECT_EQ(win::GetPrivateProfileInt("a", "K", 7, file), c.expected) << c.value;
    }
    EXPECT_EQ(win::GetPrivateProfileInt("A", "missing", 7, file), 7);
}

TEST_F(ProfileTest, WritesChangeOnlyWhatTheyName) {
    using Action = std::function<bool(const fs::path&)>;
    // These helpers put a call off until the loop has prepared the file. The closures copy
    // pointers, not text, which is enough for the string literals in the table.
    const auto set = [](const char* section, const char* key, const char* value) -> Action {
        return [=](const fs::path& f) { return win::WritePrivateProfileString(section, key, value, f); };
    };
    const auto erase = [](const char* section, const char* key) -> Action {
        // A value of std::nullopt deletes the key, unlike an empty string, which is a value.
        return [=](const fs::path& f) { return win::WritePrivateProfileString(section, key, std::nullopt, f); };
    };
    const auto eraseSection = [](const char* section) -> Action {
        return [=](const fs::path& f) { return win::DeletePrivateProfileSection(section, f); };
    };
    // The keys are held by value, since the list in the table row is a temporary.
    const auto replaceSection = [](const char* section, win::ProfileKeyValues keyValues) -> Action {
        return [=](const fs::path& f) { return win::WritePrivateProfileSection(section, keyValues, f); };
    };
    using Content = std::optional<std::string>;  // std::nullopt: no file
    struct Case {
        const char* what;
        Content before;
        Action action;
        Content after;
    };
    // An edit finds its line without regard to case and rewrites only that line's text: LASER and
    // POWER change Power=80 to Power=90 in the first spelling, and "y = 2" becomes y=5 without its
    // blanks. A new key goes after the last key of its section, before the blank line that parts
    // it from the next. Deleting section B takes its trailing blank line too, so A and C stay one
    // blank line apart. The missing key case keeps its LF ends, which shows that the file was not
    // rewritten.
    const Case cases[] = {
        {"creates file and section", std::nullopt, set("Laser", "Power", "80"), "[Laser]\r\nPower=80\r\n"},
        {"replaces value, keeps first spelling", "[Laser]\r\nPower=80\r\n", set("LASER", " POWER ", "90"),
         "[Laser]\r\nPower=90\r\n"},
        {"keeps other lines", "; head\r\n[A]\r\n; note\r\nx=1\r\ny = 2\r\n\r\n[B]\r\nz=3\r\n", set("A", "y", "5"),
         "; head\r\n[A]\r\n; note\r\nx=1\r\ny=5\r\n\r\n[B]\r\nz=3\r\n"},
        {"adds key at end of its section", "[A]\r\nx=1\r\n\r\n[B]\r\nz=3\r\n", set("a", "New", "v"),
         "[A]\r\nx=1\r\nNew=v\r\n\r\n[B]\r\nz=3\r\n"},
        {"adds section after a blank line", "[A]\r\nx=1\r\n", set("B", "k", "v"), "[A]\r\nx=1\r\n\r\n[B]\r\nk=v\r\n"},
        {"LF file written back with CRLF", "[A]\nx=1\nw=0\n", set("A", "x", "2"), "[A]\r\nx=2\r\nw=0\r\n"},
        {"byte-order mark kept", kBom + "[A]\r\nx=1\r\n", set("A", "x", "2"), kBom + "[A]\r\nx=2\r\n"},
        {"CP936 file written back as UTF-8", "[A]\r\nname=" + kChineseCp936 + "\r\n", set("A", "x", "1"),
         "[A]\r\nname=" + kChineseUtf8 + "\r\nx=1\r\n"},
        {"keys before the first section kept", "top=1\r\n[A]\r\nx=1\r\n", set("A", "x", "2"),
         "top=1\r\n[A]\r\nx=2\r\n"},
        {"deletes a key", "[A]\r\nx=1\r\ny=2\r\n", erase("a", "X"), "[A]\r\ny=2\r\n"},
        {"deletes every copy of a key", "[A]\r\nx=1\r\nX=2\r\n", erase("A", "x"), "[A]\r\n"},
        {"deleting a missing key leaves the file alone", "[A]\nx=1\n", erase("A", "y"), "[A]\nx=1\n"},
        {"deleting in a missing file creates none", std::nullopt, erase("A", "y"), std::nullopt},
        {"deletes a section", "[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n\r\n[C]\r\nz=3\r\n", eraseSection("b"),
         "[A]\r\nx=1\r\n\r\n[C]\r\nz=3\r\n"},
        {"replaces a section's keys, keeps its comments", "[A]\r\n; keep\r\nx=1\r\ny=2\r\n\r\n[B]\r\nz=3\r\n",
         replaceSection("a", {{"p", "1"}, {"q", "2"}}), "[A]\r\n; keep\r\np=1\r\nq=2\r\n\r\n[B]\r\nz=3\r\n"},
        {"section replacement creates the file", std::nullopt, replaceSection("A", {{"p", "1"}}), "[A]\r\np=1\r\n"},
    };
    for (const Case& c : cases) {
        // A case without content must not find the file of the case before it.
        fs::remove(file);
        if (c.before) WriteBytes(file, *c.before);
        // Deleting what is not there counts as success too.
        EXPECT_TRUE(c.action(file)) << c.what;
        // Without a value in after, the file must still not exist.
        EXPECT_EQ(ReadBytes(file), c.after) << c.what;
    }
}

TEST_F(ProfileTest, WritesThatWouldCorruptTheFileAreRefused) {
    const std::string before = "[A]\r\nx=1\r\n";
    struct Case {
        const char* what;
        std::function<bool()> action;
    };
    // Each of these names or values would read back as something else. The value with line breaks,
    // for one, would become x=2 followed by a new section Evil holding y=3.
    const Case cases[] = {
        {"key with =", [&] { return win::WritePrivateProfileString("A", "a=b", "v", file); }},
        {"empty key", [&] { return win::WritePrivateProfileString("A", "  ", "v", file); }},
        {"key that reads as a comment", [&] { return win::WritePrivateProfileString("A", ";k", "v", file); }},
        {"key that reads as a section", [&] { return win::WritePrivateProfileString("A", "[k]", "v", file); }},
        {"value with a line break",
         [&] { return win::WritePrivateProfileString("A", "x", "2\r\n[Evil]\r\ny=3", file); }},
        {"section with a line break", [&] { return win::WritePrivateProfileString("A]\n[B", "x", "2", file); }},
        {"empty section", [&] { return win::WritePrivateProfileString("", "x", "2", file); }},
        {"empty section deleted", [&] { return win::DeletePrivateProfileSection(" ", file); }},
        {"bad key in a section",
         [&] {
             // The good pair comes first, so the unchanged file shows that one bad pair refuses
             // the whole call, with no part of it written.
             return win::WritePrivateProfileSection("A", {{"ok", "1"}, {"b=d", "2"}}, file);
         }},
        {"bad value in a section",
         [&] {
             return win::WritePrivateProfileSection("A", {{"ok", "1\n2"}}, file);
         }},
    };
    for (const Case& c : cases) {
        WriteBytes(file, before);
        EXPECT_FALSE(c.action()) << c.what;
        EXPECT_EQ(ReadBytes(file), before) << c.what;
    }
}

TEST_F(ProfileTest, WritingIntoAMissingFolderFails) {
    // The writer creates a missing file, but not the folder it belongs in.
    EXPECT_FALSE(win::WritePrivateProfileString("A", "x", "1", folder / "missing" / "a.ini"));
}

TEST_F(ProfileTest, SomethingUnreadableInThePlaceOfTheFileIsNotReplaced) {
    // A folder under the file's name can be neither read as a profile nor replaced by one, so
    // reads give the default and writes fail.
    fs::create_directory(file);
    EXPECT_EQ(win::GetPrivateProfileString("A", "x", "d", file), "d");
    EXPECT_FALSE(win::WritePrivateProfileString("A", "x", "1", file));
    EXPECT_TRUE(fs::is_directory(file));
}

TEST_F(ProfileTest, AFileThatDecodesAsNeitherUtf8NorCp936IsReadButNeverRewritten) {
    // 0xFF starts no sequence in either code, so a rewrite would store U+FFFD in its place.
    const std::string before = "[A]\r\nx=1\r\nname=ab\xFF\xFF\r\n[B]\r\ny=2\r\n";
    WriteBytes(file, before);
    EXPECT_EQ(win::GetPrivateProfileString("A", "x", "d", file), "1");
    EXPECT_EQ(win::GetPrivateProfileString("B", "y", "d", file), "2");
    EXPECT_FALSE(win::WritePrivateProfileString("A", "x", "3", file));
    // A new section would leave the undecodable line alone, but a write stores the whole text
    // again, so it is refused as well.
    EXPECT_FALSE(win::WritePrivateProfileString("C", "z", "3", file));
    EXPECT_EQ(ReadBytes(file), before);
}

TEST_F(ProfileTest, SectionsAndTheirKeysAreListedInFileOrder) {
    // The key top stands before any section and is listed nowhere. BETA repeats Beta, so neither
    // its name nor z=9 appears. The comment line is left out.
    WriteBytes(file, "top=0\r\n[Beta]\r\nx = 1 \r\n;c=3\r\ny=\"q\"\r\nx=dup\r\n[alpha]\r\n[BETA]\r\nz=9\r\n");
    EXPECT_EQ(win::GetPrivateProfileSectionNames(file), (std::vector<std::string>{"Beta", "alpha"}));
    // As on Windows, a section is listed as it stands: values trimmed, quotes kept.
    const win::ProfileKeyValues expected{{"x", "1"}, {"y", "\"q\""}, {"x", "dup"}};
    EXPECT_EQ(win::GetPrivateProfileSection("beta", file), expected);
    EXPECT_TRUE(win::GetPrivateProfileSection("alpha", file).empty());
}

TEST_F(ProfileTest, ReadSeesAChangeMadeBehindItsBack) {
    // Same size, rewritten in place: a cache keyed on size and time stamp would miss this.
    WriteBytes(file, "[A]\r\nx=1\r\n");
    // This read gives a cache its chance to keep the old text, without which the next one would
    // prove nothing.
    EXPECT_EQ(win::GetPrivateProfileString("A", "x", "d", file), "1");
    WriteBytes(file, "[A]\r\nx=2\r\n");
    EXPECT_EQ(win::GetPrivateProfileString("A", "x", "d", file), "2");
    EXPECT_TRUE(win::WritePrivateProfileString("A", "y", "3", file));
    // This also drops y, which the write just above stored, so a reader that still trusted its own
    // last write would answer 3 below.
    WriteBytes(file, "[A]\r\nx=4\r\n");
    EXPECT_EQ(win::GetPrivateProfileString("A", "x", "d", file), "4");
    EXPECT_EQ(win::GetPrivateProfileString("A", "y", "d", file), "d");
}

// A file nobody changed is not opened again at each read (a view reads its status texts at each
// tick, thirty times a second), and every change made behind the reader's back is read at the next
// read, also that of a file whose last change lies far back.
TEST_F(ProfileTest, AnUnchangedFileIsNotOpenedAgainButEveryChangeIsRead) {
    constexpr int kReads = 100;
    const std::string settled = "[A]\r\nx=1\r\n";
    // An old time stamp makes the file look long settled, so that there is no recent change that
    // could make a reader open it again.
    const auto lastHour = fs::file_time_type::clock::now() - std::chrono::hours(1);
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> change;
        const char* expected;
    };
    const Case cases[] = {
        {"rewritten in place, same size", [](const fs::path& f) { WriteBytes(f, "[A]\r\nx=2\r\n"); }, "2"},
        {"grown", [](const fs::path& f) { WriteBytes(f, "[A]\r\nx=22\r\n"); }, "22"},
        {"its time put back after the change",
         [&](const fs::path& f) {
             // Size and modification time end up as they were before the change, so neither can
             // give it away. The system's own change time still moves, as setting a time stamp
             // updates it.
             WriteBytes(f, "[A]\r\nx=3\r\n");
             fs::last_write_time(f, lastHour);
         },
         "3"},
        {"replaced by another file",
         [](const fs::path& f) {
             // Written beside the file and then renamed over it, so the path leads to another file
             // while the old one is not touched.
             WriteBytes(f.string() + ".new", "[A]\r\nx=4\r\n");
             fs::rename(f.string() + ".new", f);
         },
         "4"},
        {"removed", [](const fs::path& f) { fs::remove(f); }, "d"},
    };
    // Counts the opens in the folder, which is how the test tells a repeated read from a reopened
    // file.
    testing_support::FolderWatch opens(folder.path());
    ASSERT_TRUE(opens.Watching());
    for (const Case& c : cases) {
        WriteBytes(file, settled);
        fs::last_write_time(file, lastHour);
        EXPECT_EQ(win::GetPrivateProfileString("A", "x", "d", file), "1") << c.name;
        // Drops the opens counted so far, those of the setup and the first read, so that only the
        // repeated reads count.
        opens.Take();
        for (int read = 0; read < kReads; ++read) EXPECT_EQ(win::GetPrivateProfileInt("A", "x", 0, file), 1);
        EXPECT_EQ(opens.Take().opened[file.filename().string()], 0) << c.name;
        c.change(file);
        EXPECT_EQ(win::GetPrivateProfileString("A", "x", "d", file), c.expected) << c.name;
    }
}

TEST_F(ProfileTest, ReplacingTheFileKeepsItsPermissionsAndLeavesNoTemporaryFiles) {
    WriteBytes(file, "[A]\r\nx=1\r\n");
    // This is 0640, which neither a private temporary file (0600) nor a new file under the common
    // umask of 022 (0644) would have, so a match shows that the mode was carried over.
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_TRUE(win::WritePrivateProfileString("A", "x", "2", file));
    EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // The folder may hold nothing but the profile, so a leftover temporary file would show up
    // here.
    std::vector<fs::path> entries(fs::directory_iterator(folder.path()), {});
    EXPECT_EQ(entries, std::vector<fs::path>{file});
}

TEST_F(ProfileTest, WritingThroughASymbolicLinkReplacesTheFileItNames) {
    const fs::path target = folder / "real.ini";
    WriteBytes(target, "[A]\r\nx=1\r\n");
    fs::create_symlink(target, file);
    ASSERT_TRUE(win::WritePrivateProfileString("A", "x", "2", file));
    // Replacing the path itself would turn the link into a plain file and leave the target with
    // its old text.
    EXPECT_TRUE(fs::is_symlink(file));
    EXPECT_EQ(ReadBytes(target), "[A]\r\nx=2\r\n");
}

// The threads use sections of their own but share one file, and a write stores the file's whole
// text. Reading, changing and storing must therefore act as one step: otherwise a thread could
// store text read before another's write and so drop that key.
TEST_F(ProfileTest, ConcurrentWritersOfOneProcessLoseNothing) {
    constexpr int kThreads = 4;
    constexpr int kKeysEach = 25;
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t)
        writers.emplace_back([&, t] {
            for (int k = 0; k < kKeysEach; ++k)
                win::WritePrivateProfileString("S" + std::to_string(t), "k" + std::to_string(k),
                                               std::to_string(t * 100 + k), file);
        });
    // All writers must be done before the check, which expects all 100 keys.
    for (std::thread& writer : writers) writer.join();
    // Values differ for each thread and key, such as 324 for key 24 of thread 3, so a value that
    // landed in the wrong place shows as well as a lost one, which reads as -1.
    for (int t = 0; t < kThreads; ++t)
        for (int k = 0; k < kKeysEach; ++k)
            EXPECT_EQ(win::GetPrivateProfileInt("S" + std::to_string(t), "k" + std::to_string(k), -1, file),
                      t * 100 + k);
}

}  // namespace
