#pragma once
// A compound file (OLE structured storage) on disk: a root storage of named streams and nested
// storages. Files of format version 3 and 4 are read; new files are written as version 3
// (512-byte sectors), and an opened file keeps its version when saved.
//
// The elements are held in memory (stream bytes once first used) and the file is written whole
// at Commit, into a temporary file that then replaces it, so that the file on disk is always
// either the old one or the new one, complete. Destroying a CompoundFile without Commit drops the
// changes made since the last Commit.
//
// An opened file is locked: a second opening of the same file, in this process or another, fails
// with ShareViolation until this one is destroyed. Read-only openings with Sharing::DenyWrite may
// share the file with each other.
//
// Element paths name nested elements with '/' between the names ("Storage/Stream"); the empty
// path is the root storage. Names compare case-insensitively.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "platform/com/Stream.h"
#include "platform/storage/LockedFile.h"
#include "platform/storage/StorageEntry.h"
#include "platform/storage/StorageError.h"

namespace storage {

enum class OpenMode { ReadOnly, ReadWrite };
enum class Sharing { Exclusive, DenyWrite };
enum class CreateMode { ReplaceExisting, FailIfExists };

class CompoundFile {
public:
    // A new, empty compound file, written to disk at once (replacing a file of that name unless
    // FailIfExists). majorVersion 3 (512-byte sectors, what other programs expect) or 4.
    // PathNotFound, AccessDenied, ShareViolation, FileAlreadyExists, WriteFault, InvalidParameter.
    static Result<std::unique_ptr<CompoundFile>> Create(const std::filesystem::path& path,
                                                        CreateMode mode = CreateMode::ReplaceExisting,
                                                        std::uint16_t majorVersion = 3);
    // FileNotFound, PathNotFound, AccessDenied, ShareViolation, InvalidHeader (not a compound
    // file), Corrupt.
    static Result<std::unique_ptr<CompoundFile>> Open(const std::filesystem::path& path, OpenMode mode,
                                                      Sharing sharing = Sharing::Exclusive);

    CompoundFile(const CompoundFile&) = delete;
    CompoundFile& operator=(const CompoundFile&) = delete;
    ~CompoundFile();

    const std::filesystem::path& Path() const { return file_.Path(); }
    bool IsReadOnly() const { return state_->readOnly; }
    bool IsModified() const { return state_->modified; }
    std::uint16_t MajorVersion() const { return majorVersion_; }
    const std::shared_ptr<StorageEntry>& Root() const { return root_; }

    // Writes the file when anything changed since it was opened or last committed.
    Status Commit();
    // Drops the changes since the last Commit; every element obtained before is reverted.
    Status Revert();

    Result<std::shared_ptr<StreamEntry>> FindStream(std::u16string_view path) const;
    Result<std::shared_ptr<StorageEntry>> FindStorage(std::u16string_view path) const;
    // The storage at path, created together with any missing storage on the way.
    Result<std::shared_ptr<StorageEntry>> MakeStorage(std::u16string_view path);
    Result<std::vector<std::uint8_t>> ReadStream(std::u16string_view path) const;
    // Creates or replaces the stream (and any missing storage on the way) with `data`.
    Status WriteStream(std::u16string_view path, std::span<const std::uint8_t> data);
    Status Remove(std::u16string_view path);
    Result<std::vector<EntryInfo>> List(std::u16string_view storagePath = {}) const;

private:
    CompoundFile(LockedFile file, std::shared_ptr<EditState> state, std::shared_ptr<StorageEntry> root,
                 std::uint16_t majorVersion);

    // The storage holding the element at `names` (all but the last name), created on the way when
    // `create`.
    Result<std::shared_ptr<StorageEntry>> WalkStorages(const std::vector<std::u16string>& names, std::size_t count,
                                                       bool create) const;

    LockedFile file_;
    std::shared_ptr<EditState> state_;
    std::shared_ptr<StorageEntry> root_;
    std::uint16_t majorVersion_;
};

struct NamedStream {
    std::u16string_view name;
    std::span<const std::uint8_t> bytes;
};

// Saves a new compound file holding `streams` at its root in place of whatever `path` holds, in
// one step: the file is written whole into one temporary file that replaces the old one only when
// complete (win::ReplaceFileAtomically). Create followed by Commit would first replace the old
// file with an empty one. The bytes are those Create, WriteStream and Commit would write; the
// streams' bytes go to the file from where the caller holds them, without a copy. Other
// openings of the file are not waited for: like a save under a new name, it replaces the file.
// InvalidName, FileAlreadyExists (a name twice), AccessDenied (also for a read-only file),
// PathNotFound, MediumFull, WriteFault, InvalidParameter.
Status WriteWholeCompoundFile(const std::filesystem::path& path, std::span<const NamedStream> streams,
                              std::uint16_t majorVersion = 3);

// Saves a new compound file (version 3) holding one stream named `name` at its root, in place of
// whatever `path` holds and as atomically as WriteWholeCompoundFile, without ever holding the
// stream's bytes whole: `fill` writes them through the stream it is given, whose buffer of fixed
// size goes straight to the temporary file. When `fill` answers false the old file stays as it
// was and the call fails with WriteFault (the caller knows why); a failed write of the stream
// fails with MediumFull or WriteFault.
Status WriteStreamedCompoundFile(const std::filesystem::path& path, std::u16string_view name,
                                 const std::function<bool(IStream*)>& fill);

}  // namespace storage
