/*
 * Runs the registry calls against a store file in a temporary folder and checks the results
 * through the calls and in the file's own bytes. The fixture points ORVANE_DATA_DIR at that folder
 * before a test body starts, so reads and writes land in its registry.ini. Many tests write,
 * append a blank line so that the next call has to parse the file, and then read. Others write the
 * file by hand, compare its raw text around a transaction, or fork a second process that works on
 * the same store.
 */
#include "platform/win/Registry.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <iterator>

#include "platform/win/DataFolder.h"
#include "tests/platform/win/ScopedEnvironment.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using win::RegistryRoot;
using ValueNames = std::vector<std::string>;

constexpr RegistryRoot kUser = RegistryRoot::CurrentUser;

// Every test gets a store of its own.
class RegistryTest : public testing::Test {
protected:
    // Both members are constructed before this body runs, so the folder already exists when the
    // variable is pointed at it.
    RegistryTest() { environment.Set("ORVANE_DATA_DIR", folder.path().string()); }

    fs::path StoreFile() const { return folder / "registry.ini"; }

    // Reads in binary, so the text can be compared byte for byte, line endings included. A file
    // that cannot be opened gives an empty string, because the iterator is at its end at once.
    std::string StoreText() const {
        std::ifstream in(StoreFile(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // A blank line changes the file's bytes but not its meaning, so the next call parses the
    // file afresh instead of reusing what it parsed before.
    void TouchStore() const { std::ofstream(StoreFile(), std::ios::binary | std::ios::app) << "\r\n"; }

    // Declared before the environment and so destroyed after it: the variable is put back while
    // the folder it names still exists.
    testing_support::TempFolder folder;
    testing_support::ScopedEnvironment environment;
};

TEST_F(RegistryTest, AnyTextSurvivesTheStoreFile) {
    // Mostly characters that mean something in the file: quotes, brackets, "=", ";", "@", line
    // ends. "\\x41" and "%41" must come back as written, not decoded to "A". The last text is
    // given its length, 3 + 1 + 6 = 10, because a plain literal would end at the NUL.
    const std::string texts[] = {
        "",
        "plain",
        "a=b",
        "]",
        "[x]",
        "line1\nline2",
        "crlf\r\n",
        "\"quoted\"",
        "back\\slash",
        "\\x41",
        "\xE4\xB8\xAD\xE6\x96\x87",
        "\x01\x7f",
        "tab\t",
        " padded ",
        ";semi",
        "@",
        "%41",
        std::string("nul\0inside", 10),
    };
    const char* key = "Software\\Orvane\\Round Trip";
    // Each text is both the value's name and its data, so the two sides of an entry are tested at
    // once.
    for (const std::string& text : texts) ASSERT_TRUE(win::RegSetString(kUser, key, text, text));
    TouchStore();
    for (const std::string& text : texts) EXPECT_EQ(win::RegGetString(kUser, key, text), text) << text;
    // The empty name is listed like the others, and the order is that of the writes.
    EXPECT_EQ(win::RegEnumValueNames(kUser, key), ValueNames(std::begin(texts), std::end(texts)));
}

TEST_F(RegistryTest, AnyKeyNameSurvivesTheStoreFile) {
    const ValueNames names{"Soft%ware", "a]b", "[c]", "new\nline", " spaced ", "\xE4\xB8\xAD", "x=y"};
    // The odd name sits between two plain ones, so it must survive as one part of a longer path
    // without splitting it or ending it early.
    for (const std::string& name : names) ASSERT_TRUE(win::RegCreateKey(kUser, "Root\\" + name + "\\Leaf"));
    TouchStore();
    EXPECT_EQ(win::RegEnumSubkeys(kUser, "Root"), names);
    for (const std::string& name : names) EXPECT_TRUE(win::RegKeyExists(kUser, "Root\\" + name + "\\Leaf")) << name;
}

TEST_F(RegistryTest, DwordsRoundTrip) {
    // 0x7FFFFFFF and 0x80000000 lie on either side of the sign bit, and 0xFFFFFFFF is the largest
    // value; going through a signed 32-bit number would spoil the upper two.
    const uint32_t values[] = {0, 1, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF};
    for (uint32_t value : values) {
        ASSERT_TRUE(win::RegSetDword(kUser, "Software\\Orvane", "TabBarSize", value));
        // Inside the loop, so that each value is read back from the file before the next one
        // replaces it.
        TouchStore();
        EXPECT_EQ(win::RegGetDword(kUser, "Software\\Orvane", "TabBarSize"), value);
    }
}

TEST_F(RegistryTest, AValueHasOneType) {
    // The text "10" looks like a number, yet reading it as a dword gives nothing: there is no
    // conversion between the types.
    ASSERT_TRUE(win::RegSetString(kUser, "K", "v", "10"));
    EXPECT_EQ(win::RegGetDword(kUser, "K", "v"), std::nullopt);
    // "V" is the same value as "v", so this replaces its type and data. The list below still holds
    // one name, in the first spelling.
    ASSERT_TRUE(win::RegSetDword(kUser, "K", "V", 10));
    EXPECT_EQ(win::RegGetString(kUser, "K", "v"), std::nullopt);
    EXPECT_EQ(win::RegGetDword(kUser, "K", "v"), 10u);
    EXPECT_EQ(win::RegEnumValueNames(kUser, "K"), ValueNames{"v"});
}

TEST_F(RegistryTest, PathsAndNamesIgnoreCaseAndKeepTheirFirstSpelling) {
    ASSERT_TRUE(win::RegCreateKey(kUser, "Software\\Orvane"));
    ASSERT_TRUE(win::RegSetString(kUser, "SOFTWARE\\orvane\\Recent File List", "File1", "a.dwg"));
    // Overwrites the data of "File1" from the line before; neither the key nor the value gets a
    // second entry.
    ASSERT_TRUE(win::RegSetString(kUser, "software\\ORVANE\\recent file list", "FILE1", "b.dwg"));
    EXPECT_EQ(win::RegEnumSubkeys(kUser, "software"), ValueNames{"Orvane"});
    // Leading, doubled and trailing backslashes add no empty parts: this is the same path as
    // "Software\\Orvane".
    EXPECT_EQ(win::RegEnumSubkeys(kUser, "\\Software\\\\Orvane\\"), ValueNames{"Recent File List"});
    EXPECT_EQ(win::RegEnumValueNames(kUser, "Software\\Orvane\\Recent File List"), ValueNames{"File1"});
    EXPECT_EQ(win::RegGetString(kUser, "Software\\Orvane\\Recent File List", "file1"), "b.dwg");
}

TEST_F(RegistryTest, KeysAndValuesAreListedInCreationOrder) {
    for (const char* name : {"Zeta", "Alpha", "Mid"}) ASSERT_TRUE(win::RegCreateKey(kUser, std::string("P\\") + name));
    // A child added to the first key must not move that key, and "Beta", made after it, still goes
    // to the end.
    ASSERT_TRUE(win::RegCreateKey(kUser, "P\\Zeta\\Child"));
    ASSERT_TRUE(win::RegCreateKey(kUser, "P\\Beta"));
    for (const char* name : {"z", "a", "m"}) ASSERT_TRUE(win::RegSetDword(kUser, "P", name, 1));
    TouchStore();
    EXPECT_EQ(win::RegEnumSubkeys(kUser, "P"), (ValueNames{"Zeta", "Alpha", "Mid", "Beta"}));
    EXPECT_EQ(win::RegEnumValueNames(kUser, "P"), (ValueNames{"z", "a", "m"}));
    // The empty path stands for the root itself, so its subkeys are the top-level keys.
    EXPECT_EQ(win::RegEnumSubkeys(kUser, ""), ValueNames{"P"});
}

TEST_F(RegistryTest, SettingAValueCreatesTheKeyAndItsParents) {
    // No key exists beforehand; this one write has to make all three levels. The empty name is a
    // value like any other and is read back below under the same empty name.
    ASSERT_TRUE(win::RegSetString(RegistryRoot::ClassesRoot, "CLSID\\{1}\\InprocServer32", "", "libUx.so"));
    EXPECT_TRUE(win::RegKeyExists(RegistryRoot::ClassesRoot, "CLSID"));
    EXPECT_TRUE(win::RegKeyExists(RegistryRoot::ClassesRoot, "clsid\\{1}"));
    EXPECT_EQ(win::RegGetString(RegistryRoot::ClassesRoot, "CLSID\\{1}\\InprocServer32", ""), "libUx.so");
    EXPECT_FALSE(win::RegKeyExists(RegistryRoot::ClassesRoot, "CLSID\\{2}"));
}

TEST_F(RegistryTest, RootsAreSeparate) {
    // The same path is then looked up under the two other roots, where neither the key nor its
    // parent may appear.
    ASSERT_TRUE(win::RegSetString(RegistryRoot::LocalMachine, "Software\\Fonts", "Arial", "arial.ttf"));
    EXPECT_FALSE(win::RegKeyExists(kUser, "Software"));
    EXPECT_FALSE(win::RegKeyExists(RegistryRoot::ClassesRoot, "Software"));
    EXPECT_EQ(win::RegGetString(kUser, "Software\\Fonts", "Arial"), std::nullopt);
    // A root exists even when nothing has been stored under it.
    EXPECT_TRUE(win::RegKeyExists(kUser, ""));
}

TEST_F(RegistryTest, DeleteTreeRemovesTheKeyWithEverythingBelowItAndNothingElse) {
    const RegistryRoot root = RegistryRoot::ClassesRoot;
    ASSERT_TRUE(win::RegSetString(root, "CLSID\\{A}\\InprocServer32", "", "libUx.so"));
    ASSERT_TRUE(win::RegSetString(root, "CLSID\\{A}\\ProgID", "", "Ux.Map.1"));
    ASSERT_TRUE(win::RegSetString(root, "CLSID\\{A}", "", "Map Class"));
    // Its name begins like "{A}", so a delete that compared too little of the name would take it
    // along.
    ASSERT_TRUE(win::RegSetString(root, "CLSID\\{AB}", "", "other"));
    // Refers to the deleted class by its data alone; a delete goes by path, so this stays.
    ASSERT_TRUE(win::RegSetString(root, "Ux.Map.1\\CLSID", "", "{A}"));

    // Given in lower case: the delete ignores case like the other calls.
    EXPECT_TRUE(win::RegDeleteTree(root, "clsid\\{a}"));
    TouchStore();
    EXPECT_FALSE(win::RegKeyExists(root, "CLSID\\{A}"));
    EXPECT_FALSE(win::RegKeyExists(root, "CLSID\\{A}\\ProgID"));
    EXPECT_EQ(win::RegGetString(root, "CLSID\\{A}\\InprocServer32", ""), std::nullopt);
    EXPECT_EQ(win::RegEnumSubkeys(root, "CLSID"), ValueNames{"{AB}"});
    EXPECT_EQ(win::RegGetString(root, "Ux.Map.1\\CLSID", ""), "{A}");

    // Deleting a tree that is already gone, or never was there, counts as success, unlike deleting
    // a missing value.
    EXPECT_TRUE(win::RegDeleteTree(root, "CLSID\\{A}"));
    EXPECT_TRUE(win::RegDeleteTree(root, "Never\\There"));
}

TEST_F(RegistryTest, DeleteValueTellsWhetherThereWasOne) {
    ASSERT_TRUE(win::RegSetString(kUser, "K", "a", "1"));
    ASSERT_TRUE(win::RegSetString(kUser, "K", "b", "2"));
    // The first call removes "a" through its other spelling, so the second finds nothing and
    // returns false. A missing key gives the same answer as a missing value.
    EXPECT_TRUE(win::RegDeleteValue(kUser, "K", "A"));
    EXPECT_FALSE(win::RegDeleteValue(kUser, "K", "a"));
    EXPECT_FALSE(win::RegDeleteValue(kUser, "Missing", "a"));
    EXPECT_EQ(win::RegEnumValueNames(kUser, "K"), ValueNames{"b"});
    // The key outlives the deleted value.
    EXPECT_TRUE(win::RegKeyExists(kUser, "K"));
}

TEST_F(RegistryTest, StoreLivesInTheUserConfigFolderAndReadsCreateNothing) {
    // Takes away the fixture's own setting, so that the folder is worked out from XDG_CONFIG_HOME,
    // with "orvane" added to it.
    environment.Set("ORVANE_DATA_DIR", std::nullopt);
    environment.Set("XDG_CONFIG_HOME", (folder / "config").string());
    const fs::path storeFolder = folder / "config" / "orvane";
    EXPECT_EQ(win::RegGetString(kUser, "K", "v"), std::nullopt);
    EXPECT_FALSE(win::RegKeyExists(kUser, "K"));
    // Two reads have run by now, and not even the outer folder was made. The first write below
    // creates both levels and the file.
    EXPECT_FALSE(fs::exists(folder / "config"));
    ASSERT_TRUE(win::RegSetString(kUser, "K", "v", "x"));
    EXPECT_TRUE(fs::is_regular_file(storeFolder / "registry.ini"));
    EXPECT_EQ(win::RegGetString(kUser, "K", "v"), "x");
}

TEST_F(RegistryTest, HandEditedStoreIsReadAndItsBadLinesAreSetAsideBeforeARewrite) {
    // Two good lines, then a line of no known form and a section under an unknown root. Lines end
    // in a bare "\n" here, which is read as well as "\r\n".
    const std::string edited =
        "[HKEY_CURRENT_USER\\Software\\Orvane]\n"
        "\"Path\"=\"/opt/orvane\"\n"
        "Broken line\n"
        "[HKEY_NOWHERE\\X]\n";
    std::ofstream(StoreFile(), std::ios::binary) << edited;
    // The bad lines do not keep the good ones from being read.
    EXPECT_EQ(win::RegGetString(kUser, "Software\\Orvane", "path"), "/opt/orvane");

    // The first change forces a rewrite, and a rewrite keeps only what was understood, so the old
    // file has to be copied aside first.
    ASSERT_TRUE(win::RegSetDword(kUser, "Software\\Orvane", "Count", 3));
    std::vector<fs::path> setAside;
    // Only the start of the name is compared, so whatever follows "registry.ini.bad" is accepted;
    // the count below demands exactly one such file.
    for (const auto& entry : fs::directory_iterator(folder.path()))
        if (entry.path().filename().string().starts_with("registry.ini.bad")) setAside.push_back(entry.path());
    ASSERT_EQ(setAside.size(), 1u);
    std::ifstream in(setAside.front(), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), edited);
    EXPECT_EQ(win::RegGetString(kUser, "Software\\Orvane", "Path"), "/opt/orvane");
    EXPECT_EQ(StoreText().find("Broken"), std::string::npos);
}

// A key name holding a backslash (written "%5C") would be two keys once the store is rewritten:
// its section is a bad line, skipped with its values.
TEST_F(RegistryTest, HandEditedKeyNameWithABackslashIsABadLine) {
    // The bad section comes first, so the test also shows that reading goes on: "c" and its value
    // follow it and must be found.
    std::ofstream(StoreFile(), std::ios::binary) << "[HKEY_CURRENT_USER\\a%5Cb]\n@=\"x\"\n"
                                                    "[HKEY_CURRENT_USER\\c]\n@=\"y\"\n";
    EXPECT_EQ(win::RegEnumSubkeys(kUser, ""), ValueNames{"c"});
    EXPECT_FALSE(win::RegKeyExists(kUser, "a\\b"));
    EXPECT_EQ(win::RegGetString(kUser, "c", ""), "y");
}

TEST_F(RegistryTest, UnchangedStoreIsNotRewritten) {
    ASSERT_TRUE(win::RegSetString(kUser, "K", "v", "x"));
    // A rewrite would drop this comment.
    std::ofstream(StoreFile(), std::ios::binary | std::ios::app) << "; my note\r\n";
    // This and the next two calls succeed without changing anything: the same data under another
    // spelling, a key that exists, and a tree that does not.
    ASSERT_TRUE(win::RegSetString(kUser, "k", "V", "x"));
    ASSERT_TRUE(win::RegCreateKey(kUser, "K"));
    ASSERT_TRUE(win::RegDeleteTree(kUser, "Other"));
    EXPECT_NE(StoreText().find("; my note"), std::string::npos);
}

TEST_F(RegistryTest, TwoProcessesWritingAtOnceLoseNothing) {
    constexpr int kValuesEach = 40;
    // Two writes a round: one into a key both processes share, one into a key of its own. The
    // results are gathered, so one failure does not stop the rest.
    const auto writeValues = [](const std::string& prefix) {
        bool ok = true;
        for (int i = 0; i < kValuesEach; ++i) {
            const std::string name = prefix + std::to_string(i);
            // The call stands before "&& ok"; the other way round, an earlier failure would skip
            // the write.
            ok = win::RegSetString(kUser, "Software\\Shared", name, name) && ok;
            ok = win::RegSetDword(kUser, "Software\\" + prefix, "n", static_cast<uint32_t>(i)) && ok;
        }
        return ok;
    };
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // _exit leaves without running destructors, so the child does not remove the folder the parent
    // still uses, nor go on with the remaining tests.
    if (child == 0) _exit(writeValues("child") ? 0 : 1);
    const bool parentOk = writeValues("parent");
    int status = 0;
    // The child must have ended before the store is counted.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(parentOk);

    // 40 names from each process make 80; a write based on an outdated copy of the file would lose
    // some of them.
    EXPECT_EQ(win::RegEnumValueNames(kUser, "Software\\Shared").size(), 2u * kValuesEach);
    for (const char* prefix : {"child", "parent"}) {
        for (int i = 0; i < kValuesEach; ++i) {
            const std::string name = prefix + std::to_string(i);
            EXPECT_EQ(win::RegGetString(kUser, "Software\\Shared", name), name);
        }
        // The same value is overwritten in every round, so the last number, 39, has to remain.
        EXPECT_EQ(win::RegGetDword(kUser, std::string("Software\\") + prefix, "n"), kValuesEach - 1u);
    }
}

TEST_F(RegistryTest, ATransactionWritesTheStoreOnceAtItsCommit) {
    ASSERT_TRUE(win::RegSetString(kUser, "Before", "v", "old"));
    const std::string before = StoreText();
    {
        win::RegistryTransaction transaction;
        ASSERT_TRUE(transaction.IsOpen());
        EXPECT_FALSE(win::RegistryTransaction().IsOpen());  // they do not nest
        ASSERT_TRUE(win::RegSetString(kUser, "Before", "v", "new"));
        // Made and deleted again within the transaction: "Made" itself must stay and
        // "Made\\Inside" must be gone, both here and after the commit.
        ASSERT_TRUE(win::RegCreateKey(kUser, "Made\\Inside"));
        ASSERT_TRUE(win::RegDeleteTree(kUser, "Made\\Inside"));
        ASSERT_TRUE(win::RegSetDword(kUser, "Made", "n", 7));
        // The thread sees its changes; the file does not hold them yet.
        EXPECT_EQ(win::RegGetString(kUser, "Before", "v"), "new");
        EXPECT_EQ(win::RegEnumSubkeys(kUser, ""), (ValueNames{"Before", "Made"}));
        // Byte for byte the text from before the transaction.
        EXPECT_EQ(StoreText(), before);
        ASSERT_TRUE(transaction.Commit());
        // A transaction can be committed once; the second call reports false.
        EXPECT_FALSE(transaction.Commit());
    }
    TouchStore();
    EXPECT_EQ(win::RegGetString(kUser, "Before", "v"), "new");
    EXPECT_EQ(win::RegGetDword(kUser, "Made", "n"), 7u);
    EXPECT_FALSE(win::RegKeyExists(kUser, "Made\\Inside"));
}

TEST_F(RegistryTest, ATransactionEndedWithoutCommitChangesNothing) {
    ASSERT_TRUE(win::RegSetString(kUser, "K", "v", "old"));
    const std::string before = StoreText();
    {
        win::RegistryTransaction transaction;
        // The block ends without Commit, so the destructor has to drop this change.
        ASSERT_TRUE(win::RegSetString(kUser, "K", "v", "dropped"));
    }
    EXPECT_EQ(StoreText(), before);
    EXPECT_EQ(win::RegGetString(kUser, "K", "v"), "old");
    // The thread is back on the file: a change goes straight to it.
    ASSERT_TRUE(win::RegSetString(kUser, "K", "v", "direct"));
    EXPECT_NE(StoreText(), before);
}

// A registration killed at any moment leaves the store as it was or with all of its keys.
TEST_F(RegistryTest, AKilledTransactionLeavesTheOldOrTheNewStore) {
    ASSERT_TRUE(win::RegSetString(kUser, "Kept", "v", "old"));
    const std::string before = StoreText();
    constexpr int kKeys = 500;
    int sawOld = 0, sawNew = 0;
    // The delays run from a kill right after the fork to one that probably comes after the commit,
    // to hit different stages of the write.
    for (int delayMicroseconds : {0, 200, 1000, 3000, 6000, 10000, 20000, 60000}) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            win::RegistryTransaction transaction;
            for (int i = 0; i < kKeys; ++i) win::RegSetDword(kUser, "Reg\\" + std::to_string(i), "n", i);
            win::RegSetString(kUser, "Kept", "v", "new");
            // _exit runs no destructor, so the transaction ends here by its Commit or by the kill.
            _exit(transaction.Commit() ? 0 : 1);
        }
        usleep(delayMicroseconds);
        // If the child has already exited, its process number stays reserved until waitpid, so the
        // signal cannot reach another process.
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        const std::string after = StoreText();
        // Only identical bytes count as the old store. Any other content must hold the whole
        // change: the new value and all 500 keys.
        if (after == before) {
            ++sawOld;
            continue;
        }
        ++sawNew;
        TouchStore();
        EXPECT_EQ(win::RegGetString(kUser, "Kept", "v"), "new") << delayMicroseconds;
        EXPECT_EQ(win::RegEnumSubkeys(kUser, "Reg").size(), size_t{kKeys}) << delayMicroseconds;
        // Puts the old store back, so that the next delay starts from the same bytes.
        std::ofstream(StoreFile(), std::ios::binary | std::ios::trunc) << before;
    }
    // How many rounds fall on either side depends on the machine's speed, so only the sum over the
    // eight delays is checked.
    EXPECT_EQ(sawOld + sawNew, 8);
}

}  // namespace
