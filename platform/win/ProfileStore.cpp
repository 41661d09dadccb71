#include "platform/win/ProfileStore.h"

#include <pthread.h>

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
    const FileRead read = ReadWholeFile(file);
    if (const auto found = pending_.find(key); found != pending_.end() && Follow(found, read))
        return found->second.document;
    return Parsed(key, read);
}

bool ProfileStore::Change(const std::filesystem::path& file, const ProfileChange& change) {
    const std::string key = file.string();
    {
        std::lock_guard lock(mutex_);
        const FileRead read = ReadWholeFile(file);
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
        if (pending.changes.size() == pending.writingCount) pending.due = Clock::now() + writeDelay_;
        pending.changes.push_back(change);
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

std::shared_ptr<const ProfileDocument> ProfileStore::Parsed(const std::string& key, const FileRead& read) {
    if (read.status != FileRead::Status::Read) return empty_;
    return parsed_.Parsed(key, read.bytes);
}

// Whether the held changes still stand. Content that is neither their base nor our own write under
// way was put in the file by someone else after the changes were made: it stands as a file
// replaced after our write had reached it would, and the changes are dropped. While a write of
// ours is under way its entry stays, holding nothing.
bool ProfileStore::Follow(PendingMap::iterator entry, const FileRead& read) {
    Pending& pending = entry->second;
    if (read.status == FileRead::Status::Unreadable || SameContent(read, pending.base)) return true;
    if (pending.writing && read.status == FileRead::Status::Read && read.bytes == *pending.writing) return true;
    if (!pending.writing) {
        pending_.erase(entry);
        return false;
    }
    pending.base = read;
    pending.changes.clear();
    ++pending.rebases;
    pending.document = Parsed(entry->first, read);
    return true;
}

void ProfileStore::Rebuild(const std::string& key, Pending& pending) {
    ProfileDocument document = *Parsed(key, pending.base);
    for (const ProfileChange& change : pending.changes) change.ApplyTo(document);
    pending.document = std::make_shared<const ProfileDocument>(std::move(document));
}

// Puts the file's held changes on disk. The lock is let go while the file is replaced, so that
// readers and writers of this process do not wait for the disk; their changes join the next write.
bool ProfileStore::Flush(const std::string& key, bool reportLoss) {
    std::lock_guard oneWrite(writeMutex_);
    std::unique_lock lock(mutex_);
    auto found = pending_.find(key);
    if (found == pending_.end()) return true;
    const FileRead read = ReadWholeFile(key);
    if (!Follow(found, read)) return true;
    if (!IsRewritable(read)) {
        if (reportLoss) ReportLost(key, "the file can no longer be read as text");
        pending_.erase(found);
        return false;
    }
    std::string bytes = found->second.document->Serialize();
    if (read.status == FileRead::Status::Read && bytes == read.bytes) {
        pending_.erase(found);  // the changes cancel out
        return true;
    }
    const std::size_t count = found->second.changes.size();
    const std::uint64_t rebases = found->second.rebases;
    found->second.writing = bytes;
    found->second.writingCount = count;
    lock.unlock();
    const ReplaceResult replaced = ReplaceFileAtomically(key, bytes);
    lock.lock();
    ++replacements_;
    // Only a flush removes an entry, and this is the only one under way.
    found = pending_.find(key);
    if (found == pending_.end()) return static_cast<bool>(replaced);
    Pending& pending = found->second;
    pending.writing.reset();
    pending.writingCount = 0;
    if (!replaced) {
        if (reportLoss) ReportLost(key, replaced.message);
        pending.changes.erase(pending.changes.begin(), pending.changes.begin() + static_cast<std::ptrdiff_t>(count));
        Rebuild(key, pending);
    } else if (pending.rebases == rebases) {
        pending.base = FileRead{FileRead::Status::Read, bytes};
        pending.changes.erase(pending.changes.begin(), pending.changes.begin() + static_cast<std::ptrdiff_t>(count));
    }
    // Otherwise someone else wrote the file while we did, and the changes made since stand on
    // what they wrote.
    if (pending.changes.empty()) {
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
            if (pending.changes.size() == pending.writingCount) continue;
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

}  // namespace win
