/*
 * Checks how the data, configuration and working folders are chosen from the environment, the
 * program's location and the user's rights. Cases that depend only on variables set them in the
 * test's own process. Cases that need another user or a process exit fork: the child sets up its
 * environment, runs a Check function and exits with its result. The parent reads that status,
 * where 0 is success and a small number tells which check failed first, and may then look at what
 * is left on disk.
 */
#include "platform/win/DataFolder.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/win/Registry.h"
#include "tests/platform/win/ScopedEnvironment.h"
#include "tests/support/TempFolder.h"

namespace {

using Value = std::optional<std::string>;

TEST(DataFolder, ProgramFolderHoldsTheRunningProgram) {
    // The name is that of the test executable itself, so renaming the build target makes this
    // fail.
    EXPECT_TRUE(std::filesystem::is_regular_file(win::ProgramFolder() / "test_platform_win"));
}

TEST(DataFolder, DataFolderIsTheEnvironmentFolderWhenSetElseTheProgramFolder) {
    testing_support::ScopedEnvironment environment;
    environment.Set("ORVANE_DATA_DIR", "/somewhere/data");
    EXPECT_EQ(win::DataFolder(), "/somewhere/data");
    // Both fallbacks expect the program's folder, which holds for a user who may write there.
    // Others get the folder checked by
    // AUserWhoMayNotWriteTheProgramFolderGetsADataFolderOfTheirOwn.
    environment.Set("ORVANE_DATA_DIR", "");
    EXPECT_EQ(win::DataFolder(), win::ProgramFolder());
    environment.Set("ORVANE_DATA_DIR", std::nullopt);
    EXPECT_EQ(win::DataFolder(), win::ProgramFolder());
}

TEST(DataFolder, UserConfigFolderFollowsDataFolderThenXdgThenHome) {
    struct Case {
        const char* what;
        Value dataDir, xdgConfigHome, home;
        const char* expected;
    };
    // The data folder is taken as it stands, while the other two get the program's own name below
    // them: /xdg becomes /xdg/orvane, and /home/me becomes /home/me/.config/orvane.
    const Case cases[] = {
        {"data folder set", "/data", "/xdg", "/home/me", "/data"},
        {"xdg", std::nullopt, "/xdg", "/home/me", "/xdg/orvane"},
        {"empty data folder is unset", "", "/xdg", "/home/me", "/xdg/orvane"},
        {"home", std::nullopt, std::nullopt, "/home/me", "/home/me/.config/orvane"},
        {"empty xdg", std::nullopt, "", "/home/me", "/home/me/.config/orvane"},
        {"relative xdg is ignored", std::nullopt, "relative", "/home/me", "/home/me/.config/orvane"},
    };
    for (const Case& c : cases) {
        testing_support::ScopedEnvironment environment;
        // All three variables are set or cleared in each case, so that no value from the machine
        // running the test decides the outcome.
        environment.Set("ORVANE_DATA_DIR", c.dataDir);
        environment.Set("XDG_CONFIG_HOME", c.xdgConfigHome);
        environment.Set("HOME", c.home);
        EXPECT_EQ(win::UserConfigFolder(), c.expected) << c.what;
    }
}

// What a user without a home folder gets; 0 when it is a folder only they may enter, made under a
// fresh name in the temporary folder, that the registry store can live in.
int CheckConfigFolderWithoutHome(const std::filesystem::path& temporary) {
    const std::filesystem::path folder = win::UserConfigFolder();
    if (folder.parent_path() != temporary || folder.filename().string().find("orvane") != 0) return 1;
    // The name is fresh for the process, not for the call: a second name would part the registry
    // from what was stored before.
    if (win::UserConfigFolder() != folder) return 2;
    struct stat info {};
    // lstat does not follow a symbolic link, so a link to a folder fails here as well.
    if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return 3;
    // The mask keeps the set-id and sticky bits too, so the mode must be exactly 0700.
    if ((info.st_mode & 07777) != 0700 || info.st_uid != ::geteuid()) return 4;
    if (!win::RegSetString(win::RegistryRoot::CurrentUser, "Software\\Test", "Name", "kept")) return 5;
    if (win::RegGetString(win::RegistryRoot::CurrentUser, "Software\\Test", "Name") != "kept") return 6;
    return 0;
}

TEST(DataFolder, WithoutAHomeTheRegistryLivesInAFolderOfTheUsersOwn) {
    // A user the password file does not know, started without HOME: only the superuser can
    // become one, in a child process of its own.
    constexpr uid_t kUnknownUser = 0x7ffe1234;
    if (::geteuid() != 0) GTEST_SKIP() << "needs the superuser to become a user without a home";
    if (::getpwuid(kUnknownUser)) GTEST_SKIP() << "the password file knows the test user";
    testing_support::TempFolder temporary;
    // Like the usual /tmp, writable by everyone with the sticky bit, because the superuser owns
    // this folder and the unknown user must be able to create one in it.
    ASSERT_EQ(::chmod(temporary.path().c_str(), 01777), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::unsetenv("ORVANE_DATA_DIR");
        ::unsetenv("XDG_CONFIG_HOME");
        ::unsetenv("HOME");
        ::setenv("TMPDIR", temporary.path().c_str(), 1);
        // The group goes first: once setuid has given up the superuser's rights, setgid would be
        // refused.
        if (::setgid(kUnknownUser) != 0 || ::setuid(kUnknownUser) != 0) ::_exit(100);
        ::_exit(CheckConfigFolderWithoutHome(temporary.path()));
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "failed check (see CheckConfigFolderWithoutHome)";
    EXPECT_FALSE(std::filesystem::exists(temporary / ".config")) << "the fixed shared name is not used";
}

// A user who may not write the program's folder (an install the superuser made): 0 when their
// data folder is one of their own below their data home, named after the program's folder, made
// and writable, and the same at every call.
int CheckDataFolderOfAUserWhoMayNotWriteTheProgramFolder(const std::filesystem::path& home) {
    const std::filesystem::path folder = win::DataFolder();
    // relative_path drops the leading slash, so a program in /opt/orvane/bin gives opt_orvane_bin.
    std::string name = win::ProgramFolder().relative_path().string();
    std::replace(name.begin(), name.end(), '/', '_');
    if (folder != home / ".local/share/orvane" / name) return 1;
    if (!std::filesystem::is_directory(folder) || ::access(folder.c_str(), W_OK) != 0) return 2;
    if (win::DataFolder() != folder) return 3;
    ::setenv("XDG_DATA_HOME", (home / "xdg").c_str(), 1);
    if (win::DataFolder() != folder) return 4;  // chosen once for the user
    return 0;
}

TEST(DataFolder, AUserWhoMayNotWriteTheProgramFolderGetsADataFolderOfTheirOwn) {
    constexpr uid_t kNobody = 65534;
    if (::geteuid() != 0) GTEST_SKIP() << "needs the superuser to become a user who may not write the program folder";
    // The superuser's choice: the program's folder, which it may write.
    {
        testing_support::ScopedEnvironment environment;
        environment.Set("ORVANE_DATA_DIR", std::nullopt);
        // Asked before the fork on purpose: the child inherits this process's memory, so a choice
        // kept without regard to the user would show up there as a wrong folder.
        EXPECT_EQ(win::DataFolder(), win::ProgramFolder());
    }
    testing_support::TempFolder home;
    ASSERT_EQ(::chown(home.path().c_str(), kNobody, kNobody), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::unsetenv("ORVANE_DATA_DIR");
        ::unsetenv("XDG_DATA_HOME");
        ::setenv("HOME", home.path().c_str(), 1);
        if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(100);
        // access judges by the real user id, which setuid has changed along with the effective
        // one.
        if (::access(win::ProgramFolder().c_str(), W_OK) == 0) ::_exit(101);
        ::_exit(CheckDataFolderOfAUserWhoMayNotWriteTheProgramFolder(home.path()));
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    // Comes before the comparison with 0, since 101 only says that this machine cannot show the
    // case. A failed change of user, 100, still fails the test.
    if (WEXITSTATUS(status) == 101) GTEST_SKIP() << "the test user may write the program folder";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "failed check (see CheckDataFolderOfAUserWhoMayNotWriteTheProgramFolder)";
}

int CheckProcessTempFolder() {
    const std::filesystem::path folder = win::ProcessTempFolder();
    if (folder.empty() || !std::filesystem::is_directory(folder)) return 1;
    if (win::ProcessTempFolder() != folder) return 2;
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0 || (info.st_mode & 0777) != 0700) return 3;
    // A file inside a subfolder means that the cleanup has to remove a whole tree, not just an
    // empty folder.
    std::filesystem::create_directory(folder / "nested");
    if (std::FILE* file = std::fopen((folder / "nested" / "work.bmp").c_str(), "wb"))
        std::fclose(file);
    else
        return 4;
    return 0;
}

TEST(DataFolder, ProcessTempFolderIsPrivateAndGoneWhenTheProcessExits) {
    testing_support::TempFolder temporary;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::setenv("TMPDIR", temporary.path().c_str(), 1);
        // Destructors of locals do not run at exit, so the child's copy of the TempFolder does not
        // remove the parent's folder.
        std::exit(CheckProcessTempFolder());  // static destructors run, as at a normal exit
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "failed check (see CheckProcessTempFolder)";
    EXPECT_TRUE(std::filesystem::is_empty(temporary.path())) << "the working folder outlived the process";
}

}  // namespace
