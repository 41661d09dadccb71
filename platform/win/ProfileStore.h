#pragma once
// The profile files of this process as the profile functions see them: the file on disk with the
// changes not written yet applied to it, and the writer that puts those changes on disk a little
// later (the rules are in ProfileWriteBack.h).
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/win/AtomicFile.h"
#include "platform/win/ParsedFileCache.h"
#include "platform/win/Profile.h"
#include "platform/win/ProfileDocument.h"
#include "platform/win/ProfileWriteBack.h"

namespace win::detail {

// One change of a profile file, with its names already trimmed and checked, kept until the file
// is written: it is applied again when a write fails and leaves the file as it was.
struct ProfileChange {
    enum class Kind { SetValue, DeleteKey, DeleteSection, ReplaceSection };
    Kind kind = Kind::SetValue;
    std::string section;
    std::string key;
    std::string value;
    ProfileKeyValues keyValues;

    // Whether it changed anything.
    bool ApplyTo(ProfileDocument& document) const;
    // Whether what it changes differs between the two documents.
    bool TouchesADifference(const ProfileDocument& before, const ProfileDocument& after) const;
};

// What tells, without opening a file, whether it may have changed since it was read.
struct FileStamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedNanoseconds = 0;
    std::int64_t changedNanoseconds = 0;

    bool operator==(const FileStamp&) const = default;
};

class ProfileStore {
public:
    // One per process, never destroyed: static objects may read and write settings as they go.
    static ProfileStore& Instance();

    // The file as this process sees it; an empty document when it is missing or unreadable.
    std::shared_ptr<const ProfileDocument> Read(const std::filesystem::path& file);

    // Applies the change to what the file holds. False, and nothing changed, when the file is
    // unreadable, does not decode (a rewrite would damage it), or could not be replaced. Outside
    // a batch the file is replaced before it returns.
    bool Change(const std::filesystem::path& file, const ProfileChange& change);

    // Batches (ProfileWriteBatch): while one is held, changes are held; the last release writes them.
    void Hold();
    void Release();

    // Writes every file's held changes, in this thread.
    void FlushAll();

    std::uint64_t Replacements() const;

    void SetFailureHandler(std::function<void(const ProfileWriteFailure&)> handler);

    // How long the first change a file has not taken waits for those that follow (half a second).
    // Tests make it long, so that only what they do writes the files.
    void SetWriteDelay(std::chrono::milliseconds delay);

private:
    using Clock = std::chrono::steady_clock;

    struct Held {
        std::uint64_t serial;  // in the order the changes were made, from 1
        ProfileChange change;
    };

    struct Pending {
        FileRead base;  // the file as last read; the changes apply to it
        std::vector<Held> changes;
        std::shared_ptr<const ProfileDocument> document;  // base with the changes applied
        Clock::time_point due;                            // when the oldest unwritten change is written
        // While a write is under way: the bytes being written and the serial of the last change
        // they hold (0 when none is under way).
        std::optional<std::string> writing;
        std::uint64_t writingThrough = 0;
        std::uint64_t rebases = 0;  // how often someone else's content replaced the base
        // What our last write put in the file when someone else's content became the base while
        // it was under way: found in the file, it is ours, not a third content.
        std::optional<std::string> lastWritten;
    };

    // The file's content as a read last found it, while its stamp shows nobody changed it since.
    struct Seen {
        FileStamp stamp;
        std::string bytes;
    };

    ProfileStore();
    ~ProfileStore() = delete;

    using PendingMap = std::map<std::string, Pending>;

    static bool HasUnwritten(const Pending& pending);
    FileRead ReadUnlessUnchanged(const std::string& key);
    bool Follow(PendingMap::iterator entry, const FileRead& read);
    void Rebase(const std::string& key, Pending& pending, const FileRead& read);
    void Rebuild(const std::string& key, Pending& pending);
    std::shared_ptr<const ProfileDocument> Parsed(const std::string& key, const FileRead& read);
    // False when the file could not take the changes, which are then dropped and the failure
    // handler told; reportLoss tells so on stderr too, for changes whose writer was told they
    // were taken.
    bool Flush(const std::string& key, bool reportLoss);
    // Flush without telling the handler, which it must not be under the store's locks: a failure
    // comes back in `lost`.
    bool WriteHeld(const std::string& key, bool reportLoss, std::optional<ProfileWriteFailure>& lost);
    void TellLost(const ProfileWriteFailure& lost);
    void StartWriterLocked();
    void RunWriter();
    void Shutdown();
    void PrepareFork();
    void AfterForkInParent();
    void AfterForkInChild();

    mutable std::mutex mutex_;  // guards everything below
    std::mutex writeMutex_;     // one file written at a time, from reading it to putting it in place
    std::condition_variable wake_;
    PendingMap pending_;  // by the path as the callers spell it
    ParsedFileCache<ProfileDocument> parsed_{16};
    std::map<std::string, Seen> seen_;  // a few files at most: cleared when it grows past that
    const std::shared_ptr<const ProfileDocument> empty_;
    std::thread* writer_ = nullptr;
    // A child of fork has no writer thread but the handle of its parent's, which it must neither
    // join nor destroy.
    std::thread* parentsWriter_ = nullptr;
    bool stopping_ = false;
    int holds_ = 0;        // batches under way
    bool closed_ = false;  // after exit began: every change is written at once
    std::chrono::milliseconds writeDelay_;
    std::uint64_t replacements_ = 0;
    std::uint64_t lastSerial_ = 0;
    std::mutex handlerMutex_;  // guards the handler alone, so that it is called with no other lock
    std::function<void(const ProfileWriteFailure&)> failureHandler_;
};

}  // namespace win::detail
