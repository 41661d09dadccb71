#pragma once
// The profile files of this process as the profile functions see them: the file on disk with the
// changes not written yet applied to it, and the writer that puts those changes on disk a little
// later (the rules are in ProfileWriteBack.h).
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <filesystem>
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

    // How long the first change a file has not taken waits for those that follow (half a second).
    // Tests make it long, so that only what they do writes the files.
    void SetWriteDelay(std::chrono::milliseconds delay);

private:
    using Clock = std::chrono::steady_clock;

    struct Pending {
        FileRead base;  // the file as last read; the changes apply to it
        std::vector<ProfileChange> changes;
        std::shared_ptr<const ProfileDocument> document;  // base with the changes applied
        Clock::time_point due;                            // when the oldest unwritten change is written
        // While a write is under way: the bytes being written and how many changes they hold.
        std::optional<std::string> writing;
        std::size_t writingCount = 0;
        std::uint64_t rebases = 0;  // how often someone else's content replaced the base
    };

    ProfileStore();
    ~ProfileStore() = delete;

    using PendingMap = std::map<std::string, Pending>;

    bool Follow(PendingMap::iterator entry, const FileRead& read);
    void Rebuild(const std::string& key, Pending& pending);
    std::shared_ptr<const ProfileDocument> Parsed(const std::string& key, const FileRead& read);
    // False when the file could not take the changes, which are then dropped; reportLoss tells so
    // on stderr, for changes whose writer was told they were taken.
    bool Flush(const std::string& key, bool reportLoss);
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
};

}  // namespace win::detail
