/*
 * Checks what a variable text shows, how it moves on and restarts, and how its settings pass
 * through Default.ini in the data folder. Most tests set public fields on a new object and then
 * follow GetText, Advance, CanContinue and Restart. Constructing an object reads Default.ini and
 * fills in missing settings, and GetText saves the current ones unless KeepDefaults is set. The
 * file is therefore state shared by the objects of a test, and a test that expects the built-in
 * defaults needs a folder without earlier settings.
 */
#include "extensions/text/VariableText.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <random>

#include "platform/win/DataFolder.h"
#include "platform/win/Profile.h"
#include "tests/extensions/text/PythonIni.h"
#include "tests/support/FileBytes.h"

namespace {

namespace fs = std::filesystem;
using marrowby::VariableText;
using testing_support::ReadBytes;
using testing_support::WriteBytes;

// The file that the objects themselves read and save, so tests can prepare it before constructing
// one or inspect it afterwards.
fs::path DefaultIni() { return win::DataFolder() / "Default.ini"; }

// Returns the marker when GetText leaves its outputs alone, which tells that case from an empty
// text. The call also saves the defaults unless KeepDefaults is set.
std::string Shown(VariableText& variable) {
    std::string text = "<untouched>";
    std::string number = "<untouched>";
    variable.GetText(text, number);
    return text;
}

// Sets the current number and the start number alike, so Restart returns to the number given here.
void SerialNumber(VariableText& variable, std::string number, int32_t step) {
    variable.bVariant = 1;
    variable.VariantType = VariableText::kSerialNumber;
    variable.CurrentNumber = variable.strCurNumValue = std::move(number);
    variable.nStep = step;
}

// Python's own INI reader, keeping the case of keys, sees the defaults of a new object.
TEST(VariableText, ANewObjectInAnEmptyFolderShowsStringAndFillsDefaultIni) {
    // Construction already writes to the folder. The Count=0 expected below comes from here, as
    // saving the defaults writes no Count.
    VariableText variable;
    EXPECT_EQ(variable.TimeFormats, marrowby::BuiltInTimeFormats());
    EXPECT_EQ(variable.TimeFormats.front(), "%Y/%m/%d");
    EXPECT_EQ(variable.TimeFormats.back(), "%a");
    EXPECT_EQ(variable.nStep, 1);
    EXPECT_EQ(variable.KeepDefaults, 0);
    EXPECT_TRUE(variable.CurrentNumber.empty() && variable.FileLines.empty());
    EXPECT_EQ(Shown(variable), "String");
    const auto output = marrowby_test::IniAsPythonReadsIt(DefaultIni());
    ASSERT_TRUE(output);
    EXPECT_EQ(*output,
              "[DefaultText]\nText=String\nbVariant=0\nVariantType=0\nstrPrefix=\nstrSuffix=\nnStep=1\n"
              "strCurNumValue=\n[TimeFormat]\nCurTime=0\nCount=0\n");
}

TEST(VariableText, SerialNumberAdvancesAndRestarts) {
    VariableText variable;
    SerialNumber(variable, "0009", 1);
    variable.strPrefix = "SN";
    variable.strSuffix = "-A";
    std::string text, number;
    variable.GetText(text, number);
    EXPECT_EQ(text, "SN0009-A");
    // The second output is the bare number, without prefix and suffix.
    EXPECT_EQ(number, "0009");
    EXPECT_EQ(variable.Advance(), 1);
    EXPECT_EQ(Shown(variable), "SN0010-A");
    EXPECT_EQ(variable.CanContinue(), 1);
    // Goes back to strCurNumValue, which Advance has left at 0009.
    variable.Restart();
    EXPECT_EQ(Shown(variable), "SN0009-A");
}

// `wrapped` is the expected return value: true when a carry or borrow runs off the left end of the
// counted characters. The step has 64 bits, wider than the nStep field.
struct SerialCase {
    const char* number;
    int64_t step;
    const char* expected;
    bool wrapped;
};

class SerialNumberAdvance : public testing::TestWithParam<SerialCase> {};

// A place counts within its own kind: digits in tens, capitals and small letters in 26s. The carry
// moves left through neighbouring digits and letters and stops at any other character, so AB-99
// becomes AB-00 and reports a wrap, with AB untouched.
TEST_P(SerialNumberAdvance, CountsWithinEachKindOfCharacter) {
    std::string number = GetParam().number;
    EXPECT_EQ(VariableText::AdvanceSerialNumber(number, GetParam().step), GetParam().wrapped);
    EXPECT_EQ(number, GetParam().expected);
}

// Traced: 0099 plus 15 gives 24 in the last place, so 4 stays and 2 carries; 9 + 2 is 11, so 1
// stays and 1 carries, giving 0114. A00 plus 260 leaves 60 in the digits and carries 2, which
// turns A into C. Counting down, A0 minus 1 borrows from A, which becomes Z and wraps. The last
// case takes the lowest 32-bit step from 99: modulo 100 that is 99 - 48 = 51.
INSTANTIATE_TEST_SUITE_P(Cases, SerialNumberAdvance,
                         testing::Values(SerialCase{"0099", 1, "0100", false}, SerialCase{"999", 1, "000", true},
                                         SerialCase{"9", 1, "0", true}, SerialCase{"A9", 1, "B0", false},
                                         SerialCase{"AZ", 1, "BA", false}, SerialCase{"Az", 1, "Ba", false},
                                         SerialCase{"zz", 1, "aa", true}, SerialCase{"Z", 1, "A", true},
                                         SerialCase{"z", 1, "a", true}, SerialCase{"A-1", 1, "A-2", false},
                                         SerialCase{"1-A", 1, "1-B", false}, SerialCase{"B 9", 1, "B 0", true},
                                         SerialCase{"AB-99", 1, "AB-00", true}, SerialCase{"0099", 15, "0114", false},
                                         SerialCase{"0099", 0, "0099", false}, SerialCase{"", 1, "", false},
                                         SerialCase{"-+ ", 7, "-+ ", false}, SerialCase{"0000", 12345, "2345", true},
                                         SerialCase{"A00", 260, "C60", false},
                                         SerialCase{"\xC3\xA9"
                                                    "9",
                                                    1,
                                                    "\xC3\xA9"
                                                    "0",
                                                    true},
                                         // Counting down borrows within each kind.
                                         SerialCase{"0100", -1, "0099", false}, SerialCase{"A0", -1, "Z9", true},
                                         SerialCase{"0000", -1, "9999", true}, SerialCase{"ba", -1, "az", false},
                                         SerialCase{"0114", -15, "0099", false}, SerialCase{"SN-05", -7, "SN-98", true},
                                         SerialCase{"99", -2147483648LL, "51", true}));

TEST(VariableText, AStepOfZeroKeepsTheNumberAndStillAdvances) {
    VariableText variable;
    SerialNumber(variable, "0042", 0);
    // The answer 1 means that the text can go on, not that the number has changed.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(variable.Advance(), 1);
    EXPECT_EQ(variable.CurrentNumber, "0042");
    EXPECT_FALSE(variable.LastAdvanceWrapped());
}

TEST(VariableText, AWrapIsKeptUntilTheNextAdvanceOrRestart) {
    VariableText variable;
    SerialNumber(variable, "8", 1);
    // From 8 to 9 there is no carry; the next step takes 9 to 0 and sets the flag.
    variable.Advance();
    EXPECT_FALSE(variable.LastAdvanceWrapped());
    variable.Advance();
    EXPECT_EQ(variable.CurrentNumber, "0");
    EXPECT_TRUE(variable.LastAdvanceWrapped());
    variable.Restart();
    EXPECT_FALSE(variable.LastAdvanceWrapped());
    EXPECT_EQ(variable.CurrentNumber, "8");
}

// Adding s and then -s gives the number back whenever the first step did not wrap round.
TEST(VariableText, AStepAndItsOppositeCancelUnlessTheNumberWrapped) {
    // The first 62 characters are the digits and letters, which the `% 62` below relies on. The
    // seven after them end a run of counted characters, among them a byte beyond ASCII.
    const std::string alphabet = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ-_ ./#\xC3";
    std::mt19937 random(20261215);
    std::uniform_int_distribution<size_t> length(0, 20);
    std::uniform_int_distribution<size_t> character(0, alphabet.size() - 1);
    // Mostly digits and letters, so that long runs get counted.
    std::uniform_int_distribution<int> other(0, 15);
    std::uniform_int_distribution<int64_t> step(-1000, 1000);
    int unwrapped = 0;
    for (int round = 0; round < 20000; ++round) {
        std::string number(length(random), '0');
        // One character in sixteen, on average, is drawn from the whole alphabet; the others are
        // digits or letters.
        for (char& c : number) c = alphabet[other(random) == 0 ? character(random) : character(random) % 62];
        const int64_t s = step(random);
        // AdvanceSerialNumber changes its argument in place, so the original is kept for the
        // comparison.
        std::string stepped = number;
        // A true answer means the number wrapped; such rounds are left out of the check.
        if (VariableText::AdvanceSerialNumber(stepped, s)) continue;
        ++unwrapped;
        ASSERT_EQ(stepped.size(), number.size());
        VariableText::AdvanceSerialNumber(stepped, -s);
        ASSERT_EQ(stepped, number) << "step " << s;
    }
    // More than half of the rounds must reach the comparison, or the test would prove little.
    EXPECT_GT(unwrapped, 10000);
}

TEST(VariableText, ALineOfTheListIsShownUntilTheListEnds) {
    VariableText variable;
    variable.bVariant = 1;
    variable.VariantType = VariableText::kTextLine;
    variable.FileLines = {"first", "second", "third"};
    EXPECT_EQ(Shown(variable), "first");
    // CurLine goes from 0 to 1 and 2, answering 1 while a line is there. The third call moves past
    // the last line and answers 0.
    EXPECT_EQ(variable.Advance(), 1);
    EXPECT_EQ(Shown(variable), "second");
    EXPECT_EQ(variable.Advance(), 1);
    EXPECT_EQ(variable.Advance(), 0);
    // Filled beforehand to show that an ended list empties both outputs and does not leave them as
    // they were.
    std::string text = "x", number = "y";
    variable.GetText(text, number);
    EXPECT_EQ(text, "");
    EXPECT_EQ(number, "");
    EXPECT_EQ(variable.CanContinue(), 0);
    // After the end of the list, going back to the start line makes CanContinue answer 1 again.
    variable.Restart();
    EXPECT_EQ(Shown(variable), "first");
    EXPECT_EQ(variable.CanContinue(), 1);
    // A line number before the list (from a damaged record) shows nothing either.
    variable.CurLine = -3;
    EXPECT_EQ(Shown(variable), "");
    EXPECT_EQ(variable.CanContinue(), 0);
}

TEST(VariableText, ThePlainTextAndUnknownKindsAnswerAsTheyShould) {
    VariableText variable;
    // With bVariant at 0 the kind plays no part: the text goes to both outputs, and there is
    // nothing to advance to.
    variable.Text = "plain";
    std::string text, number;
    variable.GetText(text, number);
    EXPECT_EQ(text, "plain");
    EXPECT_EQ(number, "plain");
    EXPECT_EQ(variable.Advance(), 0);
    EXPECT_EQ(variable.CanContinue(), 0);

    variable.bVariant = 1;
    // No known kind has this value. GetText leaves both outputs untouched, yet Advance and
    // CanContinue still answer 1, as they do for a time, which has no end.
    variable.VariantType = 7;
    EXPECT_EQ(Shown(variable), "<untouched>");
    EXPECT_EQ(variable.Advance(), 1);
    EXPECT_EQ(variable.CanContinue(), 1);
    variable.VariantType = VariableText::kTime;
    EXPECT_EQ(variable.Advance(), 1);
    EXPECT_EQ(variable.CanContinue(), 1);
}

TEST(VariableText, GetTextSavesTheDefaultsUnlessTheyAreKept) {
    VariableText variable;
    SerialNumber(variable, "0500", -2);
    variable.strPrefix = "P";
    variable.CurTime = 3;
    // Must be set before the first GetText, which would otherwise save these settings at once.
    variable.KeepDefaults = 1;
    // The file as the constructor left it, still without the serial number's settings.
    const auto before = ReadBytes(DefaultIni());
    Shown(variable);
    EXPECT_EQ(ReadBytes(DefaultIni()), before);
    // The same object and the same call now save, so this flag alone makes the difference.
    variable.KeepDefaults = 0;
    Shown(variable);
    const fs::path file = DefaultIni();
    EXPECT_EQ(win::GetPrivateProfileString("DefaultText", "bVariant", "", file), "1");
    EXPECT_EQ(win::GetPrivateProfileString("DefaultText", "nStep", "", file), "-2");
    EXPECT_EQ(win::GetPrivateProfileString("DefaultText", "strCurNumValue", "", file), "0500");
    EXPECT_EQ(win::GetPrivateProfileString("DefaultText", "strPrefix", "", file), "P");
    EXPECT_EQ(win::GetPrivateProfileString("TimeFormat", "CurTime", "", file), "3");
}

TEST(VariableText, SavingWritesTheKeysInItsOrder) {
    VariableText variable;
    // Removed after construction, so that the order of keys comes from the save and not from lines
    // the constructor had already written.
    fs::remove(DefaultIni());
    variable.Text = "AB\r\nCD";
    variable.SaveVariableDefaults();
    // Compared byte for byte: CR LF line ends, a blank line between the sections, and the text's
    // line break as a backspace. Neither Count nor the formats are written.
    EXPECT_EQ(ReadBytes(DefaultIni()),
              "[DefaultText]\r\nText=AB\bCD\r\nbVariant=0\r\nVariantType=0\r\nstrPrefix=\r\nstrSuffix=\r\n"
              "nStep=1\r\nstrCurNumValue=\r\n\r\n[TimeFormat]\r\nCurTime=0\r\n");
}

// Texts with blanks or quotes at their ends, and with line breaks, come back as they were saved.
TEST(VariableText, SavedTextsReadBackWhole) {
    VariableText saved;
    // Reading a profile value normally strips blanks at its ends and one pair of enclosing quotes.
    // These four values would lose characters if they were saved bare.
    saved.Text = "  two lines\r\nand blanks ";
    saved.strPrefix = " SN";
    saved.strSuffix = "\"q\"";
    saved.strCurNumValue = "'7'";
    saved.SaveVariableDefaults();
    // The constructor does the reading, so a second object is all that is needed to load the saved
    // settings.
    const VariableText read;
    EXPECT_EQ(read.Text, saved.Text);
    EXPECT_EQ(read.strPrefix, saved.strPrefix);
    EXPECT_EQ(read.strSuffix, saved.strSuffix);
    EXPECT_EQ(read.strCurNumValue, saved.strCurNumValue);
    // The current number is not stored in the file; a new object starts it at strCurNumValue.
    EXPECT_EQ(read.CurrentNumber, "'7'");
}

TEST(VariableText, CustomFormatsFollowTheBuiltInOnes) {
    struct Case {
        const char* count;
        const char* curTime;
        size_t formats;
        int32_t expectedCurTime;
    };
    // Formats are the eight built-in ones plus Count, which is held between 0 and 64: 1000000
    // gives 72, while -3 and x give 8. CurTime must be an index into that list, or it becomes 0.
    // With ten formats 9 is kept and 12 is not; with eight, 8 is already one too far.
    const Case cases[] = {
        {"2", "12", 10, 0}, {"2", "9", 10, 9},         {"0", "8", 8, 0},
        {"-3", "-1", 8, 0}, {"1000000", "70", 72, 70}, {"x", "7", 8, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("Count ") + c.count + ", CurTime " + c.curTime);
        // Replaces the whole file before the object is made, so nothing is left over from the
        // previous case. Only two formats are given, yet a larger Count still adds an entry for
        // each missing one.
        WriteBytes(DefaultIni(), std::string("[TimeFormat]\r\nCount=") + c.count + "\r\nCurTime=" + c.curTime +
                                     "\r\nFormat_0=Lot %Y-%j\r\nFormat_1=%d.%m.%y %H h\r\n");
        const VariableText variable;
        ASSERT_EQ(variable.TimeFormats.size(), c.formats);
        EXPECT_EQ(variable.CurTime, c.expectedCurTime);
        // Custom formats start at index 8, right after the built-in ones.
        if (c.formats >= 10) {
            EXPECT_EQ(variable.TimeFormats[8], "Lot %Y-%j");
            EXPECT_EQ(variable.TimeFormats[9], "%d.%m.%y %H h");
        }
        // A count past the cap reads no key beyond it, so writes none back.
        EXPECT_EQ(win::GetPrivateProfileString("TimeFormat", "Format_64", "<none>", DefaultIni()), "<none>");
    }
}

TEST(VariableText, LineBreaksAreStoredAsOneCharacter) {
    struct Case {
        const char* text;
        const char* stored;
    };
    // CR LF counts as one break, and so does a lone CR or LF. In CR CR LF the first CR stands
    // alone and the other two form a pair, which makes two breaks.
    const Case cases[] = {
        {"AB\r\nCD", "AB\bCD"}, {"A\rB", "A\bB"},   {"A\r", "A\b"},     {"\r\n", "\b"},
        {"A\nB", "A\bB"},       {"\r\r\n", "\b\b"}, {"\r\n\n", "\b\b"}, {"plain", "plain"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        EXPECT_EQ(VariableText::EncodeLineBreaks(c.text), c.stored);
    }
    // Decoding writes CR LF for every break, so a text with lone CRs or LFs comes back with pairs
    // instead. Only texts that use CR LF throughout return unchanged.
    EXPECT_EQ(VariableText::DecodeLineBreaks("AB\bCD\b"), "AB\r\nCD\r\n");
    EXPECT_EQ(VariableText::DecodeLineBreaks(VariableText::EncodeLineBreaks("AB\r\nCD")), "AB\r\nCD");
}

// The profile leaves unchanged values alone, so laying out the same text again writes nothing.
TEST(VariableText, UnchangedSettingsLeaveDefaultIniUnwritten) {
    VariableText variable;
    SerialNumber(variable, "0001", 0);
    // Blanks at the ends and a line break make the stored form differ from the text, so a careless
    // comparison of the two would see a change every time.
    variable.Text = " blank\r\nends ";
    // This first call may write the file; the ones after the first stat must not.
    Shown(variable);
    struct stat first {};
    ASSERT_EQ(stat(DefaultIni().c_str(), &first), 0);
    for (int i = 0; i < 1000; ++i) Shown(variable);
    struct stat last {};
    ASSERT_EQ(stat(DefaultIni().c_str(), &last), 0);
    // A changed inode would reveal a file replaced by a new one, and a changed time a file written
    // in place. The nanoseconds matter because the loop can finish within a second.
    EXPECT_EQ(last.st_ino, first.st_ino);
    EXPECT_EQ(last.st_mtim.tv_sec, first.st_mtim.tv_sec);
    EXPECT_EQ(last.st_mtim.tv_nsec, first.st_mtim.tv_nsec);
}

TEST(VariableText, CopyFromTakesEveryFieldAndBothLists) {
    VariableText from;
    // The values differ from those of a new object, so a field that CopyFrom skipped would show up
    // below.
    from.KeepDefaults = 1;
    from.VariantType = VariableText::kTextLine;
    from.Text = "a\r\nb";
    from.bVariant = 1;
    from.nStep = -4;
    from.strPrefix = "P";
    from.strSuffix = "S";
    from.CurrentNumber = "12";
    from.strCurNumValue = "10";
    from.CurTime = 8;
    from.TimeFormats.push_back("%j");
    from.FileLines = {"x", "y"};
    from.CurLine = 1;
    from.StartLine = 1;
    VariableText to;
    // Longer than the list copied over it, so that lines appended or left behind would be noticed.
    to.FileLines = {"old", "old", "old"};
    to.CopyFrom(from);
    EXPECT_EQ(to.KeepDefaults, 1);
    EXPECT_EQ(to.VariantType, from.VariantType);
    EXPECT_EQ(to.Text, from.Text);
    EXPECT_EQ(to.bVariant, 1);
    EXPECT_EQ(to.nStep, -4);
    EXPECT_EQ(to.strPrefix, "P");
    EXPECT_EQ(to.strSuffix, "S");
    EXPECT_EQ(to.CurrentNumber, "12");
    EXPECT_EQ(to.strCurNumValue, "10");
    EXPECT_EQ(to.CurTime, 8);
    EXPECT_EQ(to.TimeFormats, from.TimeFormats);
    EXPECT_EQ(to.FileLines, from.FileLines);
    EXPECT_EQ(to.CurLine, 1);
    EXPECT_EQ(to.StartLine, 1);
    to.ClearLists();
    EXPECT_TRUE(to.TimeFormats.empty());
    EXPECT_TRUE(to.FileLines.empty());
    // Without formats a time shows nothing.
    to.VariantType = VariableText::kTime;
    // CurTime is still 8 while the list is empty, so GetText has to check the index before using
    // it. It answers with an empty text and does not leave the output untouched.
    EXPECT_EQ(Shown(to), "");
}

}  // namespace
