#pragma once
// When the writes of the profile functions (Profile.h) reach their files.
//
// Outside a batch, each write replaces its file before it returns, as the Windows functions did.
// While a batch (ProfileWriteBatch) lives, a write changes the process's own copy of the file at
// once, so that every later read, from any thread, sees it, and the file itself is replaced at
// most half a second after the first write it has not taken yet, with every write made until
// then. A start-up that reads some hundred defaults, each of them written back, so replaces each
// settings file a few times instead of once a key, and flushes the disk as often.
//  - Each replacement is whole (ReplaceFileAtomically): a kill at any moment leaves the file as
//    it was before or after one of them. What was written in the half second before a kill is lost.
//  - Other processes see a write within that half second. What another process (or anything
//    else but the profile functions) puts in the file is seen by this process's next read, and
//    stands as it would had this process's writes reached the file before it: the writes still
//    held are dropped.
//  - What is still held is written when the last batch ends, when the process ends through
//    exit() or a return from main, and at once by FlushPrivateProfiles. Writes made after exit
//    began, from the destructors of static objects, replace the file at once.
//  - A write whose file cannot be replaced (a read-only file, a missing folder) is refused when it
//    is made. One that fails later (a full disk) is lost with a message on stderr.
#include <cstdint>

namespace win {

// Holds the writes of every thread of the process while it lives; batches may nest and overlap.
// Meant for stretches that write many settings in a row, as a start-up does.
class ProfileWriteBatch {
public:
    ProfileWriteBatch();
    // The end of the last batch writes what was held before it returns.
    ~ProfileWriteBatch();
    ProfileWriteBatch(const ProfileWriteBatch&) = delete;
    ProfileWriteBatch& operator=(const ProfileWriteBatch&) = delete;
};

// Writes every change still held, in this thread; returns when they are on disk.
void FlushPrivateProfiles();

// How many times the profile functions have replaced a file in this process.
std::uint64_t PrivateProfileReplacements();

}  // namespace win
