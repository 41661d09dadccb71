#include "platform/win/ProfileStore.h"

#include <pthread.h>
#include <sys/stat.h>

#include <cerrno>
#include <ctime>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "platform/win/ProfileWriteBack.h"
#include "platform/win/TextCodec.h"

namespace win {
namespace detail {
namespace {

// How long the first write that a file has not taken waits for those that follow it: a start-up
// that reads some hundred defaults, each written back, replaces each file a few times, and other
// processes still see every write within a second.
constexpr auto kWriteDelay = std::chrono::milliseconds(500);
// The writer thread looks again after this long even when nothing woke it.
constexpr auto kIdleWait = std::chrono::seconds(10);
// A file's times come from the file system's clock, which moves in steps (a few milliseconds;
// two seconds on the coarsest file systems): a file changed this recently when it was read may
// change again within the same step and keep its stamp, so it is opened at each read until its
// last change is older.
constexpr std::int64_t kSettledNanoseconds = 2'000'000'000;
// Files whose content is kept for the reads that follow: a program reads a handful.
constexpr std::size_t kSeenFiles = 16;

bool SameContent(const FileRead& a, const FileRead& b) { return a.status == b.status && a.bytes == b.bytes; }

// A file that exists but cannot be read must not be replaced by what little we would write, nor
// may a file whose bytes decode neither as UTF-8 nor as CP936: the rewrite would store
// replacement characters over every line that held them.
bool IsRewritable(const FileRead& read) {
    if (read.status == FileRead::Status::Unreadable) return false;
    return read.status == FileRead::Status::Missing || IsDecodableText(read.bytes);
}

void ReportLost(const std::string& file, const std::string& why) {
    std::fprintf(stderr, "The settings written to \"%s\" were not saved: %s\n", file.c_str(), why.c_str());
}

std::int64_t Nanoseconds(const timespec& time) { return std::int64_t{time.tv_sec} * 1'000'000'000 + time.tv_nsec; }

FileStamp StampOf(const struct stat& info) {
    return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
            static_cast<std::int64_t>(info.st_size), Nanoseconds(info.st_mtim), Nanoseconds(info.st_ctim)};
}

// A write sets the file's time of change to the clock's time: one made later than a file whose
// time lies this far back gives a time of its own. A time ahead of the clock settles nothing.
bool IsSettled(const struct stat& info) {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return Nanoseconds(now) - Nanoseconds(info.st_mtim) > kSettledNanoseconds;
}

}  // namespace

bool ProfileChange::ApplyTo(ProfileDocument& document) const {
    switch (kind) {
    case Kind::SetValue:
        return document.SetValue(section, key, value);
    case Kind::DeleteKey:
        return document.DeleteKey(section, key);
    case Kind::DeleteSection:
        return document.DeleteSection(section);
    case Kind::ReplaceSection:
        return document.ReplaceSection(section, keyValues);
    }
    return false;
}

bool ProfileChange::TouchesADifference(const ProfileDocument& before, const ProfileDocument& after) const {
    switch (kind) {
    case Kind::SetValue:
    case Kind::DeleteKey: {
        const std::string* was = before.FindValue(section, key);
        const std::string* is = after.FindValue(section, key);
        return was && is ? *was != *is : was != is;
    }
    case Kind::DeleteSection:
    case Kind::ReplaceSection:
        return before.SectionEntries(section) != after.SectionEntries(section);
    }
    return false;
}

ProfileStore& ProfileStore::Instance() {
    static ProfileStore* const store = new ProfileStore;
    return *store;
}

ProfileStore::ProfileStore() : empty_(std::make_shared<const ProfileDocument>()), writeDelay_(kWriteDelay) {
    std::atexit([] { Instance().Shutdown(); });
    ::pthread_atfork([] { Instance().PrepareFork(); }, [] { Instance().AfterForkInParent(); },
                     [] { Instance().AfterForkInChild(); });
}

std::shared_ptr<const ProfileDocument> ProfileStore::Read(const std::filesystem::path& file) {
    const std::string key = file.string();
    // Read under the lock: a read begun before a write of ours ended could be taken for a change
    // made by another process.
    std::lock_guard lock(mutex_);
    const FileRead read = ReadUnlessUnchanged(key);
    if (const auto found = pending_.find(key); found != pending_.end() && Follow(found, read))
        return found->second.document;
    return Parsed(key, read);
}

bool ProfileStore::Change(const std::filesystem::path& file, const ProfileChange& change) {
    const std::string key = file.string();
    {
        std::lock_guard lock(mutex_);
        const FileRead read = ReadUnlessUnchanged(key);
        if (!IsRewritable(read)) return false;
        auto found = pending_.find(key);
        if (found != pending_.end() && !Follow(found, read)) found = pending_.end();
        ProfileDocument document = found != pending_.end() ? *found->second.document : *Parsed(key, read);
        if (!change.ApplyTo(document)) return true;
        if (!CheckReplaceable(file)) return false;
        if (found == pending_.end()) {
            found = pending_.try_emplace(key).first;
            found->second.base = read;
        }
        Pending& pending = found->second;
        if (!HasUnwritten(pending)) pending.due = Clock::now() + writeDelay_;
        pending.changes.push_back({++lastSerial_, change});
        pending.document = std::make_shared<const ProfileDocument>(std::move(document));
        if (holds_ > 0 && !closed_) {
            StartWriterLocked();
            wake_.notify_one();
            return true;
        }
    }
    return Flush(key, false);
}

void ProfileStore::Hold() {
    std::lock_guard lock(mutex_);
    ++holds_;
}

void ProfileStore::Release() {
    {
        std::lock_guard lock(mutex_);
        if (--holds_ > 0) return;
    }
    FlushAll();
}

void ProfileStore::FlushAll() {
    std::vector<std::string> keys;
    {
        std::lock_guard lock(mutex_);
        for (const auto& [key, pending] : pending_) keys.push_back(key);
    }
    for (const std::string& key : keys) Flush(key, true);
}

std::uint64_t ProfileStore::Replacements() const {
    std::lock_guard lock(mutex_);
    return replacements_;
}

void ProfileStore::SetWriteDelay(std::chrono::milliseconds delay) {
    std::lock_guard lock(mutex_);
    writeDelay_ = delay;
}

void ProfileStore::SetFailureHandler(std::function<void(const ProfileWriteFailure&)> handler) {
    std::lock_guard lock(handlerMutex_);
    failureHandler_ = std::move(handler);
}

// A file that may hold our last write over someone else's is written again, changes or none.
bool ProfileStore::HasUnwritten(const Pending& pending) {
    if (pending.writing) return !pending.changes.empty() && pending.changes.back().serial > pending.writingThrough;
    return pending.lastWritten || !pending.changes.empty();
}

// A program that reads a setting at each tick of its view (the texts of its status bar) would
// otherwise open the file some thirty times a second while nothing changes it.
FileRead ProfileStore::ReadUnlessUnchanged(const std::string& key) {
    struct stat info {};
    if (::stat(key.c_str(), &info) != 0) {
        seen_.erase(key);
        if (errno == ENOENT || errno == ENOTDIR) return FileRead{FileRead::Status::Missing, {}};
        return ReadWholeFile(key);
    }
    const FileStamp stamp = StampOf(info);
    if (const auto found = seen_.find(key); found != seen_.end() && found->second.stamp == stamp)
        return FileRead{FileRead::Status::Read, found->second.bytes};
    seen_.erase(key);
    FileRead read = ReadWholeFile(key);
    // Stamped before it was opened: a change made in between gives the next read another stamp.
    if (read.status == FileRead::Status::Read && IsSettled(info)) {
        if (seen_.size() >= kSeenFiles) seen_.clear();
        seen_.emplace(key, Seen{stamp, read.bytes});
    }
    return read;
}

std::shared_ptr<const ProfileDocument> ProfileStore::Parsed(const std::string& key, const FileRead& read) {
    if (read.status != FileRead::Status::Read) return empty_;
    return parsed_.Parsed(key, read.bytes);
}

// Whether the held changes still stand. Content that is neither their base nor a write of ours
// was put in the file by someone else after the changes were made, and becomes their base
// (Rebase). A file someone else removed takes the changes along, unless a write of ours is under
// way, whose entry stays until it ends.
bool ProfileStore::Follow(PendingMap::iterator entry, const FileRead& read) {
    Pending& pending = entry->second;
    if (read.status == FileRead::Status::Unreadable || SameContent(read, pending.base)) return true;
    if (read.status == FileRead::Status::Read && ((pending.writing && read.bytes == *pending.writing) ||
                                                  (pending.lastWritten && read.bytes == *pending.lastWritten)))
        return true;
    if (read.status == FileRead::Status::Missing && !pending.writing) {
        pending_.erase(entry);
        return false;
    }
    Rebase(entry->first, pending, read);
    return true;
}

// Under the profile functions' contract each change is a read-modify-write of its own, as though
// it had reached the file before the other program's: the changes are made again on what the
// other program left, but where it changed a key or a section that a change touches, it wrote
// after us and its value stands. A removed file keeps none: a settings file made of the held
// changes alone would have nothing else, and would pass for a whole one at the next start.
void ProfileStore::Rebase(const std::string& key, Pending& pending, const FileRead& read) {
    if (read.status == FileRead::Status::Missing) {
        pending.changes.clear();
    } else {
        const auto before = Parsed(key, pending.base);
        const auto after = Parsed(key, read);
        std::erase_if(pending.changes,
                      [&](const Held& held) { return held.change.TouchesADifference(*before, *after); });
    }
    pending.base = read;
    ++pending.rebases;
    Rebuild(key, pending);
}

void ProfileStore::Rebuild(const std::string& key, Pending& pending) {
    ProfileDocument document = *Parsed(key, pending.base);
    for (const Held& held : pending.changes) held.change.ApplyTo(document);
    pending.document = std::make_shared<const ProfileDocument>(std::move(document));
}

bool ProfileStore::Flush(const std::string& key, bool reportLoss) {
    std::optional<ProfileWriteFailure> lost;
    const bool written = WriteHeld(key, reportLoss, lost);
    if (lost) TellLost(*lost);
    return written;
}

void ProfileStore::TellLost(const ProfileWriteFailure& lost) {
    std::function<void(const ProfileWriteFailure&)> handler;
    {
        std::lock_guard lock(handlerMutex_);
        handler = failureHandler_;
    }
    if (handler) handler(lost);
}

// Puts the file's held changes on disk. The lock is let go while the file is replaced, so that
// readers and writers of this process do not wait for the disk; their changes join the next write.
bool ProfileStore::WriteHeld(const std::string& key, bool reportLoss, std::optional<ProfileWriteFailure>& lost) {
    std::lock_guard oneWrite(writeMutex_);
    std::unique_lock lock(mutex_);
    auto found = pending_.find(key);
    if (found == pending_.end()) return true;
    const FileRead read = ReadWholeFile(key);
    if (!Follow(found, read)) return true;
    if (!HasUnwritten(found->second)) {
        pending_.erase(found);  // the other program changed all that they touched
        return true;
    }
    if (!IsRewritable(read)) {
        const std::string why = "the file can no longer be read as text";
        if (reportLoss) ReportLost(key, why);
        lost = ProfileWriteFailure{key, "\"" + key + "\": " + why};
        pending_.erase(found);
        return false;
    }
    std::string bytes = found->second.document->Serialize();
    if (read.status == FileRead::Status::Read && bytes == read.bytes) {
        pending_.erase(found);  // the changes cancel out
        return true;
    }
    const std::uint64_t through = found->second.changes.empty() ? 0 : found->second.changes.back().serial;
    const std::uint64_t rebases = found->second.rebases;
    found->second.writing = bytes;
    found->second.writingThrough = through;
    lock.unlock();
    const ReplaceResult replaced = ReplaceFileAtomically(key, bytes);
    lock.lock();
    ++replacements_;
    // Only a flush removes an entry, and this is the only one under way.
    found = pending_.find(key);
    if (found == pending_.end()) return static_cast<bool>(replaced);
    Pending& pending = found->second;
    pending.writing.reset();
    pending.writingThrough = 0;
    const auto written = [through](const Held& held) { return held.serial <= through; };
    if (!replaced) {
        if (reportLoss) ReportLost(key, replaced.message);
        lost = ProfileWriteFailure{key, replaced.message};
        std::erase_if(pending.changes, written);
        Rebuild(key, pending);
    } else if (pending.rebases == rebases) {
        pending.base = FileRead{FileRead::Status::Read, bytes};
        pending.lastWritten.reset();
        std::erase_if(pending.changes, written);
    } else {
        // Someone else wrote the file while we did, and whichever rename came last holds it: the
        // changes stand on what they wrote, and are written again.
        pending.lastWritten = bytes;
    }
    if (!HasUnwritten(pending)) {
        pending_.erase(found);
        if (replaced) parsed_.Parsed(key, bytes);
    }
    return static_cast<bool>(replaced);
}

void ProfileStore::StartWriterLocked() {
    if (writer_ || stopping_) return;
    writer_ = new std::thread([this] { RunWriter(); });
}

void ProfileStore::RunWriter() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        const Clock::time_point now = Clock::now();
        Clock::time_point next = now + kIdleWait;
        std::vector<std::string> due;
        for (const auto& [key, pending] : pending_) {
            if (!HasUnwritten(pending)) continue;
            if (pending.due <= now)
                due.push_back(key);
            else
                next = std::min(next, pending.due);
        }
        if (due.empty()) {
            wake_.wait_until(lock, next);
            continue;
        }
        lock.unlock();
        for (const std::string& key : due) Flush(key, true);
        lock.lock();
    }
}

// At exit: the writer thread ends (after the write it may be making), everything held is
// written, and later changes are written at once.
void ProfileStore::Shutdown() {
    std::thread* writer = nullptr;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        closed_ = true;
        writer = std::exchange(writer_, nullptr);
    }
    wake_.notify_all();
    if (writer) {
        writer->join();
        delete writer;
    }
    FlushAll();
}

// No write may be half way through its bookkeeping when the process is copied.
void ProfileStore::PrepareFork() {
    writeMutex_.lock();
    mutex_.lock();
}

void ProfileStore::AfterForkInParent() {
    mutex_.unlock();
    writeMutex_.unlock();
}

// The parent writes what it held. The child has no writer thread (only the parent's handle) and
// starts none: its own changes are written at once.
void ProfileStore::AfterForkInChild() {
    pending_.clear();
    parentsWriter_ = std::exchange(writer_, nullptr);
    closed_ = true;
    mutex_.unlock();
    writeMutex_.unlock();
}

}  // namespace detail

ProfileWriteBatch::ProfileWriteBatch() { detail::ProfileStore::Instance().Hold(); }

ProfileWriteBatch::~ProfileWriteBatch() { detail::ProfileStore::Instance().Release(); }

void FlushPrivateProfiles() { detail::ProfileStore::Instance().FlushAll(); }

std::uint64_t PrivateProfileReplacements() { return detail::ProfileStore::Instance().Replacements(); }

void SetProfileWriteFailureHandler(std::function<void(const ProfileWriteFailure&)> handler) {
    detail::ProfileStore::Instance().SetFailureHandler(std::move(handler));
}

}  // namespace win
