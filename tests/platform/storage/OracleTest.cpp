// Files this library writes must read in independent readers (olefile, strict about defects, and
// libgsf), and files another writer (libgsf) made must read here.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "platform/storage/CompoundFile.h"
#include "platform/storage/EntryName.h"
#include "tests/platform/storage/StorageTestSupport.h"
#include "tests/support/TempFolder.h"

namespace storage {
namespace {

using storage_test::Bytes;
using storage_test::PatternBytes;
using storage_test::RunCommand;
using storage_test::ShellQuote;

// One stream of a test file. The same list drives both the writing and the comparison, so a
// sample's data is also the expected result.
struct SampleStream {
    std::u16string path;  // "Storage/Stream"
    Bytes data;
};

std::filesystem::path OlefileScript() { return std::filesystem::path(STORAGE_TEST_SOURCE_DIR) / "olefile_check.py"; }

// A failed ASSERT here ends only this helper, not the calling test, which then goes on to check
// whatever is at the path.
void WriteSamples(const std::filesystem::path& path, const std::vector<SampleStream>& samples,
                  std::uint16_t version = 3) {
    auto file = CompoundFile::Create(path, CreateMode::ReplaceExisting, version);
    ASSERT_TRUE(file) << file.error().message;
    for (const SampleStream& sample : samples) ASSERT_TRUE((*file)->WriteStream(sample.path, sample.data));
    // The file object is destroyed right after this, so no handle of this helper is left when
    // another program opens the path.
    ASSERT_TRUE((*file)->Commit());
}

// olefile's sorted listdir() as JSON, e.g. [["A", "B"], ["UX"]].
std::string ExpectedListing(const std::vector<SampleStream>& samples) {
    std::vector<std::vector<std::string>> paths;
    for (const SampleStream& sample : samples) {
        std::vector<std::string> parts;
        std::string path = Utf16ToUtf8(sample.path);
        // Cuts one storage name off the front in each pass: "A/B/Deep" gives "A", then "B", and
        // leaves "Deep" for the push after the loop. A path without a slash skips the loop.
        for (std::size_t slash; (slash = path.find('/')) != std::string::npos; path.erase(0, slash + 1)) {
            parts.push_back(path.substr(0, slash));
        }
        parts.push_back(path);
        paths.push_back(parts);
    }
    // Vectors compare part by part and strings by character, so "S10" comes before "S2" and
    // everything under "A" before "Exact". This is plain list sorting, not the order in which a
    // compound file keeps its names.
    std::sort(paths.begin(), paths.end());
    std::string json = "[";
    for (std::size_t i = 0; i < paths.size(); ++i) {
        json += (i ? ", [" : "[");
        // Names go between the quotes unescaped, so a sample name must not hold a quote or a
        // backslash.
        for (std::size_t j = 0; j < paths[i].size(); ++j) json += (j ? ", \"" : "\"") + paths[i][j] + "\"";
        json += "]";
    }
    // The tests compare the whole output, so the newline that ends the printed listing belongs to
    // the expected text.
    return json + "]\n";
}

// Hands the script a manifest with one line for each sample: the stream's path, a tab, and the
// name of a file holding the bytes expected in it. A tab or newline in a sample path would break
// that format.
storage_test::CommandResult CheckWithOlefile(const testing_support::TempFolder& folder,
                                             const std::filesystem::path& file,
                                             const std::vector<SampleStream>& samples) {
    const auto manifest = folder / "manifest.txt";
    std::ofstream lines(manifest);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const auto expected = folder / ("expected" + std::to_string(i));
        storage_test::WriteWholeFile(expected, samples[i].data);
        lines << Utf16ToUtf8(samples[i].path) << '\t' << expected.string() << '\n';
    }
    // The lines may still be in the buffer, and the destructor would write them only after the
    // command had run.
    lines.close();
    return RunCommand("/usr/bin/python3 " + ShellQuote(OlefileScript().string()) + " " + ShellQuote(file.string()) +
                      " " + ShellQuote(manifest.string()));
}

class OlefileOracle : public testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp also keeps the test body from running, so a machine without the module
        // reports a skip and not a failure.
        if (!storage_test::HasPythonOlefile()) GTEST_SKIP() << "python3-olefile is not installed";
    }
    testing_support::TempFolder folder_;
};

TEST_F(OlefileOracle, ListsAProjectFileAsOneStreamUxWithItsBytes) {
    const auto path = folder_ / "project.uxp";
    const std::vector<SampleStream> samples = {{u"UX", PatternBytes(2345, 1)}};
    WriteSamples(path, samples);
    const auto result = CheckWithOlefile(folder_, path, samples);
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_EQ(result.output, "[[\"UX\"]]\n");
}

TEST_F(OlefileOracle, ReadsNestedStoragesManyStreamsAndExtraDifatSectors) {
    // The sizes sit around the format's limits. Streams under 4096 bytes are packed into 64-byte
    // mini sectors, so 64 fills exactly one and 4096 is the first size kept in ordinary sectors.
    // The 7,300,000 bytes take 14,258 sectors of 512 bytes; at 128 entries per FAT sector that
    // needs 112 FAT sectors, more than the 109 the header can list.
    std::vector<SampleStream> samples = {
        {u"UX", PatternBytes(100, 1)}, {u"A/B/Deep", PatternBytes(5000, 2)},  {u"A/Small", PatternBytes(64, 3)},
        {u"A/Empty", Bytes{}},         {u"Huge", PatternBytes(7'300'000, 4)}, {u"Exact", PatternBytes(4096, 5)},
    };
    // The sizes grow from 0 for S0 to 4189 for S59, so S58 (4118 bytes) and S59 lie above the
    // 4096-byte limit and the others below it.
    for (int i = 0; i < 60; ++i) {
        const std::string name = "S" + std::to_string(i);
        // Widening character by character is right only because these names are plain ASCII.
        samples.push_back({std::u16string(name.begin(), name.end()), PatternBytes(i * 71, 10 + i)});
    }
    const auto path = folder_ / "many.uxp";
    WriteSamples(path, samples);
    const auto result = CheckWithOlefile(folder_, path, samples);
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_EQ(result.output, ExpectedListing(samples));
}

// The streamed writer puts the stream first and the tables after it.
TEST_F(OlefileOracle, ReadsStreamedWrites) {
    // One size for the mini stream, one for ordinary sectors and one that needs a DIFAT sector.
    // The path stays the same, so the later turns also write over an existing file.
    for (const std::size_t size : {std::size_t{100}, std::size_t{5000}, std::size_t{7'300'000}}) {
        const std::vector<SampleStream> samples = {{u"UX", PatternBytes(size, 9)}};
        const auto path = folder_ / "streamed.uxp";
        ASSERT_TRUE(WriteStreamedCompoundFile(path, u"UX", [&](IStream* stream) {
            return SUCCEEDED(stream->Write(samples[0].data.data(), static_cast<ULONG>(size), nullptr));
        }));
        const auto result = CheckWithOlefile(folder_, path, samples);
        EXPECT_EQ(result.exitCode, 0) << size << ": " << result.output;
        EXPECT_EQ(result.output, "[[\"UX\"]]\n") << size;
    }
}

TEST_F(OlefileOracle, ReadsVersion4Files) {
    // Version 4 has sectors of 4096 bytes: the 1000 bytes still go to the mini stream, while the
    // 20,000 bytes take five sectors.
    const std::vector<SampleStream> samples = {{u"UX", PatternBytes(1000, 1)}, {u"S/Large", PatternBytes(20000, 2)}};
    const auto path = folder_ / "v4.uxp";
    WriteSamples(path, samples, 4);
    const auto result = CheckWithOlefile(folder_, path, samples);
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_EQ(result.output, ExpectedListing(samples));
}

class GsfOracle : public testing::Test {
protected:
    void SetUp() override {
        if (!storage_test::HasGsf()) GTEST_SKIP() << "gsf (libgsf-bin) is not installed";
    }
    testing_support::TempFolder folder_;
};

TEST_F(GsfOracle, ReadsOurStreams) {
    const auto path = folder_ / "ours.uxp";
    const std::vector<SampleStream> samples = {{u"UX", PatternBytes(3000, 1)}, {u"Sub/Inner", PatternBytes(9000, 2)}};
    WriteSamples(path, samples);
    for (const SampleStream& sample : samples) {
        // Error text is thrown away so that it cannot mix with the stream's bytes, which are
        // compared exactly.
        const auto result = RunCommand("gsf cat " + ShellQuote(path.string()) + " " +
                                       ShellQuote(Utf16ToUtf8(sample.path)) + " 2>/dev/null");
        EXPECT_EQ(result.exitCode, 0);
        // Comparing inside EXPECT_TRUE makes a failure print just the path instead of thousands of
        // raw bytes.
        EXPECT_TRUE(result.output == std::string(sample.data.begin(), sample.data.end())) << Utf16ToUtf8(sample.path);
    }
}

TEST_F(GsfOracle, FileWrittenByGsfReadsHere) {
    const auto sources = folder_ / "sources";
    std::filesystem::create_directories(sources / "Sub");
    const std::vector<SampleStream> samples = {
        {u"UX", PatternBytes(100, 1)},
        {u"Big", PatternBytes(10000, 2)},
        {u"Sub/Inner", PatternBytes(3, 3)},
        {u"Huge", PatternBytes(7'300'000, 4)},  // needs extra DIFAT sectors
    };
    for (const SampleStream& sample : samples) {
        storage_test::WriteWholeFile(sources / Utf16ToUtf8(sample.path), sample.data);
    }
    const auto path = folder_ / "gsf.ole";
    // The command runs inside the source folder so that the arguments are bare names, which become
    // the entry names. The folder Sub becomes a storage and brings Inner with it.
    const auto made = RunCommand("cd " + ShellQuote(sources.string()) + " && gsf createole " +
                                 ShellQuote(path.string()) + " UX Big Sub Huge >/dev/null 2>&1");
    ASSERT_EQ(made.exitCode, 0);

    auto file = CompoundFile::Open(path, OpenMode::ReadOnly);
    ASSERT_TRUE(file) << file.error().message;
    for (const SampleStream& sample : samples) {
        auto bytes = (*file)->ReadStream(sample.path);
        ASSERT_TRUE(bytes) << bytes.error().message;
        EXPECT_TRUE(*bytes == sample.data) << Utf16ToUtf8(sample.path);
    }
    auto list = (*file)->List();
    ASSERT_TRUE(list);
    // Four is the number of streams, so the list must not count the storage Sub as an item of its
    // own.
    EXPECT_EQ(list->size(), 4u);
}

}  // namespace
}  // namespace storage
