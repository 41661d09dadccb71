/*
 * Pins down how a path is split into folder, name, extension and title, and how a file is given
 * its owner's write permission. The splitting test works on text alone. The permission tests
 * compare mode bits before and after the call, on entries in the fixture's data folder and finally
 * on a system file that the caller does not own.
 */
#include "shell/settings/PathNames.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/app/shell/support/ShellTestSupport.h"

namespace shell {
namespace {

TEST(PathNamesTest, SplitsPathsAtTheLastSeparatorAndDot) {
    struct Case {
        const char* path;
        const char* folder;
        const char* name;
        const char* extension;
        const char* title;
    };
    // Slash and backslash both separate. The title is the name up to its last dot, so "a.b.txt"
    // gives "a.b", and without a name part it is empty even when an extension is found.
    const Case cases[] = {
        {"/d/a.b.txt", "/d", "a.b.txt", "txt", "a.b"},
        {"C:\\d\\a.b.txt", "C:\\d", "a.b.txt", "txt", "a.b"},
        {"/d.x/name", "/d.x", "name", "x/name", "name"},  // the last dot of the whole path
        {"name.txt", "", "", "txt", ""},                  // a bare name has no file name part
        {"/folder/", "/folder", "", "", ""},
        {"", "", "", "", ""},
        {"/data/run/", "/data/run", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(GetFolderOfPath(c.path), c.folder);
        EXPECT_EQ(GetFileNameOfPath(c.path), c.name);
        EXPECT_EQ(GetExtensionOfPath(c.path), c.extension);
        EXPECT_EQ(GetFileTitleOfPath(c.path), c.title);
    }
}

class MakeFileWritableTest : public shell_test::DataFolderTest {
protected:
    // The mask drops the file type bits of st_mode, so the result compares directly with a chmod
    // value.
    mode_t ModeOf(const std::filesystem::path& path) const {
        struct stat status {};
        ::stat(path.c_str(), &status);
        return status.st_mode & 07777;
    }
};

TEST_F(MakeFileWritableTest, AddsOnlyTheOwnersWriteBit) {
    struct Case {
        mode_t before;
        mode_t after;
    };
    // The owner's write bit is 0200: 0444 | 0200 = 0644 and 0555 | 0200 = 0755. Modes that already
    // have it stay as they are.
    const Case cases[] = {{0444, 0644}, {0400, 0600}, {0440, 0640}, {0555, 0755}, {0644, 0644}, {0600, 0600}};
    const auto file = DataFolder() / "syscfg.INI";
    for (const Case& c : cases) {
        // The trace prints the mode in decimal, so 0444 shows as 292.
        SCOPED_TRACE(c.before);
        shell_test::WriteFileText(file, "[S]\r\n");
        ASSERT_EQ(::chmod(file.c_str(), c.before), 0);
        EXPECT_EQ(MakeFileWritable(file), 1);
        EXPECT_EQ(ModeOf(file), c.after);
        // A file left read-only by a failed case could block the next round's write.
        std::filesystem::remove(file);
    }
}

TEST_F(MakeFileWritableTest, MissingFileIsNoFailureAndFolderIsLeftAlone) {
    EXPECT_EQ(MakeFileWritable(DataFolder() / "missing.INI"), 1);
    const auto folder = DataFolder() / "sub";
    std::filesystem::create_directory(folder);
    ::chmod(folder.c_str(), 0755);
    EXPECT_EQ(MakeFileWritable(folder), 1);
    EXPECT_EQ(ModeOf(folder), 0755u);
}

TEST_F(MakeFileWritableTest, FileOfAnotherUserIsNotChanged) {
    // /etc/passwd belongs to the superuser in every installation; its mode must stay. The
    // superuser owns it, so run as root the check goes to a child that has become nobody.
    const std::filesystem::path file = "/etc/passwd";
    const mode_t before = ModeOf(file);
    // Neither 0 nor 1, so a path that sets no result cannot pass.
    int result = -1;
    if (::geteuid() != 0) {
        result = MakeFileWritable(file);
    } else {
        constexpr uid_t kNobody = 65534;
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The group must change first, since after setuid the process no longer has the right
            // to change it. Exit code 100 stays clear of the results 0 and 1. Leaving through
            // _exit keeps the child from running the parent's exit handlers or flushing its copied
            // output buffers.
            if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(100);
            ::_exit(MakeFileWritable(file));
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_NE(WEXITSTATUS(status), 100) << "the child could not become nobody";
        result = WEXITSTATUS(status);
    }
    EXPECT_EQ(result, 0);
    EXPECT_EQ(ModeOf(file), before);
}

}  // namespace
}  // namespace shell
