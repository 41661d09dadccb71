#include "platform/win/ProfileWriteBack.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/win/Profile.h"
#include "platform/win/ProfileStore.h"
#include "tests/support/FileBytes.h"
#include "tests/support/FullDisk.h"
#include "tests/support/RunCommand.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing_support::ReadBytes;
using testing_support::TempFolder;
using testing_support::WriteBytes;

// Each case runs in a batch, whose writes reach the disk only when the case flushes them or ends
// the batch, unless it sets a delay.
class ProfileWriteBack : public testing::Test {
protected:
    ProfileWriteBack() { Store().SetWriteDelay(std::chrono::hours(1)); }
    ~ProfileWriteBack() override {
        batch_.reset();
        Store().SetWriteDelay(500ms);
    }

    static win::detail::ProfileStore& Store() { return win::detail::ProfileStore::Instance(); }

    // What a program does with each setting it reads: a key that reads as nothing takes its
    // default, written back.
    static std::string ReadWritingDefault(const char* section, const std::string& key, const std::string& defaultValue,
                                          const fs::path& file) {
        std::string value = win::GetPrivateProfileString(section, key, "", file);
        if (value.empty() && win::WritePrivateProfileString(section, key, defaultValue, file)) value = defaultValue;
        return value;
    }

    TempFolder folder;
    std::optional<win::ProfileWriteBatch> batch_{std::in_place};
};

// A start-up with a fresh data folder: hundreds of defaults read and written back to three files.
TEST_F(ProfileWriteBack, ManyWritesReachEachFileInOneReplacement) {
    const std::vector<fs::path> files{folder / "syscfg.INI", folder / "language.ini", folder / "LASER.ini"};
    constexpr int kKeys = 200;
    const std::uint64_t before = win::PrivateProfileReplacements();
    std::vector<std::string> expected(files.size());
    for (size_t f = 0; f < files.size(); ++f) {
        expected[f] = "[Defaults]\r\n";
        for (int k = 0; k < kKeys; ++k) {
            const std::string key = "Key" + std::to_string(k);
            const std::string value = std::to_string(k * 7 + static_cast<int>(f));
            EXPECT_EQ(ReadWritingDefault("Defaults", key, value, files[f]), value);
            // A second read finds the value written, so writes nothing.
            EXPECT_EQ(ReadWritingDefault("Defaults", key, "other", files[f]), value);
            expected[f] += key + "=" + value + "\r\n";
        }
    }
    EXPECT_EQ(win::PrivateProfileReplacements(), before) << "nothing is written before the flush";
    for (const fs::path& file : files) EXPECT_FALSE(fs::exists(file)) << file;

    batch_.reset();
    EXPECT_EQ(win::PrivateProfileReplacements(), before + files.size());
    for (size_t f = 0; f < files.size(); ++f) EXPECT_EQ(ReadBytes(files[f]), expected[f]) << files[f];
    std::vector<fs::path> entries(fs::directory_iterator(folder.path()), {});
    EXPECT_EQ(entries.size(), files.size()) << "no temporary file is left";

    win::FlushPrivateProfiles();
    EXPECT_EQ(win::PrivateProfileReplacements(), before + files.size()) << "nothing left to write";
}

// Without a batch every write is on disk when it returns; with several, until the last ends.
TEST_F(ProfileWriteBack, WritesAreHeldOnlyWhileABatchLives) {
    const fs::path file = folder / "syscfg.INI";
    batch_.reset();
    const std::uint64_t before = win::PrivateProfileReplacements();
    ASSERT_TRUE(win::WritePrivateProfileString("A", "x", "1", file));
    EXPECT_EQ(ReadBytes(file), "[A]\r\nx=1\r\n");
    ASSERT_TRUE(win::WritePrivateProfileString("A", "y", "2", file));
    EXPECT_EQ(ReadBytes(file), "[A]\r\nx=1\r\ny=2\r\n");
    EXPECT_EQ(win::PrivateProfileReplacements(), before + 2);

    std::optional<win::ProfileWriteBatch> outer(std::in_place);
    std::optional<win::ProfileWriteBatch> inner(std::in_place);
    ASSERT_TRUE(win::WritePrivateProfileString("A", "x", "3", file));
    outer.reset();
    EXPECT_EQ(ReadBytes(file), "[A]\r\nx=1\r\ny=2\r\n");
    EXPECT_EQ(win::GetPrivateProfileInt("A", "x", 0, file), 3);
    inner.reset();
    EXPECT_EQ(ReadBytes(file), "[A]\r\nx=3\r\ny=2\r\n");
    EXPECT_EQ(win::PrivateProfileReplacements(), before + 3);
}

// Held changes written together give the file what they would have given one by one.
TEST_F(ProfileWriteBack, HeldChangesWriteWhatEachWouldHaveWritten) {
    const fs::path file = folder / "syscfg.INI";
    WriteBytes(file, "; kept\r\n[A]\r\nx=1\r\ny=2\r\n\r\n[B]\r\nz=3\r\n\r\n[C]\r\nw=4\r\n");
    ASSERT_TRUE(win::WritePrivateProfileString("a", "X", "10", file));
    ASSERT_TRUE(win::WritePrivateProfileString("A", "y", std::nullopt, file));
    ASSERT_TRUE(win::DeletePrivateProfileSection("B", file));
    ASSERT_TRUE(win::WritePrivateProfileSection("C", {{"p", "5"}, {"q", "6"}}, file));
    ASSERT_TRUE(win::WritePrivateProfileString("D", "n", "7", file));
    ASSERT_TRUE(win::WritePrivateProfileString("A", "x", "11", file));
    EXPECT_EQ(win::GetPrivateProfileSectionNames(file), (std::vector<std::string>{"A", "C", "D"}));
    EXPECT_EQ(win::GetPrivateProfileInt("A", "x", 0, file), 11);
    win::FlushPrivateProfiles();
    EXPECT_EQ(ReadBytes(file), "; kept\r\n[A]\r\nx=11\r\n\r\n[C]\r\np=5\r\nq=6\r\n\r\n[D]\r\nn=7\r\n");
}

// Another program that shares the file writes a key while this one holds its writes. Each write
// is a read-modify-write of its own, as though ours had reached the file before the other
// program's: its keys and ours all end in the file, and a key that both wrote keeps the other
// program's value, written last. This process reads the other program's write at once.
TEST_F(ProfileWriteBack, AnotherProgramsWriteAndTheHeldOnesAllEndInTheFile) {
    struct Key {
        const char* section;
        const char* key;
        const char* value;
    };
    struct Case {
        const char* name;
        std::vector<Key> held;
        Key other;
        std::vector<Key> expected;
    };
    const Case cases[] = {
        {"a key of another section",
         {{"A", "y", "2"}},
         {"B", "z", "3"},
         {{"A", "x", "1"}, {"A", "y", "2"}, {"B", "z", "3"}}},
        {"another key of the same section",
         {{"A", "y", "2"}, {"C", "w", "4"}},
         {"A", "z", "3"},
         {{"A", "x", "1"}, {"A", "y", "2"}, {"A", "z", "3"}, {"C", "w", "4"}}},
        {"a key both wrote", {{"A", "x", "2"}, {"A", "y", "2"}}, {"A", "x", "5"}, {{"A", "x", "5"}, {"A", "y", "2"}}},
    };
    int number = 0;
    for (const Case& c : cases) {
        const fs::path file = folder / ("shared" + std::to_string(++number) + ".ini");
        WriteBytes(file, "[A]\r\nx=1\r\n");
        for (const Key& k : c.held) ASSERT_TRUE(win::WritePrivateProfileString(k.section, k.key, k.value, file));
        const std::string other = testing_support::Quoted(PROFILE_EXIT_WRITER) + " " + testing_support::Quoted(file) +
                                  " " + c.other.section + " " + c.other.key + " " + c.other.value;
        ASSERT_TRUE(testing_support::RunCommand(other).has_value()) << c.name;
        for (const Key& k : c.expected)
            EXPECT_EQ(win::GetPrivateProfileString(k.section, k.key, "<missing>", file), k.value)
                << c.name << ": " << k.section << "/" << k.key;
        win::FlushPrivateProfiles();
        const auto onDisk = win::detail::ProfileDocument::Parse(ReadBytes(file).value_or(""));
        for (const Key& k : c.expected) {
            const std::string* value = onDisk.FindValue(k.section, k.key);
            ASSERT_NE(value, nullptr) << c.name << ": " << k.section << "/" << k.key;
            EXPECT_EQ(*value, k.value) << c.name << ": " << k.section << "/" << k.key;
        }
        // A write made after the other program's goes on top of it.
        ASSERT_TRUE(win::WritePrivateProfileString("A", "x", "9", file));
        win::FlushPrivateProfiles();
        const auto after = win::detail::ProfileDocument::Parse(ReadBytes(file).value_or(""));
        for (const Key& k : c.expected) {
            const std::string* value = after.FindValue(k.section, k.key);
            ASSERT_NE(value, nullptr) << c.name << ": " << k.section << "/" << k.key;
            EXPECT_EQ(*value, std::string(k.section) + k.key == "Ax" ? "9" : k.value) << c.name;
        }
    }
}

// A file that another program removes stays removed: made again from the held writes alone, it
// would hold nothing but them. A write made after the removal makes it anew.
TEST_F(ProfileWriteBack, AFileAnotherProgramRemovesTakesTheHeldWritesAlong) {
    const fs::path file = folder / "syscfg.INI";
    WriteBytes(file, "[A]\r\nx=1\r\n");
    ASSERT_TRUE(win::WritePrivateProfileString("A", "y", "2", file));
    fs::remove(file);
    EXPECT_EQ(win::GetPrivateProfileString("A", "y", "d", file), "d");
    win::FlushPrivateProfiles();
    EXPECT_FALSE(fs::exists(file)) << "a removed file stays removed";
    ASSERT_TRUE(win::WritePrivateProfileString("B", "w", "4", file));
    win::FlushPrivateProfiles();
    EXPECT_EQ(ReadBytes(file), "[B]\r\nw=4\r\n");
}

// A replacement that the disk refuses (a size limit of the process stands in for a full disk)
// leaves the file as it was, and the handler is told once, with the file and the disk's reason,
// whether the write was held or made outside a batch.
TEST_F(ProfileWriteBack, AWriteTheDiskRefusesIsToldWithTheFileAndTheReason) {
    constexpr rlim_t kRoom = 4096;
    const fs::path file = folder / "syscfg.INI";
    const std::string before = "[A]\r\nx=1\r\n";
    std::vector<win::ProfileWriteFailure> told;
    win::SetProfileWriteFailureHandler([&told](const win::ProfileWriteFailure& failure) { told.push_back(failure); });
    for (const bool held : {true, false}) {
        SCOPED_TRACE(held ? "held" : "outside a batch");
        told.clear();
        WriteBytes(file, before);
        if (held) {
            batch_.emplace();
        } else {
            batch_.reset();
        }
        testing_support::FullDisk full;
        ASSERT_TRUE(full.Limit(kRoom));
        const bool taken = win::WritePrivateProfileString("A", "big", std::string(2 * kRoom, 'v'), file);
        batch_.reset();
        full.Lift();
        EXPECT_EQ(taken, held) << "a held write is taken, and lost later";
        EXPECT_EQ(ReadBytes(file), before);
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0].file, file);
        EXPECT_NE(told[0].reason.find(file.string()), std::string::npos) << told[0].reason;
        EXPECT_NE(told[0].reason.find(std::strerror(EFBIG)), std::string::npos) << told[0].reason;
        EXPECT_EQ(win::GetPrivateProfileString("A", "big", "d", file), "d");
    }
    win::SetProfileWriteFailureHandler({});
}

// What cannot be written is refused when it is written, not lost later.
TEST_F(ProfileWriteBack, AWriteTheFileCannotTakeIsRefusedAtOnce) {
    const fs::path readOnly = folder / "readonly.ini";
    WriteBytes(readOnly, "[A]\r\nx=1\r\n");
    // The superuser may write anything but a file without any write permission.
    fs::permissions(readOnly, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    EXPECT_FALSE(win::WritePrivateProfileString("A", "x", "2", readOnly));
    EXPECT_EQ(win::GetPrivateProfileString("A", "x", "d", readOnly), "1");
    EXPECT_FALSE(win::WritePrivateProfileString("A", "x", "2", folder / "missing" / "a.ini"));
    EXPECT_EQ(win::GetPrivateProfileString("A", "x", "d", folder / "missing" / "a.ini"), "d");
}

// Other processes see a write without anything flushing it.
TEST_F(ProfileWriteBack, AWriteReachesTheFileOnItsOwn) {
    Store().SetWriteDelay(500ms);
    const fs::path file = folder / "syscfg.INI";
    ASSERT_TRUE(win::WritePrivateProfileString("A", "x", "1", file));
    ASSERT_TRUE(win::WritePrivateProfileString("A", "y", "2", file));
    const std::string expected = "[A]\r\nx=1\r\ny=2\r\n";
    // A bound far above the delay, for a loaded machine.
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (ReadBytes(file) != expected && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(10ms);
    EXPECT_EQ(ReadBytes(file), expected);
}

// Writers and readers of several threads while the writer thread replaces the files under them.
TEST_F(ProfileWriteBack, ThreadsReadTheirOwnWritesWhileTheFilesAreWritten) {
    Store().SetWriteDelay(1ms);
    const std::vector<fs::path> files{folder / "a.ini", folder / "b.ini"};
    constexpr int kThreads = 4;
    constexpr int kKeysEach = 60;
    std::vector<std::thread> threads;
    std::vector<int> misreads(kThreads, 0);
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            const fs::path& file = files[t % files.size()];
            const std::string section = "S" + std::to_string(t);
            for (int k = 0; k < kKeysEach; ++k) {
                const std::string key = "k" + std::to_string(k);
                win::WritePrivateProfileString(section, key, std::to_string(t * 1000 + k), file);
                if (win::GetPrivateProfileInt(section, key, -1, file) != t * 1000 + k) ++misreads[t];
                if (k % 20 == 0) win::FlushPrivateProfiles();
            }
        });
    for (std::thread& thread : threads) thread.join();
    win::FlushPrivateProfiles();
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(misreads[t], 0) << t;
        // Straight from the disk: a document of the bytes on it.
        const auto onDisk = win::detail::ProfileDocument::Parse(*ReadBytes(files[t % files.size()]));
        for (int k = 0; k < kKeysEach; ++k) {
            const std::string* value = onDisk.FindValue("S" + std::to_string(t), "k" + std::to_string(k));
            ASSERT_NE(value, nullptr) << t << " " << k;
            EXPECT_EQ(*value, std::to_string(t * 1000 + k));
        }
    }
}

// A program that ends through exit() writes what it still holds; the helper holds its writes for
// an hour in a batch that never ends, and calls exit right after them.
TEST_F(ProfileWriteBack, WhatIsHeldAtExitReachesTheFile) {
    const fs::path file = folder / "syscfg.INI";
    const auto output =
        testing_support::RunCommand(testing_support::Quoted(PROFILE_EXIT_WRITER) + " " + testing_support::Quoted(file));
    ASSERT_TRUE(output.has_value());
    EXPECT_EQ(*output, "0 replacements before exit\n");
    std::string expected = "[Exit]\r\n";
    for (int k = 0; k < 50; ++k) expected += "k" + std::to_string(k) + "=" + std::to_string(k) + "\r\n";
    EXPECT_EQ(ReadBytes(file), expected);
}

}  // namespace
