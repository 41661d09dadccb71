/*
 * Checks the reading of dialog, menu and string texts embedded in a module, first from raw section
 * bytes and then from whole files. The section test builds its input with Frame; the file tests
 * start from the running test program, which carries such a script itself, and spoil copies of its
 * bytes. The result has three outcomes to keep apart: no value for a file that cannot be read as a
 * module, an empty list for a module without texts, and otherwise its catalogues.
 */
#include "shell/localisation/EmbeddedResources.h"

#include <gtest/gtest.h>

#include "platform/win/DataFolder.h"
#include "tests/app/shell/support/ShellTestSupport.h"
#include "tests/shell/localisation/TestResources.h"

namespace shell {
namespace {

// A frame is the eight-byte mark, the script's length in four bytes with the lowest first, then
// the script: "ok" gives the length bytes 02 00 00 00 and 14 bytes in all.
std::string Frame(std::string_view script) {
    std::string frame = "ORVRES01";
    const auto size = static_cast<uint32_t>(script.size());
    for (int shift = 0; shift < 32; shift += 8) frame += static_cast<char>(size >> shift & 0xFF);
    return frame + std::string(script);
}

TEST(ResourceScriptsInSectionTest, ReadsFramesAcrossAlignmentZeros) {
    using namespace std::string_literals;
    // The s suffix keeps the zeros, which a plain literal would lose at its first one. The first
    // frame takes 17 bytes, so three zeros bring the next to offset 20.
    const std::string section = Frame("first") + "\0\0\0"s + Frame("") + Frame("third") + "\0\0"s;
    EXPECT_EQ(ResourceScriptsInSection(section), (std::vector<std::string_view>{"first", "", "third"}));

    // A frame claiming more bytes than there are, or a foreign mark, ends the reading.
    std::string damaged = Frame("ok") + Frame("long");
    // The second frame still claims four bytes but three are left, so it is dropped whole and the
    // first one stays.
    damaged.resize(damaged.size() - 1);
    EXPECT_EQ(ResourceScriptsInSection(damaged), (std::vector<std::string_view>{"ok"}));
    EXPECT_EQ(ResourceScriptsInSection(Frame("ok") + "XXXXXXXXXXXXXXXX"), (std::vector<std::string_view>{"ok"}));
    EXPECT_TRUE(ResourceScriptsInSection("").empty());
}

class ReadModuleResourcesTest : public shell_test::DataFolderTest {
protected:
    static std::filesystem::path ThisProgram() { return std::filesystem::read_symlink("/proc/self/exe"); }
};

TEST_F(ReadModuleResourcesTest, FindsTheScriptEmbeddedInAModuleFile) {
    const auto catalogues = ReadModuleResources(ThisProgram());
    ASSERT_TRUE(catalogues.has_value());
    ASSERT_EQ(catalogues->size(), 1u);
    const ResourceCatalogue& fromFile = catalogues->front();
    const ResourceCatalogue& inMemory = shell_test::TestResources();
    EXPECT_EQ(fromFile.StringNumbers(), inMemory.StringNumbers());
    EXPECT_EQ(fromFile.Dialogs().size(), inMemory.Dialogs().size());
    EXPECT_EQ(fromFile.Menus().size(), inMemory.Menus().size());
}

TEST_F(ReadModuleResourcesTest, ModuleWithoutTextsHasNoCatalogue) {
    const auto libraryFile = win::ProgramFolder() / "libplatform_win.so";
    ASSERT_TRUE(std::filesystem::exists(libraryFile));
    const auto catalogues = ReadModuleResources(libraryFile);
    ASSERT_TRUE(catalogues.has_value());
    EXPECT_TRUE(catalogues->empty());
}

TEST_F(ReadModuleResourcesTest, FilesThatAreNoModuleAreRefused) {
    const std::string program = shell_test::ReadFileText(ThisProgram());
    struct Case {
        const char* name;
        std::string bytes;
    };
    // These offsets are those of a 64-bit ELF header, so the test program must be a 64-bit build.
    std::string badSectionTable = program;
    badSectionTable[0x28] = '\xFF';  // section table far beyond the end of the file
    badSectionTable[0x2F] = '\x7F';
    std::string badNames = program;
    badNames[0x3E] = '\xFE';  // names section index beyond the section count
    const Case cases[] = {
        {"empty", ""},
        {"text", "[Section]\r\nKey=Value\r\n"},
        {"bare magic",
         "\x7F"
         "ELF"},
        {"header only", program.substr(0, 64)},
        {"cut before the section table", program.substr(0, program.size() / 2)},
        {"section table out of the file", badSectionTable},
        {"names section out of range", badNames},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = DataFolder() / "module.so";
        shell_test::WriteFileText(path, c.bytes);
        EXPECT_FALSE(ReadModuleResources(path).has_value());
    }
    EXPECT_FALSE(ReadModuleResources(DataFolder() / "missing.so").has_value());
}

}  // namespace
}  // namespace shell
