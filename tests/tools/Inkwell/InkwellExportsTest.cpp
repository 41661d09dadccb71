// libInkwell.so as its callers see it: loaded, used through its seven plain names, and freed, which
// is when the settings go back to the file of the data folder.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>

#include "tests/support/FileBytes.h"
#include "tests/support/RunCommand.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ReadBytes;
using testing_support::WriteBytes;

// The complete list the export check compares against. SetUp binds the same names one by one, so a
// new export has to be added in both places.
const char* const kExports[] = {"INI_SetFileName",  "INI_ReadItemStr",  "INI_ReadItemInt",   "INI_ReadItemFloat",
                                "INI_WriteItemStr", "INI_WriteItemInt", "INI_WriteItemFloat"};

// A fresh load of the library per case, freed (and so saving) by Unload or at the end.
class Inkwell : public testing::Test {
protected:
    // Also called by hand inside a case that needs a second load after Unload. A fresh load starts
    // with no file named.
    void SetUp() override {
        handle_ = dlopen(INKWELL_FILE, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle_, nullptr) << dlerror();
        SetFileName = Bind<int (*)(const char*)>("INI_SetFileName");
        ReadItemStr = Bind<int (*)(const char*, const char*, char*, int)>("INI_ReadItemStr");
        ReadItemInt = Bind<int (*)(const char*, const char*, int32_t*)>("INI_ReadItemInt");
        ReadItemFloat = Bind<int (*)(const char*, const char*, float*)>("INI_ReadItemFloat");
        WriteItemStr = Bind<int (*)(const char*, const char*, const char*)>("INI_WriteItemStr");
        WriteItemInt = Bind<int (*)(const char*, const char*, int32_t)>("INI_WriteItemInt");
        WriteItemFloat = Bind<int (*)(const char*, const char*, float)>("INI_WriteItemFloat");
    }
    // Harmless after a case that has called Unload itself, since the handle is null by then.
    void TearDown() override { Unload(); }

    // Frees the library and checks that the loader really let it go.
    void Unload() {
        if (!handle_) return;
        dlclose(handle_);
        handle_ = nullptr;
        // The save runs when the library really leaves the process, and dlclose only drops one
        // reference. With RTLD_NOLOAD, dlopen loads nothing and answers null unless the library is
        // still resident, so a stray reference shows up here and not as a puzzling missing save.
        EXPECT_EQ(dlopen(INKWELL_FILE, RTLD_NOW | RTLD_NOLOAD), nullptr) << "the library stayed loaded";
    }

    template <class F>
    F Bind(const char* name) {
        auto function = reinterpret_cast<F>(dlsym(handle_, name));
        // An ASSERT_ macro returns without a value and so cannot stand in a function that returns
        // one.
        EXPECT_NE(function, nullptr) << name;
        return function;
    }

    // Folds status and text into one string: a negative answer such as -1 becomes "<-1>", and
    // otherwise the text is cut at the returned length, not at the terminator, so a wrong length
    // fails the comparison too.
    std::string ReadString(const char* section, const char* key) {
        char buffer[260] = "untouched";
        const int length = ReadItemStr(section, key, buffer, sizeof buffer);
        return length < 0 ? "<" + std::to_string(length) + ">" : std::string(buffer, static_cast<size_t>(length));
    }

    // Looks the folder up at every call, because the variable behind it changes with each test
    // case.
    static fs::path Named(const char* name) { return testing_support::TestDataFolder() / name; }

    void* handle_ = nullptr;
    int (*SetFileName)(const char*) = nullptr;
    int (*ReadItemStr)(const char*, const char*, char*, int) = nullptr;
    int (*ReadItemInt)(const char*, const char*, int32_t*) = nullptr;
    int (*ReadItemFloat)(const char*, const char*, float*) = nullptr;
    int (*WriteItemStr)(const char*, const char*, const char*) = nullptr;
    int (*WriteItemInt)(const char*, const char*, int32_t) = nullptr;
    int (*WriteItemFloat)(const char*, const char*, float) = nullptr;
};

TEST(InkwellLibrary, ExportsTheSevenFunctionsUnderPlainNamesAndNothingElse) {
    // The -D option lists the dynamic symbols, and --defined-only leaves out those the library
    // merely imports. Each line is then read as address, kind and name.
    const auto listing = testing_support::RunCommand("nm -D --defined-only " + testing_support::Quoted(INKWELL_FILE));
    ASSERT_TRUE(listing) << "nm did not run";
    std::set<std::string> names;
    std::istringstream lines(*listing);
    std::string address, kind, name;
    while (lines >> address >> kind >> name) names.insert(name);
    EXPECT_EQ(names, std::set<std::string>(std::begin(kExports), std::end(kExports)));
}

TEST_F(Inkwell, AnswersMissingAndRefusedBeforeAFileIsNamed) {
    // The 7s are marks: a read that fails must leave the caller's variable as it was. The answers
    // also differ by cause, -1 for a value not found and -2 for a write refused.
    int32_t number = 7;
    float real = 7;
    EXPECT_EQ(ReadString("S", "k"), "<-1>");
    EXPECT_EQ(ReadItemInt("S", "k", &number), -1);
    EXPECT_EQ(ReadItemFloat("S", "k", &real), -1);
    EXPECT_EQ(number, 7);
    EXPECT_EQ(real, 7.0f);
    EXPECT_EQ(WriteItemStr("S", "k", "v"), -2);
    EXPECT_EQ(WriteItemInt("S", "k", 1), -2);
    EXPECT_EQ(WriteItemFloat("S", "k", 1), -2);
}

TEST_F(Inkwell, RefusesANameWithAFolderPart) {
    // The file outside the data folder exists and holds the key asked for, so a -1 on reading
    // means that its name was refused, not that nothing was there.
    const testing_support::TempFolder elsewhere;
    WriteBytes(elsewhere / "x.ini", "[S]\r\nk=v\r\n");
    for (const std::string& name : {(elsewhere / "x.ini").string(), std::string("sub/x.ini"), std::string("sub\\x.ini"),
                                    std::string(".."), std::string()}) {
        // Naming answers 0 even for a refused name, so the refusal can be seen only in the reads
        // and writes that follow.
        EXPECT_EQ(SetFileName(name.c_str()), 0);
        EXPECT_EQ(ReadString("S", "k"), "<-1>") << name;
        EXPECT_EQ(WriteItemStr("S", "k", "w"), -2) << name;
    }
    // Checked after the unload, since that is the last moment at which a save could reach the
    // outside file.
    Unload();
    EXPECT_EQ(ReadBytes(elsewhere / "x.ini"), "[S]\r\nk=v\r\n");
}

TEST_F(Inkwell, LeavesAFileThatWasOnlyReadByteForByte) {
    // Holds what a save would normalise: a remark, an empty line, blanks around the equals sign, a
    // bare LF and a last line without a break. Any rewrite would therefore change the bytes.
    const std::string text = "; settings\r\n\r\n[SetupDriver]\r\nFile0 = kmx7720.inf  ; the INF\r\n[A]\nk=1";
    WriteBytes(Named("only-read.ini"), text);
    EXPECT_EQ(SetFileName("only-read.ini"), 0);
    EXPECT_EQ(ReadString("SetupDriver", "File0"), "kmx7720.inf");
    EXPECT_EQ(WriteItemStr("A", "k", "1"), 1);  // the value it has already
    Unload();
    EXPECT_EQ(ReadBytes(Named("only-read.ini")), text);
}

// One changed value is enough to rewrite the whole file from the model, which is why the remark
// after the old value disappears.
TEST_F(Inkwell, RewritesAChangedFileInItsOwnOrder) {
    WriteBytes(Named("s.ini"), "[A]\r\nk=1 ;x\r\n");
    SetFileName("s.ini");
    EXPECT_EQ(WriteItemStr("A", "k", "2"), 1);
    Unload();
    EXPECT_EQ(ReadBytes(Named("s.ini")), "[A]\r\nk=2\r\n");
}

TEST_F(Inkwell, MakesAMissingSectionAndAMissingFileAtTheFirstWrite) {
    WriteBytes(Named("s.ini"), "[Z]\r\nb=1\r\na=2\r\n");
    SetFileName("s.ini");
    // Number writes answer 0 on success, while a string write answers the length of the value in
    // bytes, so the two-byte text below gives 2. The new section goes after [Z], its keys in the
    // order written, and the float is stored with six decimals.
    EXPECT_EQ(WriteItemInt("New", "n", -42), 0);
    EXPECT_EQ(WriteItemFloat("New", "f", 1.5f), 0);
    EXPECT_EQ(WriteItemStr("Z", "b", "\xD6\xD0"), 2);
    Unload();
    EXPECT_EQ(ReadBytes(Named("s.ini")), "[Z]\r\nb=\xD6\xD0\r\na=2\r\n[New]\r\nn=-42\r\nf=1.500000\r\n");

    // Loads the library a second time within the case, now for a file that does not exist yet.
    SetUp();
    SetFileName("fresh.ini");
    EXPECT_EQ(ReadString("S", "k"), "<-1>");
    // Neither naming a missing file nor reading from it may create it; it takes a write.
    EXPECT_FALSE(fs::exists(Named("fresh.ini")));
    WriteItemStr("S", "k", "v");
    Unload();
    EXPECT_EQ(ReadBytes(Named("fresh.ini")), "[S]\r\nk=v\r\n");
}

// Conversion stops at the first character that does not fit. "2.5e1x" is 2 as an integer, ending
// at the point, and 25 as a float, since the exponent counts. 99999999999 lies above 2147483647
// and is clamped to it. "x" has no digits, yet the key exists, so the read answers 0 and gives
// zero.
TEST_F(Inkwell, ReadsNumbersFromTheirLeadingDigits) {
    WriteBytes(Named("n.ini"), "[N]\r\na= 42abc\r\nb=-7\r\nc=x\r\nd=+3\r\ne=2.5e1x\r\nf=99999999999\r\n");
    SetFileName("n.ini");
    const struct {
        const char* key;
        int32_t integer;
        float real;
    } cases[] = {{"a", 42, 42}, {"b", -7, -7}, {"c", 0, 0},
                 {"d", 3, 3},   {"e", 2, 25},  {"f", INT32_MAX, 99999999999.0f}};
    for (const auto& c : cases) {
        // Starts at -1 so that the zero expected for "x" proves that the variable was written.
        int32_t integer = -1;
        float real = -1;
        EXPECT_EQ(ReadItemInt("N", c.key, &integer), 0);
        EXPECT_EQ(ReadItemFloat("N", c.key, &real), 0);
        EXPECT_EQ(integer, c.integer) << c.key;
        EXPECT_EQ(real, c.real) << c.key;
    }
}

TEST_F(Inkwell, CopiesNothingIntoABufferTooSmall) {
    WriteBytes(Named("s.ini"), "[S]\r\nk=12345\r\n");
    SetFileName("s.ini");
    char buffer[8] = "abcdefg";
    // "12345" needs six bytes with its terminator. A size of 5 is refused with the same -1 as a
    // missing key and leaves the buffer alone; a size of 6 fits and answers 5, the length without
    // the terminator.
    EXPECT_EQ(ReadItemStr("S", "k", buffer, 5), -1);
    EXPECT_STREQ(buffer, "abcdefg");
    EXPECT_EQ(ReadItemStr("S", "k", buffer, 6), 5);
    EXPECT_STREQ(buffer, "12345");
}

TEST_F(Inkwell, SavesTheEarlierFileBeforeNamingAnother) {
    WriteBytes(Named("first.ini"), "[S]\r\nk=1\r\n");
    WriteBytes(Named("second.ini"), "[T]\r\nm=2\r\n");
    SetFileName("first.ini");
    WriteItemStr("S", "k", "changed");
    SetFileName("second.ini");
    EXPECT_EQ(ReadString("S", "k"), "<-1>");
    EXPECT_EQ(ReadString("T", "m"), "2");
    // Read before the unload, so the change must have been saved by naming the second file. The
    // missing [S] above shows that the old model was dropped as well.
    EXPECT_EQ(ReadBytes(Named("first.ini")), "[S]\r\nk=changed\r\n");
    Unload();
    EXPECT_EQ(ReadBytes(Named("second.ini")), "[T]\r\nm=2\r\n");
}

TEST_F(Inkwell, NeverWritesOverAFileItCouldNotRead) {
    // A folder in the file's place opens but does not read, for the superuser too.
    fs::create_directory(Named("folder.ini"));
    SetFileName("folder.ini");
    EXPECT_EQ(ReadString("S", "k"), "<-1>");
    // A file that cannot be read refuses writes, unlike a missing one, which accepts them.
    // Otherwise the save would replace contents that were never loaded.
    EXPECT_EQ(WriteItemStr("S", "k", "v"), -2);
    EXPECT_EQ(WriteItemInt("S", "k", 1), -2);
    Unload();
    EXPECT_TRUE(fs::is_directory(Named("folder.ini")));
}

TEST_F(Inkwell, SaysOnStandardErrorWhenASaveFails) {
    WriteBytes(Named("locked.ini"), "[S]\r\nk=1\r\n");
    // Reading still works, so the write below is accepted into the model and answers 1; the
    // failure can appear only when the file is saved.
    fs::permissions(Named("locked.ini"), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    SetFileName("locked.ini");
    EXPECT_EQ(WriteItemStr("S", "k", "2"), 1);
    // Capturing has to begin before Unload, because the message is written while the library is
    // being freed.
    testing::internal::CaptureStderr();
    Unload();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("Inkwell"), std::string::npos) << said;
    EXPECT_NE(said.find("locked.ini"), std::string::npos) << said;
    EXPECT_EQ(ReadBytes(Named("locked.ini")), "[S]\r\nk=1\r\n");
}

}  // namespace
