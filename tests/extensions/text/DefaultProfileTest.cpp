/*
 * Runs DefaultProfile against a real Default.ini in the data folder and checks both the values
 * that reads return and what they leave in the file. A test writes the file first or starts
 * without one, opens a batch through Batch, reads or writes keys, and then looks at the file by
 * another route: its raw bytes, win::GetPrivateProfileString or Python's reader. All tests use the
 * same file name in the data folder, and those that write nothing first count on finding no file
 * there. The damaged-file rounds compare lists of lines instead of whole files.
 */
#include "extensions/text/DefaultProfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <random>
#include <sstream>
#include <thread>

#include "platform/ui/ModalRunner.h"
#include "platform/win/DataFolder.h"
#include "platform/win/Profile.h"
#include "platform/win/TextCodec.h"
#include "tests/extensions/text/DefaultProfileKeys.h"
#include "tests/extensions/text/PythonIni.h"
#include "tests/support/FileBytes.h"

namespace {

namespace fs = std::filesystem;
using marrowby::DefaultProfile;
using testing_support::ReadBytes;
using testing_support::WriteBytes;

fs::path DefaultIni() { return win::DataFolder() / "Default.ini"; }

// Starts a new batch. Changes made to the file by others are expected to show only from the next
// batch on, so a test that wants to see them calls this again instead of keeping the profile.
DefaultProfile Batch() {
    DefaultProfile profile;
    profile.ProfileInit();
    return profile;
}

// Covers three cases in one file: Text is there but empty and is filled in on its own line, Height
// has a value and stays, and BarText lacks even its section, which is added at the end after a
// blank line.
TEST(DefaultProfile, AMissingKeyOrAnEmptyValueIsWrittenBackWithTheDefault) {
    WriteBytes(DefaultIni(), "[DefaultText]\r\nText=\r\nHeight=12.5\r\n");
    const DefaultProfile profile = Batch();
    EXPECT_EQ(profile.ProfileGet("DefaultText", "Text", "String"), "String");
    EXPECT_EQ(profile.ProfileGet("DefaultText", "Height", "10"), "12.5");
    EXPECT_EQ(profile.ProfileGet("BarCode", "BarText", "12345"), "12345");
    EXPECT_EQ(ReadBytes(DefaultIni()),
              "[DefaultText]\r\nText=String\r\nHeight=12.5\r\n\r\n[BarCode]\r\nBarText=12345\r\n");
    EXPECT_TRUE(DefaultProfile::LastError().empty());
}

// The first read adds the entry; the two later ones find it empty, which counts as missing, and
// must not add a second line.
TEST(DefaultProfile, AnEmptyDefaultStaysAnEmptyEntryAfterEveryRead) {
    for (int read = 0; read < 3; ++read) EXPECT_EQ(Batch().ProfileGet("DefaultText", "SecondName", ""), "");
    EXPECT_EQ(ReadBytes(DefaultIni()), "[DefaultText]\r\nSecondName=\r\n");
}

// The value is read in a second batch. A lost entry would come back as 12345 and a shortened one
// as fewer than 300 characters.
TEST(DefaultProfile, LongValuesReadBackWhole) {
    const std::string text(300, 'x');
    Batch().ProfileWriteString("BarCode", "BarText", text);
    EXPECT_EQ(Batch().ProfileGet("BarCode", "BarText", "12345"), text);
}

// Sections read are kept between batches; whatever another program does to the file shows at
// the next batch, also an edit that keeps the file's size right after a read or long after one.
TEST(DefaultProfile, AChangeByAnotherProgramShowsAtTheNextBatch) {
    using namespace std::chrono_literals;
    // Moves the modification time an hour back. Doing so sets the file's change time to the
    // present, and that cannot be set back in the same way, so the pause lets it age as well.
    const auto settle = [] {
        fs::last_write_time(DefaultIni(), fs::file_time_type::clock::now() - 1h);
        std::this_thread::sleep_for(120ms);
    };
    struct Case {
        const char* name;
        bool settled;  // the file's times lie well before the first read
        std::function<void()> change;
        const char* expected;
    };
    // The first two edits turn 12.5 into 13.5, which keeps the file at 28 bytes, so its size
    // cannot give the change away.
    const Case cases[] = {
        {"edited in place at once", false, [] { WriteBytes(DefaultIni(), "[DefaultText]\r\nHeight=13.5\r\n"); },
         "13.5"},
        {"edited in place, its time kept", true,
         [] {
             // With the old time put back, size and modification time both equal those of the
             // earlier read, and only the change time and the content differ.
             const auto time = fs::last_write_time(DefaultIni());
             WriteBytes(DefaultIni(), "[DefaultText]\r\nHeight=13.5\r\n");
             fs::last_write_time(DefaultIni(), time);
         },
         "13.5"},
        {"replaced", true,
         [] {
             // The rename puts a different file under the old name, where the edits above write
             // into the existing one.
             WriteBytes(DefaultIni().string() + ".new", "[DefaultText]\r\nHeight=7\r\n");
             fs::rename(DefaultIni().string() + ".new", DefaultIni());
         },
         "7"},
        {"removed", true, [] { fs::remove(DefaultIni()); }, "10"},
    };
    for (const Case& c : cases) {
        // Each case starts from the same file, since the one before may have edited, replaced or
        // removed it.
        WriteBytes(DefaultIni(), "[DefaultText]\r\nHeight=12.5\r\n");
        if (c.settled) settle();
        EXPECT_EQ(Batch().ProfileGet("DefaultText", "Height", "10"), "12.5") << c.name;
        // A second batch on the unchanged file gives the kept sections a chance to answer before
        // the change is made.
        EXPECT_EQ(Batch().ProfileGet("DefaultText", "Height", "10"), "12.5") << c.name;
        c.change();
        EXPECT_EQ(Batch().ProfileGet("DefaultText", "Height", "10"), c.expected) << c.name;
    }
}

// Doubles are stored with three decimals, so 10 becomes 10.000, and integers without any. The
// stored text is read past DefaultProfile, with an empty default so that a missing key cannot pass
// for a stored one.
TEST(DefaultProfile, NumbersAreStoredInTheirFormats) {
    const DefaultProfile profile = Batch();
    profile.ProfileWriteDouble("BarCode", "BarWidth", 0.33);
    profile.ProfileWriteDouble("BarCode", "BarHeight", 1.4);
    profile.ProfileWriteDouble("DefaultText", "Height", 10);
    profile.ProfileWriteShort("DefaultText", "AlignType", -3);
    profile.ProfileWriteInt("QRCode", "CurVersion", 40);
    const fs::path file = DefaultIni();
    EXPECT_EQ(win::GetPrivateProfileString("BarCode", "BarWidth", "", file), "0.330");
    EXPECT_EQ(win::GetPrivateProfileString("BarCode", "BarHeight", "", file), "1.400");
    EXPECT_EQ(win::GetPrivateProfileString("DefaultText", "Height", "", file), "10.000");
    EXPECT_EQ(win::GetPrivateProfileString("DefaultText", "AlignType", "", file), "-3");
    EXPECT_EQ(win::GetPrivateProfileString("QRCode", "CurVersion", "", file), "40");
}

// Python's own INI reader, keeping the case of the keys, sees exactly the mark-text keys in order.
TEST(DefaultProfile, ReadingTheMarkTextDefaultsFillsTheFileInReadingOrder) {
    // The file must not exist yet: the expected text holds these keys and nothing else.
    const DefaultProfile profile = Batch();
    for (const auto& key : marrowby_test::MarkTextKeys())
        EXPECT_EQ(profile.ProfileGet(key.section, key.key, key.defaultValue), key.defaultValue);
    const auto output = marrowby_test::IniAsPythonReadsIt(DefaultIni());
    ASSERT_TRUE(output);
    std::string expected = "[DefaultText]\n";
    for (const auto& key : marrowby_test::MarkTextKeys())
        expected += std::string(key.key) + "=" + key.defaultValue + "\n";
    EXPECT_EQ(*output, expected);
}

// Decodes first and drops the carriage return, so the comparisons are of text and do not see a
// change from LF to CRLF. A line end at the close of the file gives no extra empty line.
std::vector<std::string> Lines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::istringstream in(win::DecodeExternalText(bytes));
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// The length of the longest run of lines that both hold in the same order.
size_t CommonLines(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    // The entry at i, j is the result for the first i lines of one list and the first j of the
    // other; row and column 0 stay 0. For x, y, z against x, n, y, z the result is 3, the size of
    // the first list, which shows that none of its lines was lost or moved.
    std::vector<std::vector<size_t>> length(a.size() + 1, std::vector<size_t>(b.size() + 1, 0));
    for (size_t i = 0; i < a.size(); ++i)
        for (size_t j = 0; j < b.size(); ++j)
            length[i + 1][j + 1] = a[i] == b[j] ? length[i][j] + 1 : std::max(length[i][j + 1], length[i + 1][j]);
    return length[a.size()][b.size()];
}

// Builds the text for a failed comparison. Lines are cut to 60 bytes because a round may hold one
// of a megabyte.
std::string Shown(const std::vector<std::string>& before, const std::vector<std::string>& after) {
    std::string text;
    for (const auto& line : before) text += "\n< " + line.substr(0, 60);
    for (const auto& line : after) text += "\n> " + line.substr(0, 60);
    return text;
}

// Damaged files: reading every key and writing one never crashes, and whatever the write does
// not name stays as it was (the whole file when its text cannot be decoded).
// The 2,000 rounds in four runs of 500 with seeds of their own, so that shards share the work.
class DamagedDefaultProfile : public testing::TestWithParam<int> {};

TEST_P(DamagedDefaultProfile, LosesNothing) {
    ui::ModalScript::Instance().Start();
    {
        // Gives the rounds a starting file that holds every key, with a value also for Format_0,
        // whose default is empty.
        const DefaultProfile profile = Batch();
        for (const auto& key : marrowby_test::AllKeys()) profile.ProfileGet(key.section, key.key, key.defaultValue);
        profile.ProfileWriteString("TimeFormat", "Format_0", "%H:%M");
    }
    const std::string good = *ReadBytes(DefaultIni());
    // The seed is fixed per run, so a failure comes back when the run is repeated. The generator
    // carries on from round to round, so a single round cannot be repeated without those before
    // it.
    std::mt19937 random(20261214 + GetParam());
    for (int round = GetParam() * 500; round < GetParam() * 500 + 500; ++round) {
        std::string bytes = good;
        // Gives a position from 0 to size - 1, so size must not be 0. The long line is tested for
        // first and takes the place of the usual damage: round 249 would otherwise erase (249 % 4
        // is 1). An erase takes 0 to 79 bytes, fewer at the end of the file, so a round may leave
        // the file as it was.
        auto at = [&](size_t size) { return std::uniform_int_distribution<size_t>(0, size - 1)(random); };
        // A 1 MB line costs a megabyte per key read, so it comes in one round of 250.
        if (round % 250 == 249)
            bytes.insert(at(bytes.size()), "\r\nLong=" + std::string(1 << 20, 'y') + "\r\n");
        else if (round % 4 == 0)
            for (int i = 0; i < 4; ++i) bytes[at(bytes.size())] ^= static_cast<char>(1 << (at(8)));
        else if (round % 4 == 1)
            bytes.erase(at(bytes.size()), at(80));
        else if (round % 4 == 2)
            bytes.insert(at(bytes.size()), std::string(1 + at(3), '\0'));
        else
            bytes.insert(at(bytes.size()), "\xFF\xFE\x80");
        WriteBytes(DefaultIni(), bytes);
        // Taken from the damaged bytes, before the reads below can write defaults into the file.
        const bool decodable = win::IsDecodableText(bytes);
        const auto before = Lines(bytes);
        const DefaultProfile profile = Batch();
        for (const auto& key : marrowby_test::AllKeys()) profile.ProfileGet(key.section, key.key, key.defaultValue);
        const std::string afterReads = *ReadBytes(DefaultIni());
        profile.ProfileWriteString("QRCode", "CurVersion", "7");
        const std::string after = *ReadBytes(DefaultIni());
        // Here neither the reads nor the write may change a single byte, so there is no new
        // CurVersion to look for.
        if (!decodable) {
            ASSERT_EQ(after, bytes) << "round " << round;
            continue;
        }
        // Reads only add lines; the write changes one line or adds one (with its section).
        const auto reread = Lines(afterReads);
        // A key with an empty value counts as missing, so its line takes the default.
        std::vector<std::string> kept;
        // Leaves out lines whose last character before trailing blanks is an equals sign: "Text="
        // goes, while "Height=10", section headers and empty lines stay. A value that itself ends
        // in an equals sign is left out too, which only makes the check milder.
        for (const std::string& line : before)
            if (const size_t end = line.find_last_not_of(" \t\r\v\f"); end == std::string::npos || line[end] != '=')
                kept.push_back(line);
        ASSERT_EQ(CommonLines(kept, reread), kept.size()) << "round " << round << Shown(kept, reread);
        const auto written = Lines(after);
        // Entries that took a default are not in kept, but they still count here, since they are
        // filled in and not removed.
        ASSERT_GE(reread.size(), before.size()) << "round " << round;
        // Allows for the one line the write may change: of 60 lines at least 59 must remain in
        // order. When the write adds a line instead, all 60 do.
        ASSERT_GE(CommonLines(reread, written) + 1, reread.size()) << "round " << round;
        EXPECT_EQ(win::GetPrivateProfileString("QRCode", "CurVersion", "", DefaultIni()), "7") << "round " << round;
    }
    ui::ModalScript::Instance().Stop();
}

// The end of the range is not included: the parameters are 0 to 3, and parameter 3 runs rounds
// 1500 to 1999.
INSTANTIATE_TEST_SUITE_P(Rounds, DamagedDefaultProfile, testing::Range(0, 4));

}  // namespace
