#pragma once
// Whole-file reads, and the one way every file the system saves (profile files, the registry
// store, compound files, pictures) takes the place of the file before it.
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace win {

struct ReplaceResult {
    // 0 when the file was replaced; otherwise the errno value of the step that failed (EACCES for
    // a read-only file, EISDIR for a folder in the file's place), and the file is as it was.
    int error = 0;
    // On failure, which file and what went wrong, in words a user can act on.
    std::string message;
    // Only when asked to keep it: the new file, open for reading and writing and still holding an
    // exclusive flock; the caller closes it. -1 otherwise.
    int descriptor = -1;

    explicit operator bool() const { return error == 0; }
};

// Writes the whole content of a file; returns 0, or an errno value when it could not.
using WriteContent = std::function<int(int fd)>;

// Replaces `file` with what `write` writes, so that the name holds the old content or the new one,
// complete, also after a crash, a kill or a power cut:
//  - The content goes to a temporary file beside the file, ".<name>.<16 hex digits>.saving" (an
//    unpredictable name, never a file or a link that is there already), which is locked (flock)
//    before it has that name and stays locked while it is written: made without a name and then
//    linked where the file system can (O_TMPFILE), else made as ".<name>.<16 hex digits>.new",
//    locked and renamed.
//  - The new file keeps the old one's permission bits and group (and, for the superuser, its
//    owner); a file that did not exist gets the usual mode, 0666 less the umask.
//  - The content is flushed to disk, the temporary file is renamed over the file, and the folder
//    is flushed, so that the rename survives a power cut too.
//  - Leftovers of earlier saves of the same file that were cut short are removed first: names of
//    those patterns only, never a file another save still writes: ".saving" files that no writer
//    holds locked, and ".new" files that no writer holds locked and that were last written more
//    than a minute ago.
// A symbolic link keeps pointing at the file it names, and that file is replaced.
// Refused, leaving the file as it was: a file this user may not write (for the superuser, who may
// write anything, a file with no write permission for anyone, which is how a user marks a file
// read-only), a name taken by something other than a regular file, and every failed step.
// keepOpen hands the new file, still locked, to the caller (ReplaceResult::descriptor), so that no
// other opening can lock it before the caller does.
ReplaceResult ReplaceFileAtomically(const std::filesystem::path& file, const WriteContent& write,
                                    bool keepOpen = false);
ReplaceResult ReplaceFileAtomically(const std::filesystem::path& file, std::string_view bytes);

// Removes from `folder` what saves of any of its files left when they were cut short, by the
// rules by which a save removes its own file's leftovers first (only a leftover no writer holds).
// For the start of a program: a save removes only the leftovers of its own file, so a file saved
// once at the quit and killed there (the registry store) would keep its leftover for good.
void RemoveAbandonedSaves(const std::filesystem::path& folder);

// What ReplaceFileAtomically would refuse before writing anything, checked without writing: a
// file it may not replace, something other than a regular file in its place, or a folder that is
// missing or may not be written. For a writer that accepts a change now and writes it later.
ReplaceResult CheckReplaceable(const std::filesystem::path& file);

// The same replacement for a file written over a long time (the output data of a calculation
// written as it is computed): the temporary file is made and locked when the object is made, the
// caller writes it through Descriptor(), and Commit puts it in place. Until Commit the file keeps
// its old content, also when the program is killed; an object destroyed without Commit removes its
// temporary file. Refusals and failures as ReplaceFileAtomically gives them.
class FileReplacement {
public:
    explicit FileReplacement(const std::filesystem::path& file);
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // False when the file was refused or the temporary file could not be made (Status says why).
    bool Began() const { return fd_ >= 0; }
    const ReplaceResult& Status() const { return status_; }
    // The temporary file, open for writing; -1 before a successful start and after Commit.
    int Descriptor() const { return fd_; }
    // The file replaced: the target of a symbolic link.
    const std::filesystem::path& Target() const { return target_; }
    // Flushes the temporary file and renames it over the file; once only.
    ReplaceResult Commit(bool keepOpen = false);

private:
    ReplaceResult PutInPlace(int fd);

    std::filesystem::path target_;
    std::filesystem::path temporary_;
    std::optional<struct ::stat> original_;
    int fd_ = -1;
    ReplaceResult status_;
};

namespace detail {

struct FileRead {
    enum class Status { Read, Missing, Unreadable };
    Status status = Status::Missing;
    std::string bytes;
};

// Missing means there is no such file; Unreadable means there is one that cannot be read, which
// writers must not mistake for an empty file.
FileRead ReadWholeFile(const std::filesystem::path& file);

}  // namespace detail
}  // namespace win
