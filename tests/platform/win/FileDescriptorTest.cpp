/*
 * Checks that a FileDescriptor closes what it holds unless that was released or closed before, and
 * that WriteAll writes whole buffers or answers an errno value. The tests open real files in a
 * temporary folder and ask the system whether a descriptor number is still open.
 */
#include "platform/win/FileDescriptor.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <string>

#include "tests/support/FileBytes.h"
#include "tests/support/TempFolder.h"

namespace {

using testing_support::TempFolder;

// Numbers are reused, so nothing may open a file between the close and this question.
bool IsOpenInProcess(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

// O_EXCL makes a second open of the same path fail, which gives the tests a descriptor of -1.
int OpenNew(const std::filesystem::path& path) {
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
}

TEST(FileDescriptor, ClosesWhatItOwnsAndNothingItHandedOn) {
    TempFolder folder;
    int owned = -1;
    {
        win::FileDescriptor file(OpenNew(folder / "owned"));
        ASSERT_TRUE(file.IsOpen());
        owned = file.get();
    }
    EXPECT_FALSE(IsOpenInProcess(owned));

    int handed = -1;
    {
        win::FileDescriptor file(OpenNew(folder / "handed"));
        handed = file.Release();
        EXPECT_FALSE(file.IsOpen());
    }
    EXPECT_TRUE(IsOpenInProcess(handed));
    ::close(handed);

    // The file exists since the block above, so this open fails.
    win::FileDescriptor failed(OpenNew(folder / "handed"));
    EXPECT_FALSE(failed.IsOpen());
    EXPECT_FALSE(failed.Close());
}

TEST(FileDescriptor, CloseReportsOnceAndLeavesNothingOpen) {
    TempFolder folder;
    win::FileDescriptor file(OpenNew(folder / "file"));
    const int fd = file.get();
    EXPECT_TRUE(file.Close());
    EXPECT_FALSE(IsOpenInProcess(fd));
    EXPECT_FALSE(file.IsOpen());
    EXPECT_FALSE(file.Close());
}

TEST(WriteAll, WritesEveryByteOfTextAndOfByteBuffers) {
    TempFolder folder;
    win::FileDescriptor file(OpenNew(folder / "both"));
    const std::string text(100000, 'x');
    const std::array<std::uint8_t, 3> bytes{0, 0xFF, 7};
    EXPECT_EQ(win::WriteAll(file.get(), text), 0);
    EXPECT_EQ(win::WriteAll(file.get(), std::span<const std::uint8_t>(bytes)), 0);
    ASSERT_TRUE(file.Close());
    // The length is given because the text starts with a zero byte, which would otherwise end it.
    EXPECT_EQ(testing_support::ReadBytes(folder / "both"), text + std::string("\0\xFF\x07", 3));
}

TEST(WriteAll, AnswersTheErrorOfADescriptorThatTakesNoWrites) {
    TempFolder folder;
    { win::FileDescriptor made(OpenNew(folder / "read-only")); }
    win::FileDescriptor file(::open((folder / "read-only").c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_TRUE(file.IsOpen());
    EXPECT_EQ(win::WriteAll(file.get(), std::string_view("data")), EBADF);
    // With nothing to write there is no error, even on this descriptor.
    EXPECT_EQ(win::WriteAll(file.get(), std::string_view()), 0);
}

}  // namespace
