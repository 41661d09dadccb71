#include "platform/win/AtomicFile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/win/FileDescriptor.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TempFolder;

using testing_support::ReadBytes;
using testing_support::WriteBytes;

std::set<std::string> Names(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

struct stat StatusOf(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info;
}

// Sets the last-written time, seconds from now (negative: in the past), of the path itself.
void SetAge(const fs::path& path, long secondsFromNow) {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const timespec times[2] = {now, {now.tv_sec + secondsFromNow, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

class ReplaceFileAtomically : public testing::Test {
protected:
    TempFolder folder;
    fs::path file = folder / "settings.ini";
};

TEST_F(ReplaceFileAtomically, KeepsPermissionBitsAndGroupAndLeavesOnlyTheFile) {
    // A group the file can be given: any for the superuser, else one of this user's own.
    const gid_t group = ::geteuid() == 0 ? 4242 : ::getegid();
    for (const mode_t mode : {0640, 0600, 0664, 0604, 0620}) {
        SCOPED_TRACE(mode);
        WriteBytes(file, "old");
        ASSERT_EQ(::chown(file.c_str(), static_cast<uid_t>(-1), group), 0);
        ASSERT_EQ(::chmod(file.c_str(), mode), 0);
        ASSERT_TRUE(win::ReplaceFileAtomically(file, "new"));
        EXPECT_EQ(ReadBytes(file), "new");
        EXPECT_EQ(StatusOf(file).st_mode & 07777, mode);
        EXPECT_EQ(StatusOf(file).st_gid, group);
        EXPECT_EQ(Names(folder.path()), std::set<std::string>{"settings.ini"});
        fs::remove(file);
    }
}

TEST_F(ReplaceFileAtomically, NewFileGetsTheUsualMode) {
    const mode_t mask = ::umask(027);
    ASSERT_TRUE(win::ReplaceFileAtomically(file, "new"));
    ::umask(mask);
    EXPECT_EQ(StatusOf(file).st_mode & 07777, 0640u);
    EXPECT_EQ(ReadBytes(file), "new");
}

// A user marks a file read-only by taking away every write permission; even the superuser, who
// could write it, leaves it alone.
TEST_F(ReplaceFileAtomically, ReadOnlyFilesAreRefusedAndLeftAsTheyAre) {
    for (const mode_t mode : {0444, 0400, 0555}) {
        SCOPED_TRACE(mode);
        WriteBytes(file, "old");
        ASSERT_EQ(::chmod(file.c_str(), mode), 0);
        const struct stat before = StatusOf(file);
        const win::ReplaceResult result = win::ReplaceFileAtomically(file, "new");
        EXPECT_FALSE(result);
        EXPECT_EQ(result.error, EACCES);
        EXPECT_NE(result.message.find("read-only"), std::string::npos) << result.message;
        EXPECT_NE(result.message.find(file.string()), std::string::npos) << result.message;
        EXPECT_EQ(ReadBytes(file), "old");
        EXPECT_EQ(StatusOf(file).st_ino, before.st_ino);
        EXPECT_EQ(StatusOf(file).st_mode, before.st_mode);
        EXPECT_EQ(Names(folder.path()), std::set<std::string>{"settings.ini"});
        ::chmod(file.c_str(), 0600);
        fs::remove(file);
    }
}

TEST_F(ReplaceFileAtomically, FailedStepsLeaveTheOldFileAndNoTemporaryFile) {
    WriteBytes(file, "old");
    const win::ReplaceResult halfWritten = win::ReplaceFileAtomically(file, [](int fd) {
        EXPECT_EQ(::write(fd, "ne", 2), 2);
        return EIO;
    });
    EXPECT_EQ(halfWritten.error, EIO);
    EXPECT_FALSE(halfWritten.message.empty());
    EXPECT_EQ(ReadBytes(file), "old");
    EXPECT_EQ(Names(folder.path()), std::set<std::string>{"settings.ini"});

    fs::create_directory(folder / "taken.ini");
    EXPECT_EQ(win::ReplaceFileAtomically(folder / "taken.ini", "new").error, EISDIR);
    EXPECT_TRUE(fs::is_directory(folder / "taken.ini"));

    EXPECT_EQ(win::ReplaceFileAtomically(folder / "no" / "such.ini", "new").error, ENOENT);
    EXPECT_FALSE(fs::exists(folder / "no"));
    EXPECT_EQ(Names(folder.path()), (std::set<std::string>{"settings.ini", "taken.ini"}));
}

// A writer killed after writing the whole new content but before putting it in place: the file
// is still the old one, and the next save clears away what the killed one left.
TEST_F(ReplaceFileAtomically, WriterKilledBeforeTheRenameLeavesTheOldFile) {
    WriteBytes(file, "old");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        win::ReplaceFileAtomically(file, [](int fd) {
            if (win::WriteAll(fd, std::string(100000, 'n')) == 0) ::raise(SIGKILL);
            return EIO;
        });
        ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the writer was not killed while writing";
    EXPECT_EQ(ReadBytes(file), "old");
    EXPECT_EQ(Names(folder.path()).size(), 2u) << "the killed writer left no temporary file";

    ASSERT_TRUE(win::ReplaceFileAtomically(file, "new"));
    EXPECT_EQ(ReadBytes(file), "new");
    EXPECT_EQ(Names(folder.path()), std::set<std::string>{"settings.ini"});
}

TEST_F(ReplaceFileAtomically, SymbolicLinkKeepsPointingAtTheReplacedFile) {
    fs::create_directory(folder / "real");
    const fs::path target = folder / "real" / "target.ini";
    WriteBytes(target, "old");
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    fs::create_symlink(target, file);
    ASSERT_TRUE(win::ReplaceFileAtomically(file, "new"));
    EXPECT_TRUE(fs::is_symlink(file));
    EXPECT_EQ(fs::read_symlink(file), target);
    EXPECT_EQ(ReadBytes(target), "new");
    EXPECT_EQ(StatusOf(target).st_mode & 07777, 0640u);
    EXPECT_EQ(Names(folder / "real"), std::set<std::string>{"target.ini"});

    ASSERT_EQ(::chmod(target.c_str(), 0444), 0);
    EXPECT_EQ(win::ReplaceFileAtomically(file, "newer").error, EACCES) << "the target's permissions count";
    EXPECT_EQ(ReadBytes(target), "new");
}

// What a later save relies on to tell a live save from an abandoned one, what keeps another user
// from guessing the name and planting a file or a link there first, and from reading a file that
// was cut short.
TEST_F(ReplaceFileAtomically, TemporaryFileIsFreshLockedAndRandomlyNamed) {
    // ".settings.ini." 16 lowercase hexadecimal digits ".saving"
    const auto isTemporaryName = [](const std::string& name) {
        const std::string prefix = ".settings.ini.", suffix = ".saving";
        if (name.size() != prefix.size() + 16 + suffix.size()) return false;
        if (!name.starts_with(prefix) || !name.ends_with(suffix)) return false;
        return name.substr(prefix.size(), 16).find_first_not_of("0123456789abcdef") == std::string::npos;
    };
    std::set<std::string> seen;
    WriteBytes(file, "old");
    ASSERT_EQ(::chmod(file.c_str(), 0664), 0);
    for (int save = 0; save < 2; ++save) {
        ASSERT_TRUE(win::ReplaceFileAtomically(file, [&](int fd) {
            std::set<std::string> names = Names(folder.path());
            names.erase("settings.ini");
            EXPECT_EQ(names.size(), 1u);
            if (names.size() != 1) return EIO;
            const std::string name = *names.begin();
            EXPECT_TRUE(isTemporaryName(name)) << name;
            seen.insert(name);
            struct stat opened {};
            ::fstat(fd, &opened);
            const struct stat named = StatusOf(folder / name);
            EXPECT_TRUE(S_ISREG(named.st_mode));
            EXPECT_EQ(named.st_ino, opened.st_ino);
            EXPECT_EQ(named.st_nlink, 1u);
            EXPECT_EQ(named.st_mode & 07777, 0600u) << "readable by others before it is complete";
            const int other = ::open((folder / name).c_str(), O_RDONLY | O_CLOEXEC);
            EXPECT_NE(::flock(other, LOCK_EX | LOCK_NB), 0) << "the file being written is locked";
            ::close(other);
            return ::write(fd, "x", 1) == 1 ? 0 : errno;
        }));
    }
    EXPECT_EQ(seen.size(), 2u) << "two saves, two names";
}

TEST_F(ReplaceFileAtomically, KeptFileIsTheNewOneStillLocked) {
    WriteBytes(file, "old");
    const win::ReplaceResult result = win::ReplaceFileAtomically(
        file, [](int fd) { return ::write(fd, "new", 3) == 3 ? 0 : EIO; }, true);
    ASSERT_TRUE(result);
    ASSERT_GE(result.descriptor, 0);
    struct stat kept {};
    ASSERT_EQ(::fstat(result.descriptor, &kept), 0);
    EXPECT_EQ(kept.st_ino, StatusOf(file).st_ino);
    const int other = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    EXPECT_NE(::flock(other, LOCK_EX | LOCK_NB), 0);
    ::close(other);
    ::close(result.descriptor);
    EXPECT_EQ(win::ReplaceFileAtomically(file, "newer").descriptor, -1);
}

// Leftovers of saves that were cut short go with the next save of the same file; nothing else in
// the folder does. A start clears those of every file by the same rules: a file saved only at the
// quit (the registry store), killed there, kept its leftover for good.
TEST_F(ReplaceFileAtomically, RemovesOnlyItsOwnAbandonedLeftovers) {
    enum class Kind { File, HeldFile, Link, Folder };
    struct Case {
        const char* name;
        Kind kind;
        long age;  // seconds from now of the last write
        bool removed;
        bool removedAtStart;
    };
    const Case cases[] = {
        {".settings.ini.0123456789abcdef.saving", Kind::File, -60, true, true},
        {".settings.ini.a0a0a0a0a0a0a0a0.saving", Kind::File, -1, true, true},
        // Locked by its writer before it took the name: unlocked, it has no writer however new.
        {".settings.ini.fedcba9876543210.saving", Kind::File, 3600, true, true},
        {".settings.ini.00112233445566aa.saving", Kind::HeldFile, -60, false, false},  // a save still writing it
        // Not locked yet: a live writer locks it at once, so only an old one is abandoned.
        {".settings.ini.3333333333333333.new", Kind::File, -600, true, true},
        {".settings.ini.4444444444444444.new", Kind::File, -1, false, false},
        {".settings.ini.5555555555555555.new", Kind::HeldFile, -600, false, false},
        {".other.ini.3333333333333333.new", Kind::File, -600, false, true},
        {".settings.ini.1111111111111111.saving", Kind::Link, -60, false, false},
        {".settings.ini.2222222222222222.saving", Kind::Folder, -60, false, false},
        {".other.ini.0123456789abcdef.saving", Kind::File, -60, false, true},
        {".registry.ini.0123456789abcdef.saving", Kind::File, -60, false, true},
        {".settings.ini.0123456789abcde.saving", Kind::File, -60, false, false},
        {".settings.ini.0123456789ABCDEF.saving", Kind::File, -60, false, false},
        {".settings.ini.0123456789abcdef.saving.bak", Kind::File, -60, false, false},
        {".settings.ini.saving", Kind::File, -60, false, false},
        {".0123456789abcdef.saving", Kind::File, -60, false, false},
        {"settings.ini.0123456789abcdef.saving", Kind::File, -60, false, false},
        // The leftover of a file named ".settings.ini".
        {"..settings.ini.0123456789abcdef.saving", Kind::File, -60, false, true},
    };
    for (const bool atStart : {false, true}) {
        SCOPED_TRACE(atStart ? "at a start" : "at a save");
        const fs::path room = folder / (atStart ? "start" : "save");
        fs::create_directory(room);
        const fs::path saved = room / "settings.ini";
        fs::create_directory(room / "elsewhere");
        const fs::path linkTarget = room / "elsewhere" / "kept";
        WriteBytes(linkTarget, "kept");
        SetAge(linkTarget, -60);
        std::vector<int> held;
        std::set<std::string> expected = {"settings.ini", "elsewhere"};
        WriteBytes(saved, "old");
        for (const Case& c : cases) {
            const fs::path path = room / c.name;
            if (c.kind == Kind::Link) {
                fs::create_symlink(linkTarget, path);
            } else if (c.kind == Kind::Folder) {
                fs::create_directory(path);
            } else {
                WriteBytes(path, "partial");
            }
            if (c.kind == Kind::HeldFile) {
                held.push_back(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
                ASSERT_EQ(::flock(held.back(), LOCK_EX), 0);
            }
            SetAge(path, c.age);
            if (!(atStart ? c.removedAtStart : c.removed)) expected.insert(c.name);
        }
        if (atStart) {
            win::RemoveAbandonedSaves(room);
        } else {
            ASSERT_TRUE(win::ReplaceFileAtomically(saved, "new"));
        }
        for (const int fd : held) ::close(fd);
        EXPECT_EQ(Names(room), expected);
        EXPECT_EQ(ReadBytes(linkTarget), "kept");
        EXPECT_EQ(ReadBytes(saved), atStart ? "old" : "new");
    }
}

// Two programs on one data folder replace the same file over and over: each save succeeds, and
// the file always holds one of the two contents whole. A save's clean-up once removed the other
// program's temporary file between its creation and its lock, and that save then failed.
TEST_F(ReplaceFileAtomically, TwoProcessesReplacingOneFileNeverFail) {
    constexpr int kSaves = 1500;
    const std::string contents[2] = {std::string(3000, 'a'), std::string(5000, 'b')};
    WriteBytes(file, contents[0]);
    pid_t children[2] = {-1, -1};
    for (int writer = 0; writer < 2; ++writer) {
        children[writer] = ::fork();
        ASSERT_GE(children[writer], 0);
        if (children[writer] != 0) continue;
        int failures = 0;
        for (int save = 0; save < kSaves; ++save) {
            const win::ReplaceResult result = win::ReplaceFileAtomically(file, contents[writer]);
            if (!result && failures++ == 0) std::fprintf(stderr, "writer %d: %s\n", writer, result.message.c_str());
            const std::optional<std::string> now = ReadBytes(file);
            if (!now || (*now != contents[0] && *now != contents[1])) {
                std::fprintf(stderr, "writer %d: the file was not whole\n", writer);
                ++failures;
            }
        }
        ::_exit(std::min(failures, 100));
    }
    // Each writer needs well under a second on a quiet machine; one that is not done after
    // minutes is killed, so the test ends.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(3);
    for (int writer = 0; writer < 2; ++writer) {
        int status = 0;
        pid_t ended = 0;
        while ((ended = ::waitpid(children[writer], &status, WNOHANG)) == 0 &&
               std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (ended == 0) {
            ::kill(children[writer], SIGKILL);
            ::waitpid(children[writer], &status, 0);
        }
        ASSERT_EQ(ended, children[writer]) << "writer " << writer << " did not end";
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "failed saves or broken files of writer " << writer;
    }
    EXPECT_EQ(Names(folder.path()), std::set<std::string>{"settings.ini"});
}

TEST_F(ReplaceFileAtomically, RefusedSaveRemovesNothing) {
    const std::string leftover = ".settings.ini.0123456789abcdef.saving";
    WriteBytes(folder / leftover, "partial");
    SetAge(folder / leftover, -60);
    WriteBytes(file, "old");
    ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
    EXPECT_FALSE(win::ReplaceFileAtomically(file, "new"));
    EXPECT_EQ(Names(folder.path()), (std::set<std::string>{"settings.ini", leftover}));
}

}  // namespace
