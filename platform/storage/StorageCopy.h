#pragma once
// Copying elements into any IStorage (of this file, of another compound file, or of another
// implementation), through the interface only.
#include <string>

#include "platform/storage/Storage.h"
#include "platform/storage/StorageEntry.h"

namespace storage {

struct CopyFilter {
    bool skipStorages = false;
    bool skipStreams = false;
    SNB excludedNames = nullptr;  // top level only
};

// Copies every element of `source` into `dest` (streams replace, storages merge) and the class.
HRESULT CopyElements(const StorageEntry& source, IStorage* dest, const CopyFilter& filter);
// Copies one stream into `dest` under `name`, replacing an element of that name.
HRESULT CopyStream(const StreamEntry& source, IStorage* dest, const std::u16string& name);
// Copies one storage into `dest` under `name`: merged into a storage of that name, or new; with
// `replace` an existing element of that name is replaced instead.
HRESULT CopyStorage(const StorageEntry& source, IStorage* dest, const std::u16string& name, bool replace);

}  // namespace storage
