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
//    stands as it would had this process's writes reached the file before it: each write is a
//    read-modify-write of its own, so the writes still held are made again on what the other
//    process left, except those of a key (or a section) that it changed too, whose later value
//    stands. A file that another process removes takes the writes held for it along: made again,
//    they would leave a file with nothing but them in it.
//  - A file that nobody changed is not opened again: a read opens the file only when its size,
//    time of change or identity differ from those of the last read, or when that last change is
//    so recent that another one could leave them as they were.
//  - What is still held is written when the last batch ends, when the process ends through
//    exit() or a return from main, and at once by FlushPrivateProfiles. Writes made after exit
//    began, from the destructors of static objects, replace the file at once.
//  - A write whose file cannot be replaced (a read-only file, a missing folder) is refused when it
//    is made. One that fails later (a full disk) is lost, the file keeps what it held, and the
//    handler of lost writes (SetProfileWriteFailureHandler) is told, held writes also on stderr.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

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

// Writes that a file could not take when it was to be replaced: the file, and why, in words a
// user can act on ("cannot write \"/data/syscfg.INI\": No space left on device").
struct ProfileWriteFailure {
    std::filesystem::path file;
    std::string reason;
};

// Called once for each replacement that failed, from the thread that made it (the writer thread,
// or the one that wrote outside a batch or ended one), with no lock of the profile functions
// held. An empty handler (the default) tells nobody.
void SetProfileWriteFailureHandler(std::function<void(const ProfileWriteFailure&)> handler);

}  // namespace win
