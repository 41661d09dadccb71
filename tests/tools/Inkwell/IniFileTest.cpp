// The byte-level reader and writer of the settings model, over small files worked out by hand.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <utility>
#include <vector>

#include "tools/Inkwell/IniFile.h"

namespace {

using inkwell::CIniFile;

using Keys = std::vector<std::pair<std::string, std::string>>;
using Sections = std::vector<std::pair<std::string, Keys>>;

// Flattens the model into plain vectors, so that one comparison checks order as well as content. A
// section without keys stays in the list with an empty key list, as [E] does in the LF case.
Sections ModelOf(const CIniFile& file) {
    Sections sections;
    for (const auto& [name, keys] : file.Sections().Entries()) sections.emplace_back(name, Keys(keys.Entries()));
    return sections;
}

struct ReadCase {
    const char* name;
    std::string text;
    Sections expected;
};

// In the byte cases 0x81, 0xB0, 0xB1 and 0xC4 start a two-byte character. The byte after them
// belongs to that character, so 0x5B, 0x5D, 0x3D, 0x3B or 0x20 in that place does not count as a
// bracket, equals sign, semicolon or blank.
const std::vector<ReadCase> kReadCases = {
    {"the second equals sign starts the value afresh", "[S]\r\nk=a=b\r\n", {{"S", {{"k", "b"}}}}},
    {"a line without an equals sign is a key without a value", "[S]\r\n  lone key  \r\n", {{"S", {{"lone key", ""}}}}},
    {"blanks and a remark after the value are dropped",
     "[S]\r\nk = v w \t; note = x\r\nn=1\r\n",
     {{"S", {{"k", "v w"}, {"n", "1"}}}}},
    {"blanks in the brackets are not part of the name, letter case is",
     "[ Sec ]\r\na=1\r\n[sec]\r\na=2\r\n",
     {{"Sec", {{"a", "1"}}}, {"sec", {{"a", "2"}}}}},
    {"a repeated header keeps only the keys after it, in its first place",
     "[S]\r\na=1\r\nb=2\r\n[T]\r\nc=3\r\n[S]\r\nd=4\r\n",
     {{"S", {{"d", "4"}}}, {"T", {{"c", "3"}}}}},
    {"keys above the first header are dropped", "x=1\r\n; remark\r\n[S]\r\ny=2\r\n", {{"S", {{"y", "2"}}}}},
    {"a last line without a line break is kept", "[S]\r\nk=last", {{"S", {{"k", "last"}}}}},
    {"lines may end in LF alone", "[S]\nb=1\na=2\n\n[E]\n", {{"S", {{"b", "1"}, {"a", "2"}}}, {"E", {}}}},
    {"text after the closing bracket starts a key", "[S]k=1\r\n", {{"S", {{"k", "1"}}}}},
    {"brackets inside a key or value are text", "[S]\r\nk[1]=a[b]\r\n", {{"S", {{"k[1]", "a[b]"}}}}},
    {"a repeated key takes the later value in its first place",
     "[S]\r\na=1\r\nb=2\r\na=3\r\n",
     {{"S", {{"a", "3"}, {"b", "2"}}}}},
    {"an unclosed header leaves the keys in the section before",
     "[S]\r\na=1\r\n[T\r\nb=2\r\n",
     {{"S", {{"a", "1"}, {"b", "2"}}}}},
    {"a second byte 0x5B or 0x3D stays in its character",
     "[S]\r\nk=\xB0\x5B\xB1\x3D\r\n\xC4\x3D=v\r\n",
     {{"S", {{"k", "\xB0[\xB1="}, {"\xC4=", "v"}}}}},
    {"a second byte that closes a bracket or starts a remark is text",
     "[\xB0\x5D]\r\nk=\x81\x3B\r\n",
     {{"\xB0]", {{"k", "\x81;"}}}}},
    {"a blank as a second byte is not trimmed", "[S]\r\nk=\x81\x20\r\n", {{"S", {{"k", "\x81 "}}}}},
    {"a first byte without its second ends the file", "[S]\r\nk=v\x81", {{"S", {{"k", "v"}}}}},
};

class IniFileRead : public testing::TestWithParam<ReadCase> {};

TEST_P(IniFileRead, GivesTheSectionsAndKeysInArrivalOrder) {
    CIniFile file;
    file.Load(GetParam().text);
    EXPECT_EQ(ModelOf(file), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, IniFileRead, testing::ValuesIn(kReadCases),
                         [](const testing::TestParamInfo<ReadCase>& info) {
                             // GoogleTest takes letters, digits and underscores in a parameter
                             // name and wants the names unique, so "lines may end in LF alone"
                             // becomes lines_may_end_in_LF_alone. Two cases that differ in
                             // punctuation alone would collide.
                             std::string name;
                             for (const char c : std::string(info.param.name))
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

// Saving writes a normal form: the remark, the empty line and the blanks around the equals sign
// are gone, while the keyless [A] keeps its header and the two-byte character keeps both bytes.
TEST(IniFileWrite, WritesHeadersAndKeysInArrivalOrderWithCrLf) {
    CIniFile file;
    file.Load("; remark\r\n[B]\r\nz = 1\r\n\r\na=2\r\n[A]\r\n[C]\r\nk=\xB0\x5B\r\n");
    EXPECT_EQ(file.Save(), "[B]\r\nz=1\r\na=2\r\n[A]\r\n[C]\r\nk=\xB0\x5B\r\n");
}

// The answer tells whether the model changed, not whether the call worked. Storing "1" over "1" is
// no change, but a new key counts as one even with an empty value. Selecting the absent B and
// writing to it appends the section after A.
TEST(IniFileWrite, ReportsOnlyWritesThatChangeTheModel) {
    CIniFile file;
    file.Load("[A]\r\nk=1\r\n");
    file.SelectSection("A");
    EXPECT_FALSE(file.SetString("k", "1"));
    EXPECT_TRUE(file.SetString("k", "2"));
    EXPECT_TRUE(file.SetString("new", ""));
    file.SelectSection("B");
    EXPECT_TRUE(file.SetString("k", "1"));
    EXPECT_EQ(file.Save(), "[A]\r\nk=2\r\nnew=\r\n[B]\r\nk=1\r\n");
}

TEST(IniFileRead, FindsNamesByExactBytes) {
    CIniFile file;
    file.Load("[Sec]\r\nKey=1\r\n");
    std::string value;
    file.SelectSection("Sec");
    EXPECT_TRUE(file.GetString("Key", value));
    EXPECT_FALSE(file.GetString("key", value));
    // Selecting a name that does not exist must not leave the lookups on the section selected
    // before, where Key would be found.
    file.SelectSection("SEC");
    EXPECT_FALSE(file.GetString("Key", value));
}

}  // namespace
