#pragma once
// Reads the structure of a compound file (version 3 or 4) into a tree of elements. Every
// structure is checked before it is trusted: sector numbers must lie inside the file, no sector
// may belong to two chains (which is also what stops a looping chain), sizes must fit the file,
// the directory must form a tree, and every name must be one an element may have. A damaged file
// gives Corrupt with what was wrong, and the work done is bounded by the file's size whatever its
// content. Stream bytes are not read here.
#include <cstdint>
#include <memory>

#include "platform/storage/LockedFile.h"
#include "platform/storage/StorageEntry.h"

namespace storage {

struct ReadTree {
    std::uint16_t majorVersion = 3;
    std::shared_ptr<StorageEntry> root;
};

Result<ReadTree> ReadCompoundFile(std::shared_ptr<const FileDescriptor> file, std::shared_ptr<EditState> state);

}  // namespace storage
