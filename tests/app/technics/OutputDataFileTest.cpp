// The output data file as a whole: its exact bytes, the fixtures that the independent Python writer
// made (tests/data/technics, made by tests/support/g00.py), the dumps of both readers, what the
// readers refuse and say, and the names of the work's files.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "app/shell/mapdata/MapDataExchange.h"
#include "app/shell/program/ProgramSettings.h"
#include "app/shell/services/DataSide.h"
#include "app/technics/records/Archive.h"
#include "tests/app/technics/G00TestSupport.h"
#include "tests/app/technics/TechnicsTestSupport.h"
#include "tests/support/FileBytes.h"
#include "tests/support/RunCommand.h"

namespace technics {
namespace {

namespace fs = std::filesystem;
using technics_test::TechnicsTest;
using testing_support::Quoted;

fs::path FixtureFolder() { return testing_support::SourceTestData() / "technics"; }
// The script lies in the support folder beside the test data folder, hence the step up to the
// parent.
fs::path PythonTool() { return testing_support::SourceTestData().parent_path() / "support" / "g00.py"; }

// The independent reader's dump of a file; "" when it refused the file.
std::string PythonDump(const fs::path& file) {
    return testing_support::RunCommand("/usr/bin/python3 " + Quoted(PythonTool()) + " dump " + Quoted(file))
        .value_or("");
}

// Where two byte strings differ, as xxd shows them side by side in a diff.
std::string ByteDifference(const std::string& expected, const std::string& actual, const fs::path& folder) {
    // Both files are written under fixed names, so the folder should be a temporary one and a
    // second call replaces the files of the first.
    testing_support::WriteBytes(folder / "expected", expected);
    testing_support::WriteBytes(folder / "actual", actual);
    // At most 40 lines of the diff are kept, so that one early shift in a large file does not
    // flood the test log. The closing true gives the command line a zero status even though diff
    // reports a difference as 1.
    return testing_support::RunCommand("cd " + Quoted(folder) +
                                       " && xxd expected > expected.hex && xxd actual > actual.hex" +
                                       " && diff expected.hex actual.hex | head -40; true")
        .value_or("(xxd failed)");
}

std::string Hex(const std::string& bytes) {
    std::string hex;
    char pair[3];
    // The loop variable is unsigned on purpose: a plain char of 0xd8 could be negative and would
    // print as ffffffd8, which does not fit the pair. Two digits and the terminator fill its three
    // bytes exactly.
    for (const unsigned char c : bytes) {
        std::snprintf(pair, sizeof pair, "%02x", c);
        hex += pair;
    }
    return hex;
}

// Takes the writer through its whole sequence of Create, one WriteList per block and Close, and
// reads the file back only after Close. A failed step is reported but does not stop the caller,
// which then gets whatever bytes are there, or none.
std::string WriteFile(const fs::path& path, OutputRecordLists& lists) {
    OutputDataWriter writer;
    EXPECT_TRUE(writer.Create(path.string()));
    for (const auto& list : lists) EXPECT_TRUE(writer.WriteList(*list));
    EXPECT_TRUE(writer.Close());
    return testing_support::ReadBytes(path).value_or("");
}

// A block of every record type with random numbers (quiet NaNs and infinities among them) and
// random parameter texts, to meet the Python reader with what the fixtures do not hold.
void BuildRandomBlock(OutputRecordLists& lists, unsigned seed) {
    // A fixed seed makes a failing block come back on the next run of the same build.
    std::mt19937 random(seed);
    const double specials[] = {std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::infinity(), -0.0,
                               std::numeric_limits<double>::denorm_min(), 1e308};
    auto number = [&] {
        // About one number in ten is a special value. Negative zero and the smallest denormal are
        // included because they are easily lost when a number is converted instead of copied bit
        // by bit.
        return random() % 10 == 0 ? specials[random() % 5] : std::uniform_real_distribution<double>(-1e4, 1e4)(random);
    };
    auto text = [&] {
        // Lengths run from 0 to 299, so a text may be empty or longer than a single length byte
        // can express. The characters take all 256 values, zero bytes included, so nothing may
        // treat the text as ending at a zero.
        std::string value(random() % 300, ' ');
        for (char& c : value) c = static_cast<char>(random() % 256);
        return value;
    };
    auto list = std::make_unique<OutputRecordList>();
    list->coordSystemId = static_cast<std::int16_t>(random());
    list->blockKind = 2;
    for (int i = 0; i < 5; ++i) list->header.SetParam(text(), text(), text());
    for (int i = 0; i < 60; ++i) {
        const std::int16_t ids[] = {-1, 101, 102, 103, 104, 201, 301, 401, 501, 601};
        auto record = CreateOutputRecord(ids[random() % 10]);
        record->pointIndex = static_cast<std::int32_t>(random());
        if (random() % 2) record->params.SetParam(text(), text(), text());
        const std::size_t n = random() % 20;
        // These are separate ifs and not an else chain, so a record that matches several of the
        // types gets the fields of each one filled.
        if (auto* r = dynamic_cast<OutputValueRecord*>(record.get())) r->value = number();
        if (auto* r = dynamic_cast<OutputCommandRecord*>(record.get()))
            r->code = static_cast<std::int16_t>(random()), r->value = static_cast<std::int32_t>(random());
        if (auto* r = dynamic_cast<OutputCommand2Record*>(record.get()))
            r->value2 = static_cast<std::int32_t>(random());
        if (auto* r = dynamic_cast<OutputIntRecord*>(record.get())) r->value = static_cast<std::int32_t>(random());
        if (auto* r = dynamic_cast<OutputPointRecord*>(record.get())) r->x = number(), r->y = number();
        if (auto* r = dynamic_cast<OutputPolylineRecord*>(record.get())) {
            r->polyline = std::make_unique<ge::Polyline2d>();
            for (std::size_t k = 0; k < n; ++k) r->polyline->appendFitPoint({number(), number()});
            // Called once the points are in place and before the loop, because the loop only
            // overwrites the entries that vertexValues has by then.
            r->SyncVertexValues();
            for (double& v : r->vertexValues) v = number();
        }
        if (auto* r = dynamic_cast<OutputPolyline3dRecord*>(record.get())) {
            std::vector<ge::Point3d> points(n);
            for (auto& p : points) p = {number(), number(), number()};
            r->polyline = std::make_unique<ge::Polyline3d>(std::move(points));
            r->value = number();
        }
        if (auto* r = dynamic_cast<OutputPointListRecord*>(record.get())) {
            r->d1 = number(), r->d4 = number();
            for (std::size_t k = 0; k < n; ++k) r->pairs.push_back({number(), number()});
        }
        if (auto* r = dynamic_cast<OutputVertexListRecord*>(record.get())) {
            for (std::size_t k = 0; k < n; ++k)
                r->vertices.push_back({number(), number(), number(), static_cast<std::int16_t>(random())});
            // number() runs once here, so all n entries hold the same value, unlike the vertices
            // above, which each get their own.
            r->vertexValues.assign(n, number());
        }
        list->records.push_back(std::move(record));
    }
    lists.push_back(std::move(list));
}

// ------------------------------------------------------------------------------------- the bytes

TEST(OutputDataFile, AWorkWithNoLayersIsExactlyHeaderVersionAndEndTag) {
    const testing_support::TempFolder folder;
    OutputRecordLists none;
    // Traced from the left: 10 is the length 16, then come the 16 letters of NOVAR_QTSF_Laser,
    // then 1127 is 10001 with its low byte first, and f0d8 is the end tag -10000 in the same byte
    // order. That makes 21 bytes.
    EXPECT_EQ(Hex(WriteFile(folder / "EMPTY.G00", none)), "104e4f5641525f515453465f4c617365721127f0d8");
}

TEST(OutputDataFile, AWriterThatIsNotClosedStillEndsTheFileWithTheEndTag) {
    const testing_support::TempFolder folder;
    const fs::path path = folder / "CANCELLED.G00";
    OutputRecordLists lists;
    g00_test::WritableFixtures()[2].build(lists);
    {
        // The inner scope destroys the writer without a call to Close, so the end tag can only
        // come from its destruction. The read below would report a file without the tag as
        // damaged.
        OutputDataWriter writer;
        ASSERT_TRUE(writer.Create(path.string()));
        writer.WriteList(*lists[0]);
    }
    OutputData data;
    ASSERT_EQ(ReadOutputDataFile(path.string(), kLaserApplication, data), OutputReadResult::Read);
    EXPECT_EQ(data.lists.size(), 1u);
}

// ------------------------------------------------------------------------ against the Python side

TEST(OutputDataFixtures, ThePythonWriterStillMakesTheCommittedFixtures) {
    // Only the presence of a result counts, not the text: the check may print nothing and still
    // succeed.
    const auto problems =
        testing_support::RunCommand("/usr/bin/python3 " + Quoted(PythonTool()) + " check " + Quoted(FixtureFolder()));
    EXPECT_TRUE(problems) << "g00.py check found differences; run it to see them";
}

TEST(OutputDataFixtures, TheWriterReproducesEachFixtureByteForByte) {
    const testing_support::TempFolder folder;
    for (const auto& fixture : g00_test::WritableFixtures()) {
        OutputRecordLists lists;
        fixture.build(lists);
        const std::string written = WriteFile(folder / (std::string(fixture.name) + ".G00"), lists);
        const std::string expected =
            testing_support::ReadBytes(FixtureFolder() / (std::string(fixture.name) + ".g00")).value_or("");
        // A missing or misnamed fixture reads as an empty string. Stopping here reports that cause
        // and not a long byte difference.
        ASSERT_FALSE(expected.empty()) << fixture.name;
        // The comparison is done outside the macro so that a failure does not print raw binary.
        // The message after it is built only on failure, so the external tools do not run for a
        // fixture that matches.
        EXPECT_TRUE(written == expected) << fixture.name << ":\n" << ByteDifference(expected, written, folder.path());
    }
}

class OutputDataReading : public TechnicsTest {};

TEST_F(OutputDataReading, TheReaderGivesThePythonReadersDumpOfEveryFixture) {
    int fixtures = 0;
    for (const auto& entry : fs::directory_iterator(FixtureFolder())) {
        // The expected dumps lie in the same folder, each under its fixture's name with the
        // extension .txt, and are skipped here.
        if (entry.path().extension() != ".g00") continue;
        ++fixtures;
        OutputData data;
        ASSERT_EQ(ReadOutputDataFile(entry.path().string(), kLaserApplication, data), OutputReadResult::Read)
            << entry.path();
        auto dumpFile = entry.path();
        EXPECT_EQ(g00_test::Dump(data), testing_support::ReadBytes(dumpFile.replace_extension(".txt")).value_or(""))
            << entry.path();
    }
    // Without a fixed count, an empty folder would pass with nothing compared. The number has to
    // change whenever a fixture is added or removed.
    EXPECT_EQ(fixtures, 7);
    EXPECT_TRUE(Asked().empty());
}

TEST_F(OutputDataReading, ThePythonReaderDumpsWhatTheWriterWroteAsTheReaderReadsItBack) {
    const testing_support::TempFolder folder;
    std::vector<std::pair<std::string, OutputRecordLists>> files;
    for (const auto& fixture : g00_test::WritableFixtures()) {
        files.emplace_back(fixture.name, OutputRecordLists{});
        fixture.build(files.back().second);
    }
    // Each random file gets two blocks, for example seeds 1 and 101 in random1, so the readers
    // must also find the start of a second block after random contents.
    for (unsigned seed = 1; seed <= 3; ++seed) {
        files.emplace_back("random" + std::to_string(seed), OutputRecordLists{});
        BuildRandomBlock(files.back().second, seed);
        BuildRandomBlock(files.back().second, seed + 100);
    }
    for (auto& [name, lists] : files) {
        const fs::path path = folder / (name + ".G00");
        WriteFile(path, lists);
        OutputData data;
        ASSERT_EQ(ReadOutputDataFile(path.string(), kLaserApplication, data), OutputReadResult::Read) << name;
        // Both dumps are made from the bytes on disk, not from the lists in memory. If the Python
        // reader refuses the file, its dump is empty and the comparison fails under the name of
        // the file.
        EXPECT_EQ(PythonDump(path), g00_test::Dump(data)) << name;
    }
}

// The fields of hand-made files.
std::string Int16(std::int16_t value) { return std::string(reinterpret_cast<const char*>(&value), 2); }
std::string Int32(std::int32_t value) { return std::string(reinterpret_cast<const char*>(&value), 4); }
// Writes the length as a single byte, so it suits short texts only. A first byte of 0xFF announces
// a longer length field, as the case with the length 0xFFFFFFFF below uses it.
std::string Text(const std::string& text) { return static_cast<char>(text.size()) + text; }
const std::string kStart = Text("NOVAR_QTSF_Laser") + Int16(10001);
// A block's header words and an empty header, before its record count.
const std::string kBlockStart = Int16(10000) + Int16(0) + Int16(2) + Int32(0);
// A record's base block with empty parameters and no reserved values.
const std::string kBareBase = Int32(0) + Int32(-1) + Int32(0) + Int32(0);

TEST_F(OutputDataReading, DamagedOrForeignFilesAreRefusedOnceAndKeepNothing) {
    struct Case {
        std::string name;
        std::string bytes;
        OutputReadResult result;
        std::size_t blocks;
    };
    // The huge counts are followed by only a few bytes, so the reader has to refuse them instead
    // of reserving or reading that much. The file with record type 999 begins with a good block
    // and still yields none, so a failure also drops what was read before it. The last two cases
    // mark what is tolerated: 12345 in place of the usual block tag 10000, and a header in other
    // letter case with version 1.
    std::vector<Case> cases = {
        {"a record count of 0x7fffffff", kStart + kBlockStart + Int32(0x7fffffff) + std::string(40, '\0'),
         OutputReadResult::Damaged, 0},
        {"a header parameter count of 0x7fffffff", kStart + Int16(10000) + Int16(0) + Int16(2) + Int32(0x7fffffff),
         OutputReadResult::Damaged, 0},
        {"a negative record count", kStart + kBlockStart + Int32(-1) + Int16(-10000), OutputReadResult::Damaged, 0},
        {"a string length of 0xFFFFFFFF",
         kStart + Int16(10000) + Int16(0) + Int16(2) + Int32(1) + "\xFF\xFF\xFF\xFF\xFF\xFF\xFF" + "abc",
         OutputReadResult::Damaged, 0},
        {"a reserved count of 0x7fffffff",
         kStart + kBlockStart + Int32(1) + Int16(104) + Int32(0) + Int32(0) + Int32(0) + Int32(0x7fffffff) + Int32(5) +
             Int16(-10000),
         OutputReadResult::Damaged, 0},
        {"more path points than bytes",
         kStart + kBlockStart + Int32(1) + Int16(301) + kBareBase + std::string(8, '\0') + Int32(1000) +
             std::string(100, '\0') + Int16(-10000),
         OutputReadResult::Damaged, 0},
        {"record type 999 after a good block",
         kStart + kBlockStart + Int32(0) + kBlockStart + Int32(1) + Int16(999) + kBareBase + Int16(-10000),
         OutputReadResult::Damaged, 0},
        {"a header of another application", Text("NOVAR_QTSF_Other") + Int16(10001) + Int16(-10000),
         OutputReadResult::ForeignHeader, 0},
        {"tag 12345 is read as a block",
         kStart + Int16(12345) + Int16(0) + Int16(2) + Int32(0) + Int32(0) + Int16(-10000), OutputReadResult::Read, 1},
        {"a header in lower case", Text("novar_qtsf_LASER") + Int16(1) + Int16(-10000), OutputReadResult::Read, 0},
    };
    // The small fixture cut short at every byte.
    const std::string whole = testing_support::ReadBytes(FixtureFolder() / "two_blocks.g00").value_or("");
    ASSERT_FALSE(whole.empty());
    // Covers all lengths from the empty file up to one byte short of the whole. Cutting two bytes
    // removes just the end tag: both blocks are then complete, and the file is refused all the
    // same.
    for (std::size_t size = 0; size < whole.size(); ++size)
        cases.push_back({"two_blocks cut to " + std::to_string(size) + " bytes", whole.substr(0, size),
                         OutputReadResult::Damaged, 0});

    const testing_support::TempFolder folder;
    const fs::path path = folder / "INPUT.G00";
    const std::string invalid = orvane::ProgramText(kInvalidFileText);
    for (const Case& c : cases) {
        testing_support::WriteBytes(path, c.bytes);
        // Starts a fresh record of message boxes for each case. Otherwise the messages of earlier
        // cases would add up and the count of one per refused file could not hold.
        ui::ModalScript::Instance().Start();
        OutputData data;
        EXPECT_EQ(ReadOutputDataFile(path.string(), kLaserApplication, data), c.result) << c.name;
        EXPECT_EQ(data.lists.size(), c.blocks) << c.name;
        const std::size_t messages = c.result == OutputReadResult::Read ? 0 : 1;
        // Has to stop the test on a wrong count, since the lines below read the first message
        // without another check.
        ASSERT_EQ(Asked().size(), messages) << c.name;
        if (messages == 0) continue;
        EXPECT_EQ(Asked()[0].text.toStdString(), "Invalid file type.") << c.name;
        EXPECT_EQ(Asked()[0].caption.toStdString(), "Laser output") << c.name;
        EXPECT_EQ(Asked()[0].type, MB_OK | MB_ICONERROR) << c.name;
    }

    // A file that cannot be opened has its own result and raises no message, unlike one that opens
    // and turns out to be damaged, even with zero bytes.
    ui::ModalScript::Instance().Start();
    OutputData data;
    EXPECT_EQ(ReadOutputDataFile((folder / "MISSING.G00").string(), kLaserApplication, data),
              OutputReadResult::NotOpened);
    EXPECT_TRUE(Asked().empty());
}

// --------------------------------------------------------------------------------------- names

TEST_F(OutputDataReading, TheWorksNamesGiveTheOutputFileAndATwinThatTheReaderFinds) {
    // The base name is put in capitals while the folder keeps its spelling, and the dot in Jobs.v2
    // must not be taken for the start of an extension. These first paths are only compared as
    // text, so they need not exist.
    orvane::EmptyDataSide dataSide;
    dataSide.SetWork(orvane::MapNameFromProject("/w/Jobs.v2/sign.uxp"));
    EXPECT_EQ(dataSide.GetOutputFileName(), "/w/Jobs.v2/SIGN.G00");
    EXPECT_EQ(dataSide.GetSettingsFileName(), "/w/Jobs.v2/SIGN.ini");
    dataSide.SetWork(orvane::MapNameFromProject(orvane::GetModuleFolder() + "LASER.UXP"));
    // Only the file name is compared, because the folder depends on where the test program lies.
    EXPECT_EQ(fs::path(dataSide.GetOutputFileName()).filename(), "LASER.G00");
    EXPECT_EQ(fs::path(dataSide.GetSettingsFileName()).filename(), "LASER.ini");

    // The same rule in a real folder whose name holds a dot.
    const testing_support::TempFolder root;
    fs::create_directories(root / "Jobs.v2");
    dataSide.SetWork(orvane::MapNameFromProject((root / "Jobs.v2" / "sign.uxp").string()));
    // Puts a real settings file beside the output file. The reader works out its path from the
    // output file's name, and where file names are case-sensitive a different spelling would not
    // be found by the exists check.
    shell_test::WriteFileText(dataSide.GetSettingsFileName(), "[TechnicsLayers_10]\nTechnicsNeedOutput=0\n");
    OutputRecordLists none;
    WriteFile(dataSide.GetOutputFileName(), none);
    OutputData data;
    ASSERT_EQ(ReadOutputDataFile(dataSide.GetOutputFileName(), kLaserApplication, data), OutputReadResult::Read);
    EXPECT_EQ(data.settingsFile, (root / "Jobs.v2" / "SIGN.ini").string());
    EXPECT_TRUE(fs::exists(data.settingsFile));
}

TEST_F(OutputDataReading, WithoutAWorkNameTheWriterRefusesWithMessage126AndWritesNothing) {
    orvane::EmptyDataSide dataSide;
    EXPECT_EQ(dataSide.GetOutputFileName(), "");
    EXPECT_EQ(dataSide.GetSettingsFileName(), "");
    const testing_support::TempFolder folder;
    const fs::path before = fs::current_path();
    // Moves into an empty folder first: if the writer turned the empty name into some relative
    // file, it would appear there and the final is_empty check would catch it.
    fs::current_path(folder.path());
    for (const std::string& name : {dataSide.GetOutputFileName(), (folder / "no-such-folder" / "A.G00").string()}) {
        ui::ModalScript::Instance().Start();
        OutputDataWriter writer;
        EXPECT_FALSE(writer.Create(name)) << name;
        // Close after a failed Create also returns false and must stay silent: the count of one
        // message below is taken after both calls.
        EXPECT_FALSE(writer.Close()) << name;
        ASSERT_EQ(Asked().size(), 1u) << name;
        EXPECT_EQ(Asked()[0].text.toStdString(), "Save file error !");
        EXPECT_EQ(Asked()[0].caption.toStdString(), "Laser output");
        EXPECT_EQ(Asked()[0].type, MB_OK | MB_ICONERROR);
    }
    // Also shows that the writer did not create the missing folder of the second name.
    EXPECT_TRUE(fs::is_empty(folder.path()));
    // The working directory belongs to the whole process, so it is put back for the tests that
    // follow and before the temporary folder goes away.
    fs::current_path(before);
}

}  // namespace
}  // namespace technics
