#pragma once
// One compound file opened through StgCreateDocfile or StgOpenStorage, shared by every storage and
// stream object handed out for it. It decides when the file is written (direct or transacted
// mode), keeps track of which elements are open, and closes the file when the last object goes.
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "platform/com/Types.h"
#include "platform/storage/CompoundFile.h"

namespace storage {

class StorageDocument {
public:
    StorageDocument(std::unique_ptr<CompoundFile> file, bool transacted, std::u16string displayName,
                    bool deleteOnRelease);
    ~StorageDocument();
    StorageDocument(const StorageDocument&) = delete;
    StorageDocument& operator=(const StorageDocument&) = delete;

    CompoundFile& File() { return *file_; }
    bool IsTransacted() const { return transacted_; }
    bool IsReadOnly() const { return file_->IsReadOnly(); }
    // The file's name as the caller gave it, for the root storage's Stat.
    const std::u16string& DisplayName() const { return displayName_; }

    // Writes the file when anything changed (nothing to do for a read-only file).
    HRESULT Commit();
    // Writes the file in direct mode; an element's Commit asks for this.
    HRESULT CommitIfDirect();
    // Transacted mode: drops the changes since the last Commit. Direct mode: nothing to drop.
    HRESULT Revert();
    // The last reference of the root storage went: direct mode writes the file.
    void RootReleased();

    // Marks an element open; null when it is open already. The element counts as open while the
    // returned token (shared by clones) lives.
    std::shared_ptr<void> ClaimElement(const Entry& entry);
    bool IsElementOpen(const Entry& entry) const;

private:
    // A write nobody can be told about failed (a release): it goes to the error output, since
    // losing a document silently is worse.
    void CommitOnRelease();

    std::unique_ptr<CompoundFile> file_;
    bool transacted_;
    std::u16string displayName_;
    bool deleteOnRelease_;
    std::map<const Entry*, std::weak_ptr<void>> openElements_;
};

}  // namespace storage
